#include "render/CylinderLoops.h"

#include <algorithm>
#include <cstring>

#include "render/CylinderSamplers.h"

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

// The walk of one column, cut at the seam into at most three stretches. Inside
// a stretch x and y only grow by the column's steps, so the stretch's pixel
// indices are bounded by its two ends and one bounds check covers it.
//
// Seam phases, with G = N1 << 16 and x0 the starting x:
//  - end x < 0 (the column crosses the seam leftwards): pixels while x >= 0,
//    then x += G for the rest;
//  - else, x0 < 0: x += G, pixels while x <= G - 1, then x -= G for the rest;
//  - else the whole column as it is.
struct Stretch {
    int64_t x, y;  // position of the stretch's first pixel
    int begin, end;  // output rows [begin, end)
    bool checked;    // indices may leave the buffer: sample with clamping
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

template <class Sampler>
bool NeedsCheck(const Source& s, int64_t lastColumn, const Stretch& st, int64_t stepX, int64_t stepY)
{
    const int64_t n = st.end - st.begin - 1;
    const int64_t xb = st.x + n * stepX, yb = st.y + n * stepY;
    const int64_t colLo = std::min(st.x, xb) >> 16, colHi = std::max(st.x, xb) >> 16;
    const int64_t rowLo = std::min(st.y, yb) >> 16, rowHi = std::max(st.y, yb) >> 16;
    if (colLo * s.rowLength + rowLo < 0 || colHi * s.rowLength + rowHi > s.lastPixel)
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
        walk.stretch[walk.count++] = {x0 + firstShift, y0, 0, static_cast<int>(first), false};
    if (first < height)
        walk.stretch[walk.count++] = {x0 + first * stepX + restShift, y0 + first * stepY, static_cast<int>(first),
                                      static_cast<int>(height), false};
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

using LoopFn = void (*)(const CylinderLoopFrame&, int, int);

struct LoopEntry {
    LoopFn fn;
    int bytes;
};

// Indexed by CylinderLoop.
constexpr LoopEntry kLoops[kCylinderLoopCount] = {
    {DrawDirect<Nearest<1>>, 1},
    {DrawDirect<Nearest<2>>, 2},
    {DrawDirect<Nearest<3>>, 3},
    {DrawDirect<Nearest<4>>, 4},
    {DrawDirect<Bilinear<FormC, false>>, 4},
    {DrawTiled<Nearest<1>>, 1},
    {DrawTiled<Nearest<2>>, 2},
    {DrawTiled<Bilinear<FormB, false>>, 2},
    {DrawTiled<Nearest<3>>, 3},
    {DrawTiled<Bilinear<FormA<3>, true>>, 3},
    {DrawTiled<Nearest<4>>, 4},
    {DrawTiled<Bilinear<FormA<4>, false>>, 4},
    {DrawTiled<Bilinear<FormC, false>>, 4},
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
