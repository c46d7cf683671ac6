#pragma once

// The row loops of the sphere renderer (private to it). Each output row is a
// fan of rays (X, P, Q) in 16.16: X across the view, P up and Q forward after
// the tilt; a ray's longitude picks the source column, its latitude the row.
// Rows are independent, so any split of them over threads draws the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorlinde::sphere {

// Pictures up to this many columns keep the classic arithmetic: its angle
// step of 1/256 radian is finer than their pixels (2 pi x 256 is about 1600).
constexpr uint32_t kClassicMaxColumns = 1024;

// Fine rows compute their angles exactly at knots 2^knotShift pixel pairs
// apart and walk linearly between them: as far apart as kMaxKnotShift allows
// while a stretch spans at most kMaxKnotPitch on the view plane (a sixteenth
// of the distance to it, under four degrees), and closer where the curves
// bend more than a quarter pixel away from their chords: in pictures of many
// pixels per radian and in rows that pass near a pole.
constexpr int kMaxKnotShift = 5;
constexpr int kMaxKnotSpacing = 1 << kMaxKnotShift;
constexpr double kMaxKnotPitch = 1.0 / 16;

// Everything a row needs, fixed once per frame.
struct SphereFrame {
    const uint8_t* source;
    ptrdiff_t sourceStride;
    int64_t width;   // W: the whole turn in columns
    int64_t height;  // H: pole to pole in rows
    int bytesPerPixel;
    uint8_t* buffer;
    ptrdiff_t stride;
    int outWidth;
    int halfWidth;
    int pairs;  // samples per half row
    const int32_t* atan;
    const int32_t* sqrt;
    const int32_t* rowP;  // per output row
    const int32_t* rowQ;

    // Classic arithmetic.
    int32_t stepX;       // X per pixel, 16.16
    int64_t panColumns;  // pan in 16.16 columns (whole columns)
    int64_t kx;          // columns per radian x 256
    int64_t ky;          // rows per radian x 256

    // Fine arithmetic.
    int64_t stepX24;    // X per pixel, 2^-24
    int64_t panColumn;  // pan in whole columns
    int64_t kxFine;     // columns per radian x 65536
    int64_t kyFine;     // rows per radian x 65536
    int knotShift;      // knots at most 2^knotShift pairs apart
    double pitch;       // X per pixel as a real number
    double pixelsPerRadian;  // the larger of columns and rows per radian
    bool bilinear;      // blend the four neighbours (fine rows only)
    bool wide;          // wide kernels allowed (fine rows only)

    // A cropped picture (SphereCoverage): W and H are the whole sphere's, the
    // picture is the window of its first pictureWidth columns and of
    // pictureHeight rows above the lowest rowsBelow; cells off it are black.
    bool cropped;
    int64_t pictureWidth;
    int64_t pictureHeight;
    int64_t rowsBelow;
};

// A fine row's offsets at one knot, 16.16: columns right of the pan column
// and rows above the middle one.
struct Knot {
    int64_t off;
    int64_t lat;
};

// The pairs between two knots of a fine row: the first one, how many, and
// the offsets' steps per pair.
struct Stretch {
    Knot at;
    int64_t stepOff;
    int64_t stepLat;
    int first;
    int count;
};

// Calls fn(stretch) for every stretch of a row whose knots lie 2^shift pairs
// apart. Always inline, so that the wide kernels' fn, compiled for AVX2,
// inlines into its caller there.
template <typename Fn>
[[gnu::always_inline]] inline void ForEachStretch(const SphereFrame& f, const Knot* knots, int shift, Fn fn)
{
    const int spacing = 1 << shift;
    for (int m = 0, first = 0; first < f.pairs; ++m, first += spacing) {
        fn(Stretch{knots[m], (knots[m + 1].off - knots[m].off) >> shift, (knots[m + 1].lat - knots[m].lat) >> shift,
                   first, std::min(spacing, f.pairs - first)});
    }
}

// Brings a column into [0, w): one turn added or taken away; what is still
// outside lands on column 0.
inline int64_t WrapColumn(int64_t c, int64_t w)
{
    if (c >= w) {
        c -= w;
    } else if (c < 0) {
        c += w;
        if (c < 0)
            c = 0;
    }
    return c >= w ? 0 : c;
}

// Where a 16.16 sample position lands: whole column and row of the picture,
// wrapped and clamped, with the fractions.
struct Cell {
    int64_t column;
    int64_t row;  // counted upward from the bottom row
    int32_t fx;
    int32_t fy;
};

inline Cell Locate(const SphereFrame& f, int64_t columnPosition, int64_t rowPosition)
{
    Cell c;
    c.column = WrapColumn(columnPosition >> 16, f.width);
    c.fx = static_cast<int32_t>(columnPosition & 0xFFFF);
    c.row = std::clamp<int64_t>(rowPosition >> 16, 0, f.height - 1);
    c.fy = static_cast<int32_t>(rowPosition & 0xFFFF);
    return c;
}

// A cropped frame's cell on the picture, and the picture's line of a sphere row on it.
inline bool OnPicture(const SphereFrame& f, int64_t column, int64_t row)
{
    return column < f.pictureWidth && row >= f.rowsBelow && row < f.rowsBelow + f.pictureHeight;
}

inline const uint8_t* PictureLine(const SphereFrame& f, int64_t row)
{
    return f.source + (f.rowsBelow + f.pictureHeight - 1 - row) * f.sourceStride;
}

// The mirrored halves leave column 0 (and the last one of an odd width)
// unwritten; repeat the neighbour there.
inline void FillEdgeColumns(uint8_t* out, int outWidth, int bpp)
{
    if (outWidth >= 2) {
        std::memcpy(out, out + bpp, bpp);
        if (outWidth % 2 == 1)
            std::memcpy(out + static_cast<ptrdiff_t>(outWidth - 1) * bpp,
                        out + static_cast<ptrdiff_t>(outWidth - 2) * bpp, bpp);
    }
}

// Knots of a fine row 2^shift pairs apart: how many, and output row k's
// (KnotCount(pairs, shift) of them; the shift is the answer).
int KnotCount(int pairs, int knotShift);
int RowKnots(const SphereFrame& f, int k, Knot* knots);
// The shift of a row whose rays run at distance q (16.16) in front.
int RowKnotShift(const SphereFrame& f, int32_t q);

// The bilinear sample of a 32-bit picture at c, as the fine rows take it
// (a crop's too).
void SampleBilinear32(const SphereFrame& f, const Cell& c, uint8_t* out);

void DrawClassicRows(const SphereFrame& f, int begin, int end);
void DrawFineRows(const SphereFrame& f, int begin, int end);

// True when the wide kernels can draw this frame's spans.
bool FineFrameFitsWide(const SphereFrame& f);

} // namespace vorlinde::sphere
