#pragma once

#include <string>

#include "tour/TourDescription.h"

namespace vorlinde {

// A tour as the viewer builds it from a file, ready to be written out as a
// web page: every scene once, keyed by its picture's host path, and the scene
// the viewer shows first.
struct CollectedTour {
    TourDescription tour;
    int start = 0;  // index into tour.scenes
};

// Reads a picture (projection, pan range and frames from its file-name
// marker), a world file or an applet page, as the viewer opens them. False
// with a one-line reason when the file cannot be read or holds no scene.
// The process's current directory is the same afterwards.
bool CollectTour(const std::string& input, CollectedTour& out, std::string& error);

// What the tour manager makes of a run of records: a picture that already
// keys a scene updates that scene's texts and initial view (its projection
// and pan range stay), and its hotspots join that scene. A jump to a picture
// no scene has creates a cylindrical scene whose pan range the picture gives.
// start is kept pointing at the same picture.
void MergeRecords(CollectedTour& collected);

} // namespace vorlinde
