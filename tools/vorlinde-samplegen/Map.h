#pragma once

#include "Canvas.h"
#include "World.h"

namespace samplegen {

// A map of the valley, north up: shaded relief with contour lines, the
// lake, woods, houses, the path, and a labelled mark at every place of the tour.
Canvas PaintMap(const World& world, int width, int height, int threads);

} // namespace samplegen
