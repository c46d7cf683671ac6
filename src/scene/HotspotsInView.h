#pragma once

#include <vector>

namespace vorlinde {

class CSceneNode;

// A frame of a cylinder scene as the cylinder renderer drew it: the view's
// centre, both fields of view (degrees), the scene's pan range (a full
// circle wraps), the frame's size in view pixels and the cylinder's radius
// in picture pixels (which sets how large a sprite shows).
struct CylinderFrame {
    double pan = 0;
    double tilt = 0;
    double fov = 90;
    double verticalFov = 60;
    double panRange = 360;
    int width = 0;
    int height = 0;
    double radius = 1;
};

// Where a hotspot is in the frame.
struct HotspotPlace {
    double pan = 0;
    double tilt = 0;
};

// A hotspot shown in the frame: its index among the places, the view pixel
// its centre is drawn at and half the side of its sprite on screen.
struct HotspotSpot {
    int index = -1;
    double x = 0;
    double y = 0;
    double halfSize = 0;
};

// The view pixel a place is drawn at, as the renderer walks each screen
// column along a straight line between the view's top and bottom edges;
// false when the place is not in the frame.
bool PlaceInFrame(const CylinderFrame& frame, const HotspotPlace& place, double* x, double* y);

// The places whose centres lie in the frame, in order of pan from the
// frame's left edge (left to right on screen; a full circle wraps across its
// seam); places of the same pan go top to bottom, then by index.
std::vector<HotspotSpot> HotspotsInView(const CylinderFrame& frame, const std::vector<HotspotPlace>& places);

// The frame a loaded cylinder scene last drew; false for any other scene
// or before its first frame.
bool LastCylinderFrame(const CSceneNode& scene, CylinderFrame* frame);

// A frame of a sphere scene as the sphere renderer drew it: the view's
// centre, its horizontal field (degrees), its size in view pixels and the
// sphere's rows from pole to pole in picture pixels (which sets how large a
// sprite shows).
struct SphereView {
    double pan = 0, tilt = 0, fov = 90;
    int width = 0, height = 0;
    double poleRows = 180;
};

// The places whose centres lie in the frame, a plain perspective view, left
// to right on screen; places of the same column go top to bottom, then by
// index.
std::vector<HotspotSpot> HotspotsInView(const SphereView& frame, const std::vector<HotspotPlace>& places);

// The frame a loaded sphere scene last drew; false for any other scene or
// before its first frame.
bool LastSphereView(const CSceneNode& scene, SphereView* frame);

// The scene's hotspots in its last frame (none unless LastCylinderFrame or
// LastSphereView).
std::vector<HotspotSpot> HotspotsInView(const CSceneNode& scene);

} // namespace vorlinde
