#pragma once

// Wide kernels of the cylinder loops (private to the loop family): sixteen
// neighbouring screen columns advanced together, written one output row at a
// time with vector stores. They run only over row segments where every
// column's walk stays inside one seam phase and all its reads are known to lie
// inside the source; the arithmetic of the walk and the samplers is unchanged.

#include <cstddef>
#include <cstdint>

#include "render/CylinderSamplers.h"

namespace vorlinde::cylinder {

constexpr int kWideColumns = 16;

// One column at the first row of a segment (16.16 positions and steps).
struct WideColumn {
    int64_t x, y;
    int64_t stepX, stepY;
};

enum class WideKernel {
    kNone,
    // Each pixel gathered on its own; 32-bit indices and relative positions.
    kGather8,
    kGather16,
    kGather24,
    kGather32,
    kGatherFormC,
    kGatherFormB,    // 5-5-5 pixels
    kGatherFormA24,  // form A on 3-byte pixels
    // Eight rows of a column cut from sixteen consecutive source pixels and
    // turned into rows in registers; needs |stepY| < 2 pixels.
    kSpan32,
    kSpanFormC,
};

// What a kernel may read around a stretch's pixels and which steps it takes.
struct WideLimits {
    int64_t below;        // pixels read before the lowest pixel number
    int64_t above;        // pixels read after the highest one (plus a row length when nextColumn)
    bool nextColumn;      // reads the next panorama column too (bilinear)
    int64_t maxStepX;     // |stepX| allowed
    int64_t maxStepY;     // |stepY| allowed
    bool index32;         // pixel numbers and byte offsets must fit 31 bits
};

inline WideLimits LimitsOf(WideKernel k)
{
    constexpr int64_t kGatherStep = int64_t{1} << 24;  // 64 rows of steps stay within 2^31
    constexpr int64_t kSpanStep = 2 * 65536 - 1;       // eight rows fit sixteen pixels
    switch (k) {
    case WideKernel::kGather8: return {0, 3, false, kGatherStep, kGatherStep, true};
    case WideKernel::kGather16: return {0, 1, false, kGatherStep, kGatherStep, true};
    case WideKernel::kGather24: return {0, 1, false, kGatherStep, kGatherStep, true};
    case WideKernel::kGather32: return {0, 0, false, kGatherStep, kGatherStep, true};
    case WideKernel::kGatherFormC: return {0, 1, true, kGatherStep, kGatherStep, true};
    case WideKernel::kGatherFormB: return {0, 1, true, kGatherStep, kGatherStep, true};
    case WideKernel::kGatherFormA24: return {0, 2, true, kGatherStep, kGatherStep, true};
    case WideKernel::kSpan32: return {0, 15, false, kGatherStep, kSpanStep, true};
    case WideKernel::kSpanFormC: return {0, 15, true, kGatherStep, kSpanStep, true};
    default: return {0, 0, false, 0, 0, true};
    }
}

// True when the processor and the system support the wide kernels.
bool WideKernelsAvailable();

// Draws rows [0, rows) of kWideColumns neighbouring columns starting at out.
// Bilinear kernels fall back to the nearest pixel per column as the sampler
// does (x >= (N1 - 1) << 16).
void RunWideKernel(WideKernel kernel, const Source& s, const WideColumn* columns, int rows, uint8_t* out,
                   ptrdiff_t stride);

} // namespace vorlinde::cylinder
