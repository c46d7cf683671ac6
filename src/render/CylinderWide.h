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
    // The same for 5-5-5 pixels (pairs A | B picked from two windows a pixel
    // apart, so one more pixel read) and form A on 3-byte pixels.
    kSpanFormB,
    kSpanFormA24,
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

// The scalar sampling a kernel reproduces: pixel k of a column is
// Sample(s, x + k * stepX, y + k * stepY), bit for bit.
using ScalarSample = void (*)(const Source& s, int64_t x, int64_t y, uint8_t* out);

struct WideKernelInfo {
    WideKernel kernel;
    const char* name;
    int bytes;            // pixel size
    ScalarSample scalar;  // the sampler it must equal
    WideLimits limits;
    bool gathering;       // loads pixels one at a time, not as a span of the column
};

namespace wide_detail {
constexpr int64_t kGatherStep = int64_t{1} << 24;  // 64 rows of steps stay within 2^31
constexpr int64_t kSpanStep = 2 * 65536 - 1;       // eight rows fit sixteen pixels
} // namespace wide_detail

// One entry per kernel, in the enum's order after kNone.
inline constexpr WideKernelInfo kWideKernelTable[] = {
    {WideKernel::kGather8, "gather8", 1, &Nearest<1>::Sample<false>,
     {0, 3, false, wide_detail::kGatherStep, wide_detail::kGatherStep, true}, true},
    {WideKernel::kGather16, "gather16", 2, &Nearest<2>::Sample<false>,
     {0, 1, false, wide_detail::kGatherStep, wide_detail::kGatherStep, true}, true},
    {WideKernel::kGather24, "gather24", 3, &Nearest<3>::Sample<false>,
     {0, 1, false, wide_detail::kGatherStep, wide_detail::kGatherStep, true}, true},
    {WideKernel::kGather32, "gather32", 4, &Nearest<4>::Sample<false>,
     {0, 0, false, wide_detail::kGatherStep, wide_detail::kGatherStep, true}, true},
    {WideKernel::kGatherFormC, "gatherFormC", 4, &Bilinear<FormC, false>::Sample<false>,
     {0, 1, true, wide_detail::kGatherStep, wide_detail::kGatherStep, true}, true},
    {WideKernel::kGatherFormB, "gatherFormB", 2, &Bilinear<FormB, false>::Sample<false>,
     {0, 1, true, wide_detail::kGatherStep, wide_detail::kGatherStep, true}, true},
    {WideKernel::kGatherFormA24, "gatherFormA24", 3, &Bilinear<FormA<3>, true>::Sample<false>,
     {0, 2, true, wide_detail::kGatherStep, wide_detail::kGatherStep, true}, true},
    {WideKernel::kSpan32, "span32", 4, &Nearest<4>::Sample<false>,
     {7, 15, false, wide_detail::kGatherStep, wide_detail::kSpanStep, true}, false},
    {WideKernel::kSpanFormC, "spanFormC", 4, &Bilinear<FormC, false>::Sample<false>,
     {0, 15, true, wide_detail::kGatherStep, wide_detail::kSpanStep, true}, false},
    {WideKernel::kSpanFormB, "spanFormB", 2, &Bilinear<FormB, false>::Sample<false>,
     {0, 16, true, wide_detail::kGatherStep, wide_detail::kSpanStep, true}, false},
    {WideKernel::kSpanFormA24, "spanFormA24", 3, &Bilinear<FormA<3>, true>::Sample<false>,
     {0, 15, true, wide_detail::kGatherStep, wide_detail::kSpanStep, true}, false},
};

// The entry of a kernel, nullptr for kNone.
inline const WideKernelInfo* InfoOf(WideKernel k)
{
    for (const WideKernelInfo& info : kWideKernelTable)
        if (info.kernel == k)
            return &info;
    return nullptr;
}

inline WideLimits LimitsOf(WideKernel k)
{
    const WideKernelInfo* info = InfoOf(k);
    return info ? info->limits : WideLimits{0, 0, false, 0, 0, true};
}

// True when the processor and the system support the wide kernels.
bool WideKernelsAvailable();

// True when the wide kernels run and the processor's gather instructions are
// quicker than loading pixels one by one; gathering kernels then use them.
bool FastGathers();

// How gathering kernels load their pixels: as FastGathers() advises, or
// either way on purpose (tests compare both with the scalar samplers).
enum class GatherLoads { kBest, kPlain, kHardware };

// Draws rows [0, rows) of kWideColumns neighbouring columns starting at out,
// each pixel as the kernel's scalar sampler (its table entry) gives it.
void RunWideKernel(WideKernel kernel, const Source& s, const WideColumn* columns, int rows, uint8_t* out,
                   ptrdiff_t stride, GatherLoads loads = GatherLoads::kBest);

} // namespace vorlinde::cylinder
