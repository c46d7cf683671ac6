#pragma once

#include <string>

#include "Canvas.h"
#include "World.h"

namespace samplegen {

// One picture of the tour: where the eye is and how the picture wraps it.
struct View {
    std::string file;
    bool sphere = false;  // equirectangular: rows linear in latitude
    Place place;
    double eyeHeight = 1.6;
    double heading = 0;   // bearing of the picture's left edge, degrees
    double range = 360;   // degrees across the picture
    int width = 8000, height = 1600;
};

// Paints the view column by column: a march over the land fills each
// column from the bottom up, the things standing in it are ray traced, the
// lake mirrors what stands above the horizon, and the sky fills the rest.
// A cylinder's rows are linear in the tangent of the elevation, centred on
// the horizon, with the radius the width gives; a sphere's rows are linear
// in latitude.
Canvas PaintPanorama(const World& world, const View& view, int threads);

} // namespace samplegen
