#pragma once

#include <string>

namespace vorlinde {

class CSceneNode;
struct TourOpenOptions;

// How a single picture opened as a tour is shown: projection, pan range and
// frames from the file name's marker, or, when the name carries none, from the
// picture's own panorama metadata; forced values of the caller win over both.
struct PictureGeometry {
    int projection = 0;
    double panRange = 0;  // 0: derived from the picture's shape
    int frameCount = 0;
    bool fromMetadata = false;
    // The metadata's initial view (only when fromMetadata).
    bool hasInitialView = false;
    double initialPan = 0, initialTilt = 0, initialFov = 0;
    // The tilt the picture covers, for a partial sphere (metadata only).
    double topTilt = 90, bottomTilt = -90;
};

PictureGeometry ResolvePictureGeometry(const std::string& path, const TourOpenOptions& options);

// Gives a scene what the geometry says beyond projection and pan range: its
// source and the metadata's initial view and tilt cover.
void ApplyPictureGeometry(CSceneNode& scene, const PictureGeometry& geometry);

// Where a scene's projection and pan range came from, as the dump names it:
// "metadata", "shape" (derived from the picture) or "name" (the file name's
// marker or the tour's record).
const char* GeometrySourceName(const CSceneNode& scene, double heldPanRange);

} // namespace vorlinde
