#include "render/SphereRows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "render/SphereAngles.h"
#include "render/SphereWide.h"

namespace vorlinde::sphere {

namespace {

template <int Bpp>
inline void CopyOrBlack(uint8_t* out, const uint8_t* line, int64_t column, bool on)
{
    if (on)
        std::memcpy(out, line + column * Bpp, Bpp);
    else
        std::memset(out, 0, Bpp);
}

// ---- Classic arithmetic -------------------------------------------------------
//
// Per pixel pair: longitude lambda = FixAtan2(X, Q) and latitude
// mu = FixAtan2(P, |(X, Q)|) in 2^-20 radian, cut to 1/256 radian (lambda /
// 4096) and scaled by the picture's columns (kx) or rows (ky) per radian x
// 256 into 16.16 offsets from the pan column and the middle row. The length
// |(X, Q)| comes from the square-root table in 8.8. A cropped frame computes
// the same cells of the whole sphere and paints those off the picture black.

template <int Bpp, bool Cropped>
void ClassicRows(const SphereFrame& f, int begin, int end)
{
    const int64_t w = f.width;
    const int64_t h = f.height;
    const int64_t centreRow = h / 2;
    for (int k = begin; k < end; ++k) {
        uint8_t* out = f.buffer + static_cast<ptrdiff_t>(k) * f.stride;
        const int32_t q = f.rowQ[k];
        const int32_t p8 = f.rowP[k] >> 8;
        const int64_t b = std::abs(q >> 8);
        int32_t x = 0;
        for (int j = 0; j < f.pairs; ++j, x += f.stepX) {
            const int32_t lambda = FixAtan2(f.atan, x, q);
            const int64_t off = static_cast<int64_t>(lambda / 4096) * f.kx;

            const int64_t a = std::abs(x >> 8);
            int64_t r;
            if (b > a) {
                r = b * f.sqrt[(a << 11) / b];
            } else if (a == 0) {
                r = 0;
            } else {
                r = a * f.sqrt[(b << 11) / a];
            }
            r >>= 8;

            const int32_t mu = FixAtan2(f.atan, p8, r);
            int64_t row = ((static_cast<int64_t>(mu / 4096) * f.ky) >> 16) + centreRow;
            if (row >= h) {
                row -= h;
            } else if (row < 0) {
                row += h;
                if (row < 0)
                    row = 0;
            }
            if (row >= h)
                row = h - 1;

            const int64_t right = WrapColumn((f.panColumns + off) >> 16, w);
            const int64_t left = WrapColumn((f.panColumns - off) >> 16, w);

            uint8_t* toRight = out + static_cast<ptrdiff_t>(f.halfWidth + j) * Bpp;
            uint8_t* toLeft = out + static_cast<ptrdiff_t>(f.halfWidth - j) * Bpp;
            if constexpr (Cropped) {
                const bool rowOn = OnPicture(f, 0, row);
                const uint8_t* line = rowOn ? PictureLine(f, row) : nullptr;
                CopyOrBlack<Bpp>(toRight, line, right, rowOn && right < f.pictureWidth);
                CopyOrBlack<Bpp>(toLeft, line, left, rowOn && left < f.pictureWidth);
            } else {
                const uint8_t* line = f.source + (h - 1 - row) * f.sourceStride;
                std::memcpy(toRight, line + right * Bpp, Bpp);
                std::memcpy(toLeft, line + left * Bpp, Bpp);
            }
        }
        FillEdgeColumns(out, f.outWidth, Bpp);
    }
}

// ---- Fine arithmetic ----------------------------------------------------------
//
// At every 2^knotShift-th pixel pair (the knots) the ray's angles are taken
// exactly in 2^-30 radian: lambda = FineAtan2(X, Q), mu = FineAtan2(P, r) with
// r = floor(sqrt(X^2 + Q^2)), and X = j x stepX24 / 256 carries the pixel
// pitch with 24 fraction bits. They become 16.16 offsets, off = lambda x
// kxFine and lat = mu x kyFine (both cut to 2^-26 radian first so the product
// fits 64 bits for a million columns). Between two knots the offsets walk
// linearly, by (next - this) >> knotShift per pair; over a stretch of at most
// kMaxKnotPitch, and less where the picture or the row needs it, the curve
// departs from its chord by under a quarter pixel.
// The right sample of pair j is at 16.16 column pan + off, the left one at
// pan - off, both in the row lat above the middle one.

void FineKnots(const SphereFrame& f, int32_t p, int32_t q, int shift, Knot* knots, int count)
{
    for (int m = 0; m < count; ++m) {
        const int64_t x = ((static_cast<int64_t>(m) << shift) * f.stepX24) >> 8;
        const int64_t lambda = FineAtan2(f.atan, x, q);
        const uint64_t r = IntegerSqrt(static_cast<uint64_t>(x * x) + static_cast<uint64_t>(int64_t{q} * q));
        const int64_t mu = FineAtan2(f.atan, p, static_cast<int64_t>(r));
        knots[m].off = ((lambda >> 4) * f.kxFine) >> 26;
        knots[m].lat = ((mu >> 4) * f.kyFine) >> 26;
    }
}

} // namespace

// The longitude atan(X / Q) bends by at most 0.65 / Q^2 per unit of X squared,
// so a chord of length h strays from it by h^2 x 0.65 / (8 Q^2); the latitude
// bends less. Knots close enough that this stays within a quarter pixel.
int RowKnotShift(const SphereFrame& f, int32_t q)
{
    const double rho = std::fabs(q / 65536.0);
    const double longest = rho * std::sqrt(0.25 * 8 / (0.65 * std::max(f.pixelsPerRadian, 1.0)));
    int shift = f.knotShift;
    while (shift > 0 && (1 << shift) * f.pitch > longest) {
        --shift;
    }
    return shift;
}

int KnotCount(int pairs, int knotShift)
{
    return ((pairs - 1) >> knotShift) + 2;
}

int RowKnots(const SphereFrame& f, int k, Knot* knots)
{
    const int shift = RowKnotShift(f, f.rowQ[k]);
    FineKnots(f, f.rowP[k], f.rowQ[k], shift, knots, KnotCount(f.pairs, shift));
    return shift;
}

namespace {

template <int Bpp>
struct NearestSampler {
    static void Sample(const SphereFrame& f, const Cell& c, uint8_t* out)
    {
        const uint8_t* line = f.source + (f.height - 1 - c.row) * f.sourceStride;
        std::memcpy(out, line + c.column * Bpp, Bpp);
    }
};

// Bilinear: the four pixels around the sample, columns wrapping across the
// seam and rows stopping at the top. With u and v the top 8 bits of the
// fractions, every 8-bit channel (5-bit field of a 16-bit pixel) is
//   top = (A (256 - u) + C u) >> 8, bottom = (B (256 - u) + D u) >> 8,
//   result = (top (256 - v) + bottom v + 128) >> 8,
// where A and C lie in the sample's row and B and D in the one above. A
// uniform area keeps its value exactly.
inline unsigned Blend(unsigned a, unsigned b, unsigned c, unsigned d, unsigned u, unsigned v)
{
    const unsigned top = (a * (256 - u) + c * u) >> 8;
    const unsigned bottom = (b * (256 - u) + d * u) >> 8;
    return (top * (256 - v) + bottom * v + 128) >> 8;
}

// The blend of A, B, C and D with the fractions of c.
template <int Bpp>
void BlendFour(const uint8_t* a, const uint8_t* b, const uint8_t* cc, const uint8_t* d, const Cell& c, uint8_t* out)
{
    const unsigned u = static_cast<unsigned>(c.fx) >> 8;
    const unsigned v = static_cast<unsigned>(c.fy) >> 8;
    if constexpr (Bpp == 2) {
        const unsigned pa = a[0] | a[1] << 8, pb = b[0] | b[1] << 8;
        const unsigned pc = cc[0] | cc[1] << 8, pd = d[0] | d[1] << 8;
        unsigned word = 0;
        for (int shift = 0; shift <= 10; shift += 5) {
            word |= Blend((pa >> shift) & 31, (pb >> shift) & 31, (pc >> shift) & 31, (pd >> shift) & 31, u, v)
                    << shift;
        }
        out[0] = static_cast<uint8_t>(word);
        out[1] = static_cast<uint8_t>(word >> 8);
    } else {
        for (int i = 0; i < Bpp; ++i) {
            out[i] = static_cast<uint8_t>(Blend(a[i], b[i], cc[i], d[i], u, v));
        }
    }
}

template <int Bpp>
struct BilinearSampler {
    static void Sample(const SphereFrame& f, const Cell& c, uint8_t* out)
    {
        const int64_t next = c.column + 1 == f.width ? 0 : c.column + 1;
        const int64_t above = std::min(c.row + 1, f.height - 1);
        const uint8_t* low = f.source + (f.height - 1 - c.row) * f.sourceStride;
        const uint8_t* high = f.source + (f.height - 1 - above) * f.sourceStride;
        BlendFour<Bpp>(low + c.column * Bpp, high + c.column * Bpp, low + next * Bpp, high + next * Bpp, c, out);
    }
};

// A cropped frame's samplers: black off the picture; the bilinear one keeps
// its neighbours on the picture, repeating the edge column or row instead of
// reaching past it (a whole turn of columns still wraps at the seam).
template <int Bpp>
struct CroppedNearestSampler {
    static void Sample(const SphereFrame& f, const Cell& c, uint8_t* out)
    {
        const bool on = OnPicture(f, c.column, c.row);
        CopyOrBlack<Bpp>(out, on ? PictureLine(f, c.row) : nullptr, c.column, on);
    }
};

template <int Bpp>
struct CroppedBilinearSampler {
    static void Sample(const SphereFrame& f, const Cell& c, uint8_t* out)
    {
        if (!OnPicture(f, c.column, c.row)) {
            std::memset(out, 0, Bpp);
            return;
        }
        int64_t next = c.column + 1 == f.width ? 0 : c.column + 1;
        if (next >= f.pictureWidth)
            next = c.column;
        int64_t above = std::min(c.row + 1, f.height - 1);
        if (above >= f.rowsBelow + f.pictureHeight)
            above = c.row;
        const uint8_t* low = PictureLine(f, c.row);
        const uint8_t* high = PictureLine(f, above);
        BlendFour<Bpp>(low + c.column * Bpp, high + c.column * Bpp, low + next * Bpp, high + next * Bpp, c, out);
    }
};

template <int Bpp, typename Sampler>
void FineRows(const SphereFrame& f, int begin, int end)
{
    if (f.wide && FineFrameFitsWide(f)) {
        DrawWideRows(f, begin, end);
        return;
    }
    std::unique_ptr<Knot[]> knots(new (std::nothrow) Knot[KnotCount(f.pairs, 0)]);
    if (!knots)
        return;
    const int64_t pan = f.panColumn * 65536;
    const int64_t middle = (f.height / 2) * 65536;
    for (int k = begin; k < end; ++k) {
        uint8_t* out = f.buffer + static_cast<ptrdiff_t>(k) * f.stride;
        ForEachStretch(f, knots.get(), RowKnots(f, k, knots.get()), [&](const Stretch& s) {
            for (int t = 0; t < s.count; ++t) {
                const int64_t off = s.at.off + t * s.stepOff;
                const int64_t row = middle + s.at.lat + t * s.stepLat;
                const int j = s.first + t;
                Sampler::Sample(f, Locate(f, pan + off, row), out + static_cast<ptrdiff_t>(f.halfWidth + j) * Bpp);
                Sampler::Sample(f, Locate(f, pan - off, row), out + static_cast<ptrdiff_t>(f.halfWidth - j) * Bpp);
            }
        });
        FillEdgeColumns(out, f.outWidth, Bpp);
    }
}

} // namespace

void SampleBilinear32(const SphereFrame& f, const Cell& c, uint8_t* out)
{
    if (f.cropped)
        CroppedBilinearSampler<4>::Sample(f, c, out);
    else
        BilinearSampler<4>::Sample(f, c, out);
}

void DrawClassicRows(const SphereFrame& f, int begin, int end)
{
    if (f.cropped) {
        switch (f.bytesPerPixel) {
        case 2: ClassicRows<2, true>(f, begin, end); break;
        case 3: ClassicRows<3, true>(f, begin, end); break;
        default: ClassicRows<4, true>(f, begin, end); break;
        }
        return;
    }
    switch (f.bytesPerPixel) {
    case 2: ClassicRows<2, false>(f, begin, end); break;
    case 3: ClassicRows<3, false>(f, begin, end); break;
    default: ClassicRows<4, false>(f, begin, end); break;
    }
}

namespace {

template <template <int> class Sampler>
void FineRowsOfDepth(const SphereFrame& f, int begin, int end)
{
    switch (f.bytesPerPixel) {
    case 2: FineRows<2, Sampler<2>>(f, begin, end); break;
    case 3: FineRows<3, Sampler<3>>(f, begin, end); break;
    default: FineRows<4, Sampler<4>>(f, begin, end); break;
    }
}

} // namespace

void DrawFineRows(const SphereFrame& f, int begin, int end)
{
    if (f.cropped) {
        if (f.bilinear)
            FineRowsOfDepth<CroppedBilinearSampler>(f, begin, end);
        else
            FineRowsOfDepth<CroppedNearestSampler>(f, begin, end);
        return;
    }
    if (f.bilinear) {
        switch (f.bytesPerPixel) {
        case 2: FineRows<2, BilinearSampler<2>>(f, begin, end); break;
        case 3: FineRows<3, BilinearSampler<3>>(f, begin, end); break;
        default: FineRows<4, BilinearSampler<4>>(f, begin, end); break;
        }
        return;
    }
    switch (f.bytesPerPixel) {
    case 2: FineRows<2, NearestSampler<2>>(f, begin, end); break;
    case 3: FineRows<3, NearestSampler<3>>(f, begin, end); break;
    default: FineRows<4, NearestSampler<4>>(f, begin, end); break;
    }
}

bool FineFrameFitsWide(const SphereFrame& f)
{
    // 32-bit lanes: offsets, rows and pixel numbers must all stay below 2^31.
    return f.bytesPerPixel == 4 && f.width <= 32768 && f.height <= 32768 &&
           f.sourceStride % 4 == 0 && f.height * (f.sourceStride / 4) < (int64_t{1} << 31) &&
           std::llabs(f.panColumn) < (int64_t{1} << 29) && WideSpansAvailable();
}

} // namespace vorlinde::sphere
