#include "render/CylinderLoops.h"

#include <algorithm>
#include <cstring>

#include "render/CylinderSamplers.h"
#include "render/CylinderWide.h"

namespace vorlinde {

namespace {

using cylinder::Bilinear;
using cylinder::FormA;
using cylinder::FormB;
using cylinder::FormC;
using cylinder::Nearest;
using cylinder::Source;

constexpr int kTile = 64;
// Columns of a band whose source lines are requested ahead of their walk.
constexpr int kPrefetchAhead = 4;

// The walk of one column, cut at the seam into at most two stretches. Inside
// a stretch x and y only grow by the column's steps, so the stretch's pixel
// indices are bounded by its two ends and one bounds check covers it.
//
// Seam phases, with G = N1 << 16 and x0 the starting x:
//  - end x < 0 (the column crosses the seam leftwards): pixels while x >= 0,
//    then x += G for the rest;
//  - else, x0 < 0: x += G, pixels while x <= G - 1, then x -= G for the rest;
//  - else the whole column as it is.
struct Stretch {
    int64_t x, y;    // position of the stretch's first pixel
    int begin, end;  // output rows [begin, end)
    bool checked;    // indices may leave the buffer: sample with clamping
    int64_t lo, hi;  // bounds of the stretch's pixel numbers
};

struct ColumnWalk {
    int64_t stepX, stepY;
    int count;
    Stretch stretch[2];
};

inline int64_t SeamTurns(int64_t maxX, int64_t seam, bool tiled)
{
    // How often the seam is subtracted: while a coordinate is >= G (direct)
    // or > G (tiled).
    if (tiled)
        return maxX > seam ? (maxX - 1) / seam : 0;
    return maxX >= seam ? (maxX - seam) / seam + 1 : 0;
}

// Bounds of the pixel numbers of a stretch: column and row are monotonic
// along it, so the extremes of each lie at its ends.
inline void IndexBounds(const Source& s, Stretch& st, int64_t stepX, int64_t stepY, int64_t& colLo, int64_t& colHi,
                        int64_t& rowHi)
{
    const int64_t n = st.end - st.begin - 1;
    const int64_t xb = st.x + n * stepX, yb = st.y + n * stepY;
    const int64_t rowLo = std::min(st.y, yb) >> 16;
    colLo = std::min(st.x, xb) >> 16;
    colHi = std::max(st.x, xb) >> 16;
    rowHi = std::max(st.y, yb) >> 16;
    st.lo = colLo * s.rowLength + rowLo;
    st.hi = colHi * s.rowLength + rowHi;
}

template <class Sampler>
bool NeedsCheck(const Source& s, int64_t lastColumn, Stretch& st, int64_t stepX, int64_t stepY)
{
    int64_t colLo, colHi, rowHi;
    IndexBounds(s, st, stepX, stepY, colLo, colHi, rowHi);
    if (st.lo < 0 || st.hi > s.lastPixel)
        return true;
    if constexpr (Sampler::kBilinear) {
        // Columns that are mixed with their right neighbour.
        const int64_t mixedHi = std::min(colHi, Sampler::kStrictEdge ? lastColumn - 1 : lastColumn - 2);
        if (colLo <= mixedHi && mixedHi * s.rowLength + rowHi + s.rowLength + 1 > s.lastPixel)
            return true;
    }
    return false;
}

template <class Sampler, bool Tiled>
void PlanColumn(const CylinderLoopFrame& f, const Source& s, int c, ColumnWalk& walk)
{
    const int64_t seam = f.lastColumn << 16;
    const int64_t height = f.outHeight;
    int64_t sx = f.panOffset + f.startTable[c].x, sy = f.startTable[c].y;
    int64_t ex = f.panOffset + f.endTable[c].x, ey = f.endTable[c].y;
    const int64_t turns = SeamTurns(std::max(sx, ex), seam, Tiled);
    sx -= turns * seam;
    ex -= turns * seam;

    const int64_t stepX = (ex - sx) / height, stepY = (ey - sy) / height;
    const int64_t x0 = Tiled ? ex - height * stepX : sx;
    const int64_t y0 = Tiled ? ey - height * stepY : sy;
    walk.stepX = stepX;
    walk.stepY = stepY;

    int64_t first = height;  // pixels of the first stretch
    int64_t firstShift = 0, restShift = 0;
    if (ex < 0) {
        if (x0 < 0)
            first = 0;
        else if (stepX < 0)
            first = std::min(height, x0 / -stepX + 1);
        restShift = seam;
    } else if (x0 < 0) {
        if (stepX > 0)
            first = std::min(height, (-1 - x0) / stepX + 1);
        firstShift = seam;
    }

    walk.count = 0;
    if (first > 0)
        walk.stretch[walk.count++] = {x0 + firstShift, y0, 0, static_cast<int>(first), false, 0, 0};
    if (first < height)
        walk.stretch[walk.count++] = {x0 + first * stepX + restShift, y0 + first * stepY, static_cast<int>(first),
                                      static_cast<int>(height), false, 0, 0};
    for (int i = 0; i < walk.count; ++i)
        walk.stretch[i].checked = NeedsCheck<Sampler>(s, f.lastColumn, walk.stretch[i], stepX, stepY);
}

template <class Sampler, bool Checked>
inline void WalkRows(Source s, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int n, uint8_t* out,
                     ptrdiff_t pitch)
{
    for (; n > 0; --n) {
        Sampler::template Sample<Checked>(s, x, y, out);
        x += stepX;
        y += stepY;
        out += pitch;
    }
}

// Rows [rowBegin, rowEnd) of one column; out addresses row rowBegin.
template <class Sampler>
inline void WalkColumn(const Source& s, const ColumnWalk& walk, int rowBegin, int rowEnd, uint8_t* out,
                       ptrdiff_t pitch)
{
    for (int i = 0; i < walk.count; ++i) {
        const Stretch& st = walk.stretch[i];
        const int b = std::max(st.begin, rowBegin), e = std::min(st.end, rowEnd);
        if (b >= e)
            continue;
        const int64_t skip = b - st.begin;
        const int64_t x = st.x + skip * walk.stepX, y = st.y + skip * walk.stepY;
        uint8_t* at = out + (b - rowBegin) * pitch;
        if (st.checked)
            WalkRows<Sampler, true>(s, x, y, walk.stepX, walk.stepY, e - b, at, pitch);
        else
            WalkRows<Sampler, false>(s, x, y, walk.stepX, walk.stepY, e - b, at, pitch);
    }
}

inline Source MakeSource(const CylinderLoopFrame& f)
{
    const int64_t rowLength = f.lastRow + 1;
    return {f.source, rowLength, (f.lastColumn + 1) * rowLength - 1, (f.lastColumn - 1) << 16};
}

// Position of output row k of a column.
inline void PositionAt(const ColumnWalk& walk, int k, int64_t& x, int64_t& y)
{
    const Stretch& st = (walk.count > 1 && k >= walk.stretch[1].begin) ? walk.stretch[1] : walk.stretch[0];
    x = st.x + (k - st.begin) * walk.stepX;
    y = st.y + (k - st.begin) * walk.stepY;
}

// Asks the cache for the source lines that rows [rowBegin, rowEnd) of a column
// will read (and those of the next panorama column for bilinear sampling).
// A band reads a few hundred consecutive bytes per column, too short for the
// hardware's stream detection, so without this the walk waits on every line.
template <class Sampler>
inline void PrefetchRows(const Source& s, const ColumnWalk& walk, int rowBegin, int rowEnd)
{
    constexpr int64_t kBytes = Sampler::kBytes;
    constexpr int64_t kMaxSpan = 4096;
    int64_t x0, y0, x1, y1;
    PositionAt(walk, rowBegin, x0, y0);
    PositionAt(walk, rowEnd - 1, x1, y1);
    int64_t a = ((x0 >> 16) * s.rowLength + (y0 >> 16)) * kBytes;
    int64_t b = ((x1 >> 16) * s.rowLength + (y1 >> 16)) * kBytes;
    if (a > b)
        std::swap(a, b);
    const int64_t last = s.lastPixel * kBytes;
    if (a < 0 || b > last || b - a > kMaxSpan)
        return;
    const int64_t next = Sampler::kBilinear ? s.rowLength * kBytes : 0;
    b += kBytes;
    for (int64_t at = a & ~int64_t{63}; at < b; at += 64) {
        __builtin_prefetch(s.pixels + at);
        if (Sampler::kBilinear && at + next <= last)
            __builtin_prefetch(s.pixels + at + next);
    }
}

// Direct writing: each column from its start entry, straight into the frame.
template <class Sampler>
void DrawDirect(const CylinderLoopFrame& f, int begin, int end)
{
    const Source s = MakeSource(f);
    ColumnWalk walk;
    for (int c = begin; c < end; ++c) {
        PlanColumn<Sampler, false>(f, s, c, walk);
        WalkColumn<Sampler>(s, walk, 0, f.outHeight, f.buffer + static_cast<ptrdiff_t>(c) * Sampler::kBytes,
                            f.stride);
    }
}

// Tiled writing: strips of 64 columns, each drawn in bands of 64 rows into a
// 64 x 64 block that stays in the first-level cache (a frame's rows are often
// a multiple of 512 bytes apart, which would crowd a few cache sets), then
// copied out row by row. Columns start at end - outHeight * step, so that
// their last row lands one step before the end entry.
template <class Sampler>
void DrawTiled(const CylinderLoopFrame& f, int begin, int end)
{
    constexpr int kBytes = Sampler::kBytes;
    constexpr ptrdiff_t kPitch = kTile * kBytes;
    alignas(64) uint8_t block[kTile * kPitch];
    const Source s = MakeSource(f);
    ColumnWalk walks[kTile];
    for (int strip = begin; strip < end; strip += kTile) {
        const int width = std::min(kTile, end - strip);
        for (int j = 0; j < width; ++j)
            PlanColumn<Sampler, true>(f, s, strip + j, walks[j]);
        for (int band = 0; band < f.outHeight; band += kTile) {
            const int bandEnd = std::min(band + kTile, f.outHeight);
            for (int j = 0; j < std::min(width, kPrefetchAhead); ++j)
                PrefetchRows<Sampler>(s, walks[j], band, bandEnd);
            for (int j = 0; j < width; ++j) {
                if (j + kPrefetchAhead < width)
                    PrefetchRows<Sampler>(s, walks[j + kPrefetchAhead], band, bandEnd);
                WalkColumn<Sampler>(s, walks[j], band, bandEnd, block + j * kBytes, kPitch);
            }
            uint8_t* row = f.buffer + static_cast<ptrdiff_t>(band) * f.stride +
                           static_cast<ptrdiff_t>(strip) * kBytes;
            if (width == kTile) {
                for (int r = 0; r < bandEnd - band; ++r, row += f.stride)
                    std::memcpy(row, block + r * kPitch, kPitch);
            } else {
                for (int r = 0; r < bandEnd - band; ++r, row += f.stride)
                    std::memcpy(row, block + r * kPitch, static_cast<size_t>(width) * kBytes);
            }
        }
    }
}

// The wide kernels of a sampler: a span kernel for small vertical steps, a
// gathering one otherwise.
template <class Sampler>
struct WideKernels {
    static constexpr cylinder::WideKernel kSpan = cylinder::WideKernel::kNone;
    static constexpr cylinder::WideKernel kGather = cylinder::WideKernel::kNone;
};
template <>
struct WideKernels<Nearest<1>> {
    static constexpr cylinder::WideKernel kSpan = cylinder::WideKernel::kNone;
    static constexpr cylinder::WideKernel kGather = cylinder::WideKernel::kGather8;
};
template <>
struct WideKernels<Nearest<2>> {
    static constexpr cylinder::WideKernel kSpan = cylinder::WideKernel::kNone;
    static constexpr cylinder::WideKernel kGather = cylinder::WideKernel::kGather16;
};
template <>
struct WideKernels<Nearest<3>> {
    static constexpr cylinder::WideKernel kSpan = cylinder::WideKernel::kNone;
    static constexpr cylinder::WideKernel kGather = cylinder::WideKernel::kGather24;
};
template <>
struct WideKernels<Nearest<4>> {
    static constexpr cylinder::WideKernel kSpan = cylinder::WideKernel::kSpan32;
    static constexpr cylinder::WideKernel kGather = cylinder::WideKernel::kGather32;
};
template <>
struct WideKernels<Bilinear<FormB, false>> {
    static constexpr cylinder::WideKernel kSpan = cylinder::WideKernel::kSpanFormB;
    static constexpr cylinder::WideKernel kGather = cylinder::WideKernel::kGatherFormB;
};
template <>
struct WideKernels<Bilinear<FormA<3>, true>> {
    static constexpr cylinder::WideKernel kSpan = cylinder::WideKernel::kSpanFormA24;
    static constexpr cylinder::WideKernel kGather = cylinder::WideKernel::kGatherFormA24;
};
template <>
struct WideKernels<Bilinear<FormC, false>> {
    static constexpr cylinder::WideKernel kSpan = cylinder::WideKernel::kSpanFormC;
    static constexpr cylinder::WideKernel kGather = cylinder::WideKernel::kGatherFormC;
};

// Whether a kernel may draw rows of a stretch: every read it makes, with its
// margins, inside the source, and steps within its arithmetic.
inline bool Admits(const Source& s, int64_t sourceBytes, const ColumnWalk& walk, const Stretch& st,
                   cylinder::WideKernel kernel)
{
    if (kernel == cylinder::WideKernel::kNone || st.checked)
        return false;
    const cylinder::WideLimits l = cylinder::LimitsOf(kernel);
    if (l.index32 && sourceBytes > INT32_MAX)
        return false;
    if (walk.stepX > l.maxStepX || walk.stepX < -l.maxStepX || walk.stepY > l.maxStepY || walk.stepY < -l.maxStepY)
        return false;
    return st.lo - l.below >= 0 && st.hi + l.above + (l.nextColumn ? s.rowLength : 0) <= s.lastPixel;
}

// One group of sixteen columns: its walks, the rows where any of its columns
// changes seam phase, and for each piece between those rows the stretch every
// column is in and the kernel that may draw it.
struct WideGroupPlan {
    static constexpr int kMaxPieces = 2 * cylinder::kWideColumns + 1;
    ColumnWalk walks[cylinder::kWideColumns];
    int cuts[kMaxPieces + 1];
    int cutCount;
    uint8_t stretchOf[kMaxPieces][cylinder::kWideColumns];
    cylinder::WideKernel kernel[kMaxPieces];
};

template <class Sampler>
void PlanPieces(const Source& s, int64_t sourceBytes, WideGroupPlan& g)
{
    using cylinder::kWideColumns;
    using cylinder::WideKernel;
    for (int c = 0; c + 1 < g.cutCount; ++c) {
        const int b = g.cuts[c];
        // Spans first where they may: even against quick gathers a span tile
        // picks a column's eight rows from two or three windows with as many
        // permutes, where gathers load every pixel on its own.
        bool span = WideKernels<Sampler>::kSpan != WideKernel::kNone;
        bool gather = true;
        for (int j = 0; j < kWideColumns; ++j) {
            const ColumnWalk& w = g.walks[j];
            const int i = (w.count > 1 && b >= w.stretch[1].begin) ? 1 : 0;
            g.stretchOf[c][j] = static_cast<uint8_t>(i);
            span = span && Admits(s, sourceBytes, w, w.stretch[i], WideKernels<Sampler>::kSpan);
            gather = gather && Admits(s, sourceBytes, w, w.stretch[i], WideKernels<Sampler>::kGather);
        }
        g.kernel[c] = span ? WideKernels<Sampler>::kSpan : gather ? WideKernels<Sampler>::kGather : WideKernel::kNone;
    }
}

// Draws rows [rowBegin, rowEnd) of a group: each piece between cuts by its
// wide kernel, or column by column where none admits it.
template <class Sampler>
void DrawGroupRows(const Source& s, const WideGroupPlan& g, int rowBegin, int rowEnd, uint8_t* out,
                   ptrdiff_t stride)
{
    using cylinder::kWideColumns;
    using cylinder::WideKernel;
    constexpr int kBytes = Sampler::kBytes;
    for (int c = 0; c + 1 < g.cutCount; ++c) {
        const int b = std::max(g.cuts[c], rowBegin), e = std::min(g.cuts[c + 1], rowEnd);
        if (b >= e)
            continue;
        uint8_t* rows = out + static_cast<ptrdiff_t>(b) * stride;
        if (g.kernel[c] != WideKernel::kNone) {
            cylinder::WideColumn columns[kWideColumns];
            for (int j = 0; j < kWideColumns; ++j) {
                const ColumnWalk& w = g.walks[j];
                const Stretch& st = w.stretch[g.stretchOf[c][j]];
                const int64_t skip = b - st.begin;
                columns[j] = {st.x + skip * w.stepX, st.y + skip * w.stepY, w.stepX, w.stepY};
            }
            cylinder::RunWideKernel(g.kernel[c], s, columns, e - b, rows, stride);
        } else {
            for (int j = 0; j < kWideColumns; ++j)
                WalkColumn<Sampler>(s, g.walks[j], b, e, rows + j * kBytes, stride);
        }
    }
}

// Strips of 64 columns in groups of sixteen, each group's rows stored whole.
// Groups are drawn down the whole frame at once: starting a gathering kernel
// for every 64-row band of every group cost 8 to 11 % of a 1920 x 1080
// nearest frame and 3 % of a 16 or 24-bit bilinear one. Form C groups keep
// bands of 64 rows, which touch few pages of the frame and of the source, so
// address translation stays cached; there the taller bands gained nothing.
template <class Sampler, bool Tiled>
void DrawWide(const CylinderLoopFrame& f, int begin, int end)
{
    using cylinder::kWideColumns;
    constexpr int kBytes = Sampler::kBytes;
    constexpr int kGroups = kTile / kWideColumns;
    constexpr bool kBanded = WideKernels<Sampler>::kSpan == cylinder::WideKernel::kSpanFormC;
    const int bandRows = kBanded ? kTile : f.outHeight;
    const Source s = MakeSource(f);
    const int64_t sourceBytes = (s.lastPixel + 1) * kBytes;
    WideGroupPlan groups[kGroups];
    for (int strip = begin; strip < end; strip += kTile) {
        const int stripWidth = std::min(kTile, end - strip);
        const int groupCount = stripWidth / kWideColumns;
        for (int g = 0; g < groupCount; ++g) {
            WideGroupPlan& plan = groups[g];
            plan.cutCount = 0;
            plan.cuts[plan.cutCount++] = 0;
            plan.cuts[plan.cutCount++] = f.outHeight;
            for (int j = 0; j < kWideColumns; ++j) {
                ColumnWalk& w = plan.walks[j];
                PlanColumn<Sampler, Tiled>(f, s, strip + g * kWideColumns + j, w);
                for (int i = 1; i < w.count; ++i)
                    plan.cuts[plan.cutCount++] = w.stretch[i].begin;
            }
            std::sort(plan.cuts, plan.cuts + plan.cutCount);
            plan.cutCount = static_cast<int>(std::unique(plan.cuts, plan.cuts + plan.cutCount) - plan.cuts);
            PlanPieces<Sampler>(s, sourceBytes, plan);
        }
        // Columns beyond the last whole group.
        ColumnWalk rest[kWideColumns];
        const int restBegin = strip + groupCount * kWideColumns, restCount = strip + stripWidth - restBegin;
        for (int j = 0; j < restCount; ++j)
            PlanColumn<Sampler, Tiled>(f, s, restBegin + j, rest[j]);

        for (int band = 0; band < f.outHeight; band += bandRows) {
            const int bandEnd = std::min(band + bandRows, f.outHeight);
            for (int g = 0; g < groupCount; ++g)
                DrawGroupRows<Sampler>(s, groups[g], band, bandEnd,
                                       f.buffer + static_cast<ptrdiff_t>(strip + g * kWideColumns) * kBytes,
                                       f.stride);
            uint8_t* rows = f.buffer + static_cast<ptrdiff_t>(band) * f.stride;
            for (int j = 0; j < restCount; ++j)
                WalkColumn<Sampler>(s, rest[j], band, bandEnd, rows + static_cast<ptrdiff_t>(restBegin + j) * kBytes,
                                    f.stride);
        }
    }
}

template <class Sampler, bool Tiled>
void DrawMember(const CylinderLoopFrame& f, int begin, int end)
{
    if constexpr (WideKernels<Sampler>::kGather != cylinder::WideKernel::kNone) {
        if (f.wideKernels && cylinder::WideKernelsAvailable()) {
            DrawWide<Sampler, Tiled>(f, begin, end);
            return;
        }
    }
    if constexpr (Tiled)
        DrawTiled<Sampler>(f, begin, end);
    else
        DrawDirect<Sampler>(f, begin, end);
}

using LoopFn = void (*)(const CylinderLoopFrame&, int, int);

struct LoopEntry {
    LoopFn fn;
    int bytes;
};

// Indexed by CylinderLoop.
constexpr LoopEntry kLoops[kCylinderLoopCount] = {
    {DrawMember<Nearest<1>, false>, 1},
    {DrawMember<Nearest<2>, false>, 2},
    {DrawMember<Nearest<3>, false>, 3},
    {DrawMember<Nearest<4>, false>, 4},
    {DrawMember<Bilinear<FormC, false>, false>, 4},
    {DrawMember<Nearest<1>, true>, 1},
    {DrawMember<Nearest<2>, true>, 2},
    {DrawMember<Bilinear<FormB, false>, true>, 2},
    {DrawMember<Nearest<3>, true>, 3},
    {DrawMember<Bilinear<FormA<3>, true>, true>, 3},
    {DrawMember<Nearest<4>, true>, 4},
    {DrawMember<Bilinear<FormA<4>, false>, true>, 4},
    {DrawMember<Bilinear<FormC, false>, true>, 4},
};

} // namespace

CylinderLoop SelectCylinderLoop(int method, int bytesPerPixel, int bilinear, int param2200, int param2700,
                                int hasMmx)
{
    if (method == CCylinderRenderer::kMethodDirect) {
        switch (bytesPerPixel) {
        case 1: return CylinderLoop::kDirect8;
        case 2: return CylinderLoop::kDirect16;
        case 3: return CylinderLoop::kDirect24;
        case 4:
            return (param2200 != 1 && param2700 == 1) ? CylinderLoop::kDirect32FormC : CylinderLoop::kDirect32;
        default: return CylinderLoop::kNone;
        }
    }
    if (method == CCylinderRenderer::kMethodTiled) {
        switch (bytesPerPixel) {
        case 1: return CylinderLoop::kTiled8;
        case 2: return bilinear ? CylinderLoop::kTiled16FormB : CylinderLoop::kTiled16;
        case 3: return bilinear ? CylinderLoop::kTiled24FormA : CylinderLoop::kTiled24;
        case 4:
            if (!bilinear)
                return CylinderLoop::kTiled32;
            return hasMmx ? CylinderLoop::kTiled32FormC : CylinderLoop::kTiled32FormA;
        default: return CylinderLoop::kNone;
        }
    }
    return CylinderLoop::kNone;
}

int CylinderLoopBytesPerPixel(CylinderLoop loop)
{
    const int i = static_cast<int>(loop);
    return (i >= 0 && i < kCylinderLoopCount) ? kLoops[i].bytes : 0;
}

void RunCylinderLoop(CylinderLoop loop, const CylinderLoopFrame& frame, int columnBegin, int columnEnd)
{
    const int i = static_cast<int>(loop);
    if (i < 0 || i >= kCylinderLoopCount || !frame.source || !frame.buffer || !frame.startTable || !frame.endTable)
        return;
    if (frame.lastColumn < 1 || frame.lastRow < 0 || frame.outHeight < 1)
        return;
    columnBegin = std::max(columnBegin, 0);
    columnEnd = std::min(columnEnd, frame.outWidth);
    if (columnBegin < columnEnd)
        kLoops[i].fn(frame, columnBegin, columnEnd);
}

} // namespace vorlinde
