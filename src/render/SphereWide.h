#pragma once

// Wide kernels of the sphere's fine rows (private to the row loops): one
// stretch of pixel pairs between two knots (a multiple of eight), eight pairs per
// vector. The arithmetic is the scalar walk's, in 32-bit lanes; the row
// loops call it only when FineFrameFitsWide holds.

#include <cstdint>

#include "render/SphereRows.h"

namespace vorlinde::sphere {

// A stretch's offsets at its first pair and their steps per pair (16.16).
struct WideSpan {
    int32_t off;
    int32_t stepOff;
    int32_t lat;
    int32_t stepLat;
};

// True when the processor and the system run the wide kernels.
bool WideSpansAvailable();

// Draws pairs first .. first + count - 1 of the row at `out` (32-bit pixels,
// nearest); count is a multiple of eight.
void DrawWideSpan(const SphereFrame& f, const WideSpan& span, int first, int count, uint8_t* out);

} // namespace vorlinde::sphere
