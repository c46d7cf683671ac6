#pragma once

#include "Canvas.h"

namespace samplegen {

// An object movie of a painted vase on a turntable, ray marched: frames of
// width x frameHeight stacked top to bottom, the vase turning once around.
Canvas PaintVaseMovie(int width, int frameHeight, int frames, int threads);

} // namespace samplegen
