#pragma once

#include <string>

#include "tour/TourDescription.h"

namespace vorlinde {

class CTourManager;

// Saving the open tour as a world file: the tour read back into records, the
// pictures named for the file's new place, and the file written whole.

// The tour's scenes in their order, each with its hotspots, as a world file
// keeps them. Pictures and jump targets are the scenes' keys; a scene's pan
// range is the one its record (or the user) asked for, not one a picture
// filled in, so that a saved tour derives it again as the original did.
TourDescription DescribeTour(const CTourManager& tour);

// How a scene key is written into a world file in worldFolder: relative to
// that folder (with "/") when the picture lies below it, else its absolute
// path. Reading it back in a world in worldFolder gives the key again.
std::string StoredPictureName(const std::string& key, const std::string& worldFolder);

// Pictures and jump targets of tour named as StoredPictureName does. Link
// targets stay as they are: they are addresses, or media names the viewer
// opens as written.
void StorePicturesFor(TourDescription& tour, const std::string& worldFolder);

enum class TourSaveStatus {
    Saved,
    NoScene,            // the tour is empty
    OverwritesPicture,  // path is the file a scene's picture comes from
    Failed,             // the world could not be made or written
};

struct TourSaveResult {
    TourSaveStatus status = TourSaveStatus::Failed;
    // The picture that would be overwritten, or why writing failed.
    std::string detail;
};

// Writes tour as a world file at path (whole or not at all). A path that is a
// scene's picture, by any spelling or link, is refused and left untouched.
TourSaveResult SaveTour(const CTourManager& tour, const std::string& path);

} // namespace vorlinde
