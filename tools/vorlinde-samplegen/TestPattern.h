#pragma once

#include "Canvas.h"

namespace samplegen {

// Coordinate-friendly pictures for tests: sky, horizon, a ground grid and
// compass letters with degree marks every 10 degrees, so a wrong view shows
// at a glance. A cylinder (or partial cylinder) of `range` degrees, or an
// equirectangular sphere when sphere is set; hue varies the colours.
Canvas TestPanorama(int width, int height, double range, bool sphere, int hue);

// Frames stacked top to bottom, a marker turning once around an ellipse.
Canvas TestObjectMovie(int width, int frameHeight, int frames);

} // namespace samplegen
