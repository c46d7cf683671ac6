#pragma once

// Wide kernels of the sphere's fine rows (private to the row loops). The
// arithmetic is the scalar walk's, in 32-bit lanes; the row loops call them
// only when FineFrameFitsWide holds.

#include <cstdint>

#include "render/SphereRows.h"

namespace vorlinde::sphere {

// True when the processor and the system run the wide kernels.
bool WideSpansAvailable();

// Draws one fine row (32-bit pixels, nearest) from its knots, 2^shift pairs
// apart: first every sample's pixel number, eight pairs per vector, into
// `numbers` (2 x pairs entries), then the pixels themselves in one sweep.
void DrawWideRow(const SphereFrame& f, const Knot* knots, int shift, int32_t* numbers, uint8_t* out);

} // namespace vorlinde::sphere
