#pragma once

namespace vorlinde {

// Projection types of a scene; each has its own renderer. The numbers are
// those of world files, tour text and the picture file-name markers.
enum Projection : int {
    kProjectionNone = -1,
    kProjectionCylinder = 0,
    kProjectionFlat = 1,
    kProjectionObjectMovie = 2,
    kProjectionSphere = 3,
};

} // namespace vorlinde
