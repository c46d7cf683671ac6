#pragma once

// Wide kernels of the sphere's fine rows (private to the row loops). The
// arithmetic is the scalar walk's, in 32-bit lanes; the row loops call them
// only when FineFrameFitsWide holds.

#include <cstdint>

#include "render/SphereRows.h"

namespace vorlinde::sphere {

// True when the processor and the system run the wide kernels.
bool WideSpansAvailable();

// RowKnots, the same knots, four at a time where the row allows.
int WideRowKnots(const SphereFrame& f, int k, Knot* knots);

// Draws fine rows [begin, end) of 32-bit pixels, nearest or bilinear, whole
// or cropped, eight pairs per vector. Stretches that stay inside the picture
// skip the wrap, the clamp and the crop's mask. Nearest rows take every
// sample's pixel number first and then the pixels in one sweep, which
// prefetches the lines the next row will read; bilinear rows prefetch within
// the row, a few groups ahead.
void DrawWideRows(const SphereFrame& f, int begin, int end);

} // namespace vorlinde::sphere
