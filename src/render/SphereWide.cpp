#include "render/SphereWide.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/CpuFeatures.h"
#include "render/SphereAngles.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Other compilers and processors leave this undefined, which the #if further down reads as 0, so
// they get the scalar DrawWideRow.
#define VORLINDE_SPHERE_WIDE 1
#include <immintrin.h>
#endif

namespace vorlinde::sphere {

namespace {

// A cropped frame's pixel number of a cell off the picture: the copy paints it black.
constexpr int32_t kOffPicture = -1;

// The pixel number of one sample, as the vector lanes compute it.
inline int32_t PixelNumber(const SphereFrame& f, int64_t columnPosition, int64_t rowPosition)
{
    // Nearest sampling uses only the whole column and row; the fractions in the cell are ignored.
    const Cell c = Locate(f, columnPosition, rowPosition);
    if (f.cropped) {
        // The column is already wrapped and the row clamped to the whole sphere, so this test
        // decides only whether the cell falls inside the picture's window.
        if (!OnPicture(f, c.column, c.row))
            return kOffPicture;
        return static_cast<int32_t>((f.rowsBelow + f.pictureHeight - 1 - c.row) * (f.sourceStride / 4) + c.column);
    }
    return static_cast<int32_t>((f.height - 1 - c.row) * (f.sourceStride / 4) + c.column);
}

// What is left of a stretch after its first `done` pairs.
inline Stretch Rest(const Stretch& s, int done)
{
    // Positions are taken from the knot by multiplication, so the remainder starts exactly where
    // the vector groups stopped. With done equal to count the result has count 0 and the scalar
    // loops do nothing.
    return {{s.at.off + done * s.stepOff, s.at.lat + done * s.stepLat}, s.stepOff, s.stepLat, s.first + done,
            s.count - done};
}

// Pixel numbers of a stretch's pairs, one at a time, right and left of each
// pair side by side.
void NumbersOneByOne(const SphereFrame& f, const Stretch& s, int32_t* numbers)
{
    const int64_t pan = f.panColumn * 65536;
    const int64_t middle = (f.height / 2) * 65536;
    for (int t = 0; t < s.count; ++t) {
        const int64_t off = s.at.off + t * s.stepOff;
        const int64_t row = middle + s.at.lat + t * s.stepLat;
        numbers[2 * (s.first + t)] = PixelNumber(f, pan + off, row);
        numbers[2 * (s.first + t) + 1] = PixelNumber(f, pan - off, row);
    }
}

// The bilinear samples of a stretch's pairs, one at a time.
void BilinearOneByOne(const SphereFrame& f, const Stretch& s, uint8_t* out)
{
    const int64_t pan = f.panColumn * 65536;
    const int64_t middle = (f.height / 2) * 65536;
    uint32_t* toRight = reinterpret_cast<uint32_t*>(out) + f.halfWidth;
    for (int t = 0; t < s.count; ++t) {
        const int64_t off = s.at.off + t * s.stepOff;
        const int64_t row = middle + s.at.lat + t * s.stepLat;
        const int j = s.first + t;
        SampleBilinear32(f, Locate(f, pan + off, row), reinterpret_cast<uint8_t*>(toRight + j));
        SampleBilinear32(f, Locate(f, pan - off, row), reinterpret_cast<uint8_t*>(toRight - j));
    }
}

// The window the plain samplers read without wrapping, clamping or painting
// black: picture columns [0, columns) and sphere rows [lowRow, highRow].
struct Window {
    int64_t columns, lowRow, highRow;
};

inline Window PlainWindow(const SphereFrame& f)
{
    if (f.cropped)
        return {f.pictureWidth, f.rowsBelow, f.rowsBelow + f.pictureHeight - 1};
    return {f.width, 0, f.height - 1};
}

// Whole turns added to a stretch's right and left columns (0, W or -W).
struct Turns {
    int64_t right = 0, left = 0;
};

// The turn that brings columns lo .. hi into [0, limit) as the wrap does
// (one turn added or taken away), or false. Only one turn can: the one that
// lifts negative columns or lowers those past the last.
inline bool TurnInto(int64_t lo, int64_t hi, int64_t w, int64_t limit, int64_t* turn)
{
    const int64_t t = hi < 0 ? w : (lo >= w ? -w : 0);
    *turn = t;
    return lo + t >= 0 && hi + t < limit;
}

// The sphere rows and the unwrapped columns of each side that the first
// `count` pairs of s span. Columns and rows are monotonic along a stretch,
// so its ends tell.
struct StretchSpan {
    int64_t rowLow, rowHigh, rightLow, rightHigh, leftLow, leftHigh;
};

[[gnu::always_inline]] inline StretchSpan SpanOf(const SphereFrame& f, const Stretch& s, int count)
{
    const int64_t middle = f.height / 2;
    const int64_t offEnd = s.at.off + (count - 1) * s.stepOff;
    const int64_t rowStart = middle + (s.at.lat >> 16);
    const int64_t rowEnd = middle + ((s.at.lat + (count - 1) * s.stepLat) >> 16);
    const int64_t right0 = f.panColumn + (s.at.off >> 16), right1 = f.panColumn + (offEnd >> 16);
    const int64_t left0 = f.panColumn + ((-s.at.off) >> 16), left1 = f.panColumn + ((-offEnd) >> 16);
    return {std::min(rowStart, rowEnd), std::max(rowStart, rowEnd), std::min(right0, right1),
            std::max(right0, right1), std::min(left0, left1),  std::max(left0, left1)};
}

// True when every pair of the first `count` of s samples inside the window,
// less `margin` columns and rows at its right and top edge (the bilinear
// neighbours), once each side's columns take the turn that wraps them.
[[gnu::always_inline]] inline bool StretchInside(const SphereFrame& f, const Stretch& s, int count, int margin, Turns* turns)
{
    const Window win = PlainWindow(f);
    const StretchSpan span = SpanOf(f, s, count);
    if (span.rowLow < win.lowRow || span.rowHigh > win.highRow - margin)
        return false;
    const int64_t limit = win.columns - margin;
    return TurnInto(span.rightLow, span.rightHigh, f.width, limit, &turns->right) &&
           TurnInto(span.leftLow, span.leftHigh, f.width, limit, &turns->left);
}

// How one side of a stretch samples: inside the window (no wrap, clamp or
// crop mask), anywhere, or wholly off a crop's picture, which is black.
enum class Side { Inside, Anywhere, Black };

struct StretchSides {
    Side right = Side::Anywhere, left = Side::Anywhere;
    Turns turns;
};

// Each side of the first `count` pairs of s on its own: inside as
// StretchInside tells (margin the same), black where every cell is off the
// picture, its rows once clamped or its columns once wrapped.
inline StretchSides SidesOf(const SphereFrame& f, const Stretch& s, int count, int margin)
{
    const Window win = PlainWindow(f);
    const StretchSpan span = SpanOf(f, s, count);
    const bool rowsInside = span.rowLow >= win.lowRow && span.rowHigh <= win.highRow - margin;
    const bool rowsOff = std::clamp<int64_t>(span.rowHigh, 0, f.height - 1) < win.lowRow ||
                         std::clamp<int64_t>(span.rowLow, 0, f.height - 1) > win.highRow;
    auto side = [&](int64_t lo, int64_t hi, int64_t* turn) {
        if (rowsOff)
            return Side::Black;
        if (rowsInside && TurnInto(lo, hi, f.width, win.columns - margin, turn))
            return Side::Inside;
        int64_t wrap = 0;
        if (TurnInto(lo, hi, f.width, f.width, &wrap) && lo + wrap >= win.columns)
            return Side::Black;
        return Side::Anywhere;
    };
    StretchSides sides;
    sides.right = side(span.rightLow, span.rightHigh, &sides.turns.right);
    sides.left = side(span.leftLow, span.leftHigh, &sides.turns.left);
    return sides;
}

// True when every pair of a row whose knots are `knots` samples inside the
// window, less `margin` at its right and top edge. Between two knots a
// column or row lies between theirs, or at most one below the later one's
// where the walk steps down (its step is rounded down), so knots a column
// and a row clear of the edges are enough.
inline bool RowInside(const SphereFrame& f, const Knot* knots, int shift, int margin)
{
    const Window win = PlainWindow(f);
    const int64_t middle = f.height / 2;
    const int count = KnotCount(f.pairs, shift);
    for (int m = 0; m < count; ++m) {
        const int64_t row = middle + (knots[m].lat >> 16);
        const int64_t right = f.panColumn + (knots[m].off >> 16);
        const int64_t left = f.panColumn + ((-knots[m].off) >> 16);
        if (row <= win.lowRow || row >= win.highRow - margin || right <= 0 || left <= 0 ||
            right >= win.columns - 1 - margin || left >= win.columns - 1 - margin)
            return false;
    }
    return true;
}

// The pixel of a number; a crop's numbers off the picture give black.
template <bool Cropped>
inline uint32_t PixelAt(const uint32_t* source, int32_t number)
{
    if constexpr (Cropped) {
        const int32_t on = ~(number >> 31);
        return source[number & on] & static_cast<uint32_t>(on);
    } else {
        return source[number];
    }
}

// The copy of a row's pairs from `first` on, one at a time, from their pixel numbers.
template <bool Cropped>
void CopyOneByOne(const SphereFrame& f, const int32_t* numbers, int first, uint8_t* out)
{
    const uint32_t* source = reinterpret_cast<const uint32_t*>(f.source);
    uint32_t* middle = reinterpret_cast<uint32_t*>(out) + f.halfWidth;
    for (int j = first; j < f.pairs; ++j) {
        middle[j] = PixelAt<Cropped>(source, numbers[2 * j]);
        middle[-j] = PixelAt<Cropped>(source, numbers[2 * j + 1]);
    }
}

// Scratch of one call: the knots of a row and two rows of pixel numbers.
struct Scratch {
    std::unique_ptr<Knot[]> knots;
    std::unique_ptr<int32_t[]> numbers;

    Scratch(const SphereFrame& f, bool withNumbers)
        : knots(new (std::nothrow) Knot[KnotCount(f.pairs, 0)]),
          numbers(withNumbers ? new (std::nothrow) int32_t[4 * static_cast<size_t>(f.pairs)] : nullptr)
    {
    }
    bool Ok(bool withNumbers) const { return knots && (!withNumbers || numbers); }
};

} // namespace

#if VORLINDE_SPHERE_WIDE

bool WideSpansAvailable()
{
    // The static is initialised once, even with several threads calling, so later calls only read
    // the stored answer.
    static const bool available = platform::HasAvx2();
    return available;
}

// Compiled for AVX2 and reached only through WideSpansAvailable().
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// Column numbers wrapped as the scalar rule does: one turn added or taken
// away, whatever is still outside becomes column 0.
inline __m256i Wrap(__m256i c, __m256i w, __m256i wMinus1)
{
    const __m256i zero = _mm256_setzero_si256();
    // Both masks are taken from the column before either correction, so a lane moves by at most
    // one turn. With w 1000, 1005 becomes 5 and -3 becomes 997.
    const __m256i over = _mm256_cmpgt_epi32(c, wMinus1);
    const __m256i under = _mm256_cmpgt_epi32(zero, c);
    c = _mm256_sub_epi32(c, _mm256_and_si256(over, w));
    c = _mm256_add_epi32(c, _mm256_and_si256(under, w));
    // A second test after the turn catches columns more than a turn away: 2500 becomes 1500, is
    // still outside, and ends as 0, as in WrapColumn.
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(zero, c), _mm256_cmpgt_epi32(c, wMinus1));
    return _mm256_andnot_si256(outside, c);
}

struct FrameLanes {
    __m256i w, wMinus1, hMinus1, halfH, pan, linePixels;
    // The plain window (PlainWindow): its columns, the row below it and its top row.
    __m256i columns, belowMinus1, topRow;

    explicit FrameLanes(const SphereFrame& f)
        : w(_mm256_set1_epi32(static_cast<int32_t>(f.width))),
          wMinus1(_mm256_set1_epi32(static_cast<int32_t>(f.width - 1))),
          hMinus1(_mm256_set1_epi32(static_cast<int32_t>(f.height - 1))),
          halfH(_mm256_set1_epi32(static_cast<int32_t>(f.height / 2))),
          pan(_mm256_set1_epi32(static_cast<int32_t>(f.panColumn))),
          linePixels(_mm256_set1_epi32(static_cast<int32_t>(f.sourceStride / 4))),
          columns(_mm256_set1_epi32(static_cast<int32_t>(PlainWindow(f).columns))),
          belowMinus1(_mm256_set1_epi32(static_cast<int32_t>(PlainWindow(f).lowRow - 1))),
          topRow(_mm256_set1_epi32(static_cast<int32_t>(PlainWindow(f).highRow)))
    {
    }
};

// Eight pairs' offsets at a time: 16.16 columns right of the pan column and
// rows above the middle one. Lane i holds pair lanes[i] of each group of eight.
struct Walk {
    __m256i off, lat, offStep, latStep;

    explicit Walk(const Stretch& s, __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))
        : off(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(s.at.off)),
                               _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(s.stepOff))))),
          lat(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(s.at.lat)),
                               _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(s.stepLat))))),
          offStep(_mm256_set1_epi32(static_cast<int32_t>(s.stepOff * 8))),
          latStep(_mm256_set1_epi32(static_cast<int32_t>(s.stepLat * 8)))
    {
    }
    void Next()
    {
        off = _mm256_add_epi32(off, offStep);
        lat = _mm256_add_epi32(lat, latStep);
    }
};

// The low halves of four 64-bit lanes.
inline __m128i Narrow(__m256i lanes)
{
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(lanes, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

// Rows of eight samples, unclamped (Rows) and clamped to the sphere as Locate does.
inline __m256i Rows(const FrameLanes& v, __m256i lat)
{
    return _mm256_add_epi32(_mm256_srai_epi32(lat, 16), v.halfH);
}

inline __m256i ClampedRows(const FrameLanes& v, __m256i lat)
{
    return _mm256_min_epi32(_mm256_max_epi32(Rows(v, lat), _mm256_setzero_si256()), v.hMinus1);
}

inline __m256i Columns(const FrameLanes& v, __m256i off)
{
    return _mm256_add_epi32(v.pan, _mm256_srai_epi32(off, 16));
}

// The pan column with a turn added, in every lane.
inline __m256i TurnedPan(const SphereFrame& f, int64_t turn)
{
    return _mm256_set1_epi32(static_cast<int32_t>(f.panColumn + turn));
}

inline __m256i ColumnsFrom(__m256i pan, __m256i off)
{
    return _mm256_add_epi32(pan, _mm256_srai_epi32(off, 16));
}

// The picture's line (in pixels) of sphere rows inside the window.
inline __m256i LineOf(const FrameLanes& v, __m256i row)
{
    return _mm256_mullo_epi32(_mm256_sub_epi32(v.topRow, row), v.linePixels);
}

// All bits set where a cell lies inside the window.
inline __m256i Inside(const FrameLanes& v, __m256i column, __m256i row)
{
    const __m256i rowOn = _mm256_and_si256(_mm256_cmpgt_epi32(row, v.belowMinus1),
                                           _mm256_cmpgt_epi32(_mm256_add_epi32(v.topRow, _mm256_set1_epi32(1)), row));
    return _mm256_and_si256(rowOn, _mm256_cmpgt_epi32(v.columns, column));
}

inline void Store(int32_t* at, __m256i value)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

// The numbers' walk holds pairs 0, 1, 4, 5, 2, 3, 6, 7 in its lanes: the
// unpacks, which work within each 128-bit half, then give pairs 0 .. 3 and
// 4 .. 7 in order, with no shuffle across the halves.
inline __m256i NumberLanes()
{
    return _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
}

// Stores the numbers of pairs j .. j + 7 (lanes in NumberLanes order), right
// and left of each side by side.
inline void StoreNumbers(int32_t* numbers, int j, __m256i right, __m256i left)
{
    Store(numbers + 2 * j, _mm256_unpacklo_epi32(right, left));
    Store(numbers + 2 * j + 8, _mm256_unpackhi_epi32(right, left));
}

// Pixel numbers of `count` (a multiple of eight) pairs of s. Inside: the
// stretch lies inside the window, so no column wraps, no row clamps and no
// cell is off a crop's picture (kOffPicture).
template <bool InsideWindow, bool Cropped>
[[gnu::always_inline]] inline void NumbersStretch(const FrameLanes& v, const SphereFrame& f, const Stretch& s,
                                                  int count, int32_t* numbers, Turns turns = {})
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i panRight = TurnedPan(f, turns.right), panLeft = TurnedPan(f, turns.left);
    // Held in locals: the numbers' stores might alias the frame's lanes and the stretch.
    const __m256i linePixels = v.linePixels, topAboveMiddle = _mm256_sub_epi32(v.topRow, v.halfH);
    const int first = s.first;
    Walk walk(s, NumberLanes());
    for (int group = 0; group < count; group += 8, walk.Next()) {
        const int j = first + group;
        if constexpr (InsideWindow) {
            const __m256i line =
                _mm256_mullo_epi32(_mm256_sub_epi32(topAboveMiddle, _mm256_srai_epi32(walk.lat, 16)), linePixels);
            StoreNumbers(numbers, j, _mm256_add_epi32(line, ColumnsFrom(panRight, walk.off)),
                         _mm256_add_epi32(line, ColumnsFrom(panLeft, _mm256_sub_epi32(zero, walk.off))));
        } else {
            const __m256i row = ClampedRows(v, walk.lat);
            const __m256i line = LineOf(v, row);
            const __m256i r = Wrap(Columns(v, walk.off), v.w, v.wMinus1);
            const __m256i l = Wrap(Columns(v, _mm256_sub_epi32(zero, walk.off)), v.w, v.wMinus1);
            if constexpr (Cropped) {
                // Off the picture every bit is set: kOffPicture.
                const __m256i rOff = _mm256_cmpeq_epi32(Inside(v, r, row), zero);
                const __m256i lOff = _mm256_cmpeq_epi32(Inside(v, l, row), zero);
                StoreNumbers(numbers, j, _mm256_or_si256(_mm256_add_epi32(line, r), rOff),
                             _mm256_or_si256(_mm256_add_epi32(line, l), lOff));
            } else {
                StoreNumbers(numbers, j, _mm256_add_epi32(line, r), _mm256_add_epi32(line, l));
            }
        }
    }
    // Inlined, nothing else clears the upper halves before the scalar calls
    // that follow, whose SSE code then ran three times slower.
    _mm256_zeroupper();
}

// The blend of the scalar sampler, eight pixels per vector in 16-bit lanes:
// with d = C - A, A + floor(d u / 256) is A + mulhi(2d, 128 u), and the
// rounded vertical step floor(((bottom - top) v + 128) / 256) is
// mulhrs(bottom - top, 128 v). Each weight is 128 u (128 v) in the low word
// of its pixel's lane.
inline __m256i Blend8(__m256i a, __m256i b, __m256i c, __m256i d, __m256i u, __m256i v)
{
    const __m256i zero = _mm256_setzero_si256();
    // Each pixel's weight copied to its four channels' words.
    const __m256i firstTwo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1,
                                              4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i lastTwo = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9,
                                             8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    auto half = [&](__m256i pa, __m256i pb, __m256i pc, __m256i pd, __m256i us, __m256i vs) {
        const __m256i dac = _mm256_sub_epi16(pc, pa), dbd = _mm256_sub_epi16(pd, pb);
        const __m256i top = _mm256_add_epi16(pa, _mm256_mulhi_epi16(_mm256_add_epi16(dac, dac), us));
        const __m256i bottom = _mm256_add_epi16(pb, _mm256_mulhi_epi16(_mm256_add_epi16(dbd, dbd), us));
        return _mm256_add_epi16(top, _mm256_mulhrs_epi16(_mm256_sub_epi16(bottom, top), vs));
    };
    const __m256i lo = half(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(c, zero),
                            _mm256_unpacklo_epi8(d, zero), _mm256_shuffle_epi8(u, firstTwo),
                            _mm256_shuffle_epi8(v, firstTwo));
    const __m256i hi = half(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(c, zero),
                            _mm256_unpackhi_epi8(d, zero), _mm256_shuffle_epi8(u, lastTwo),
                            _mm256_shuffle_epi8(v, lastTwo));
    return _mm256_packus_epi16(lo, hi);
}

// 128 times the top 8 bits of a 16.16 position's fraction.
inline __m256i Weight(__m256i position)
{
    return _mm256_srli_epi32(_mm256_and_si256(position, _mm256_set1_epi32(0xFF00)), 1);
}

// Four pairs of neighbouring pixels, each pair at source + number. The
// numbers are unsigned (they are never negative here), so the 32-bit lanes
// index without being sign-extended first.
inline __m256i Load4Pairs(const uint32_t* source, uint32_t n0, uint32_t n1, uint32_t n2, uint32_t n3)
{
    long long p[4];
    std::memcpy(&p[0], source + n0, 8);
    std::memcpy(&p[1], source + n1, 8);
    std::memcpy(&p[2], source + n2, 8);
    std::memcpy(&p[3], source + n3, 8);
    return _mm256_setr_epi64x(p[0], p[1], p[2], p[3]);
}

// Loads eight unrelated pixels, at[0] into the lowest lane. It serves groups at the seam, where
// the right-hand neighbour is not next in memory.
inline __m256i Load8(const uint32_t* source, const int32_t* at)
{
    return _mm256_setr_epi32(static_cast<int32_t>(source[at[0]]), static_cast<int32_t>(source[at[1]]),
                             static_cast<int32_t>(source[at[2]]), static_cast<int32_t>(source[at[3]]),
                             static_cast<int32_t>(source[at[4]]), static_cast<int32_t>(source[at[5]]),
                             static_cast<int32_t>(source[at[6]]), static_cast<int32_t>(source[at[7]]));
}

// The first (Evens) or second (Odds) pixels of eight neighbour pairs loaded
// as 64-bit lanes in the order 0, 1, 4, 5 and 2, 3, 6, 7: in order 0 .. 7.
inline __m256i Evens(__m256i p0145, __m256i p2367)
{
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(p0145), _mm256_castsi256_ps(p2367), _MM_SHUFFLE(2, 0, 2, 0)));
}

inline __m256i Odds(__m256i p0145, __m256i p2367)
{
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(p0145), _mm256_castsi256_ps(p2367), _MM_SHUFFLE(3, 1, 3, 1)));
}

// The picture's first pixel and the one a line before it: a cell's
// pixel number indexes its row in the first and the row above in the second.
struct Lines {
    const uint32_t* low;
    const uint32_t* high;

    explicit Lines(const SphereFrame& f)
        : low(reinterpret_cast<const uint32_t*>(f.source)), high(low - f.sourceStride / 4)
    {
    }
};

// Bilinear samples of eight cells whose right and upper neighbours lie
// inside the window: each pair of neighbours is one 64-bit load, the upper
// pair one line before the lower one.
inline __attribute__((always_inline)) __m256i BilinearInside(Lines lines, __m256i line, __m256i pan, __m256i off,
                                                              __m256i rowWeight)
{
    alignas(32) uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(line, ColumnsFrom(pan, off)));
    const uint32_t* low = lines.low;
    const uint32_t* high = lines.high;
    const __m256i ac0145 = Load4Pairs(low, at[0], at[1], at[4], at[5]);
    const __m256i ac2367 = Load4Pairs(low, at[2], at[3], at[6], at[7]);
    const __m256i bd0145 = Load4Pairs(high, at[0], at[1], at[4], at[5]);
    const __m256i bd2367 = Load4Pairs(high, at[2], at[3], at[6], at[7]);
    return Blend8(Evens(ac0145, ac2367), Evens(bd0145, bd2367), Odds(ac0145, ac2367), Odds(bd0145, bd2367),
                  Weight(off), rowWeight);
}

// Bilinear samples of any eight cells, as the scalar samplers take them:
// columns wrap at the seam, rows stop at the top, a crop repeats its edge
// column or row and paints cells off its picture black.
inline __m256i BilinearAnywhere(const FrameLanes& v, Lines lines, __m256i row, __m256i above, __m256i off,
                                __m256i rowWeight)
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i column = Wrap(Columns(v, off), v.w, v.wMinus1);
    __m256i next = _mm256_andnot_si256(_mm256_cmpeq_epi32(column, v.wMinus1), _mm256_add_epi32(column, one));
    next = _mm256_blendv_epi8(next, column, _mm256_cmpgt_epi32(next, _mm256_sub_epi32(v.columns, one)));
    const __m256i on = Inside(v, column, row);
    // Cells off the picture read its first pixel and are masked to black.
    const __m256i lineA = _mm256_and_si256(LineOf(v, row), on), lineB = _mm256_and_si256(LineOf(v, above), on);
    const __m256i c = _mm256_and_si256(column, on), n = _mm256_and_si256(next, on);
    alignas(32) int32_t at[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(lineA, c));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 8), _mm256_add_epi32(lineB, c));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 16), _mm256_add_epi32(lineA, n));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 24), _mm256_add_epi32(lineB, n));
    const uint32_t* source = lines.low;
    return _mm256_and_si256(on, Blend8(Load8(source, at), Load8(source, at + 8), Load8(source, at + 16),
                                       Load8(source, at + 24), Weight(off), rowWeight));
}

// Stores the right samples of pairs j .. j + 7 and the left ones mirrored.
inline void StorePairs(uint32_t* middle, int j, __m256i right, __m256i left)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(middle + j), right);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(middle - j - 7),
                        _mm256_permutevar8x32_epi32(left, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)));
}

// Asks for the lines that the pairs kAhead further on in a stretch will
// blend, both sides and both rows, into the first-level cache: each row
// blends two new lines of the picture a side, and without this the loads
// waited on them (asking a row ahead, as the nearest copy does, did not
// help). The walk goes on straight past the stretch's end (close to the next
// one's start) and is clamped to the picture, one line in from its first so
// that the line above is on it too (a picture of one line asks for that line
// twice).
class Lookahead {
public:
    static constexpr int kAhead = 32;

    Lookahead(const SphereFrame& f, const Stretch& s)
        : source(reinterpret_cast<const uint32_t*>(f.source)), linePixels(f.sourceStride / 4), pan(f.panColumn),
          topAboveMiddle(PlainWindow(f).highRow - f.height / 2),
          highest((PlainWindow(f).highRow - PlainWindow(f).lowRow + 1) * linePixels - 1),
          above(std::min(linePixels, highest)), off(s.at.off + kAhead * s.stepOff),
          lat(s.at.lat + kAhead * s.stepLat), stepOff(8 * s.stepOff), stepLat(8 * s.stepLat)
    {
    }

    // For the group of eight pairs after the last one asked for; a black
    // side reads nothing.
    void Next(bool rightSide, bool leftSide)
    {
        const int64_t line = (topAboveMiddle - (lat >> 16)) * linePixels + pan;
        if (rightSide) {
            const uint32_t* right = source + std::clamp(line + (off >> 16), above, highest);
            __builtin_prefetch(right, 0, 3);
            __builtin_prefetch(right - above, 0, 3);
        }
        if (leftSide) {
            const uint32_t* left = source + std::clamp(line + ((-off) >> 16), above, highest);
            __builtin_prefetch(left, 0, 3);
            __builtin_prefetch(left - above, 0, 3);
        }
        off += stepOff;
        lat += stepLat;
    }

private:
    const uint32_t* source;
    int64_t linePixels, pan, topAboveMiddle, highest, above;
    int64_t off, lat, stepOff, stepLat;
};

// The bilinear samples of `count` (a multiple of eight) pairs of s, each
// side the way SidesOf tells.
template <Side Right, Side Left>
[[gnu::always_inline]] inline void BilinearStretch(const FrameLanes& v, const SphereFrame& f, const Stretch& s,
                                                   int count, uint32_t* middle, Turns turns = {})
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i panRight = TurnedPan(f, turns.right), panLeft = TurnedPan(f, turns.left);
    Lookahead ahead(f, s);
    // In locals: the stores of the samples might alias the frame.
    const Lines lines(f);
    Walk walk(s);
    for (int group = 0; group < count; group += 8, walk.Next()) {
        const int j = s.first + group;
        ahead.Next(Right != Side::Black, Left != Side::Black);
        const __m256i rowWeight = Weight(walk.lat);
        auto sample = [&](auto side, __m256i pan, __m256i off) __attribute__((always_inline)) {
            if constexpr (side.value == Side::Inside) {
                return BilinearInside(lines, LineOf(v, Rows(v, walk.lat)), pan, off, rowWeight);
            } else if constexpr (side.value == Side::Anywhere) {
                const __m256i row = ClampedRows(v, walk.lat);
                // The row above, or this one at the window's top.
                __m256i above = _mm256_add_epi32(row, _mm256_set1_epi32(1));
                above = _mm256_blendv_epi8(above, row, _mm256_cmpgt_epi32(above, v.topRow));
                return BilinearAnywhere(v, lines, row, above, off, rowWeight);
            } else {
                return zero;
            }
        };
        StorePairs(middle, j, sample(std::integral_constant<Side, Right>{}, panRight, walk.off),
                   sample(std::integral_constant<Side, Left>{}, panLeft, _mm256_sub_epi32(zero, walk.off)));
    }
}

template <Side Right>
void BilinearStretchTo(const FrameLanes& v, const SphereFrame& f, const Stretch& s, int count, uint32_t* middle,
                       const StretchSides& sides)
{
    switch (sides.left) {
    case Side::Inside: BilinearStretch<Right, Side::Inside>(v, f, s, count, middle, sides.turns); break;
    case Side::Anywhere: BilinearStretch<Right, Side::Anywhere>(v, f, s, count, middle, sides.turns); break;
    case Side::Black: BilinearStretch<Right, Side::Black>(v, f, s, count, middle, sides.turns); break;
    }
}

// A stretch that does not lie inside the window as a whole: each side takes
// its own path, so one across the seam or off a crop's edge does not drag
// the other through the general one. Out of line: the rows' loop keeps its
// registers for the stretches inside.
[[gnu::noinline]] void BilinearStretchOf(const FrameLanes& v, const SphereFrame& f, const Stretch& s, int count, uint32_t* middle)
{
    const StretchSides sides = SidesOf(f, s, count, 1);
    switch (sides.right) {
    case Side::Inside: BilinearStretchTo<Side::Inside>(v, f, s, count, middle, sides); break;
    case Side::Anywhere: BilinearStretchTo<Side::Anywhere>(v, f, s, count, middle, sides); break;
    case Side::Black: BilinearStretchTo<Side::Black>(v, f, s, count, middle, sides); break;
    }
}

[[gnu::always_inline]] inline void BilinearRow(const FrameLanes& lanes, const SphereFrame& f, const Knot* knots, int shift, uint8_t* out)
{
    // A copy of the lanes no store can alias, so they stay in registers over the stretches.
    const FrameLanes v = lanes;
    uint32_t* middle = reinterpret_cast<uint32_t*>(out) + f.halfWidth;
    // The stretches are inlined: clear the upper halves before the scalar
    // calls, as NumbersStretch does.
    if (RowInside(f, knots, shift, 1)) {
        ForEachStretch(f, knots, shift, [&](const Stretch& s) {
            const int whole = s.count & ~7;
            BilinearStretch<Side::Inside, Side::Inside>(v, f, s, whole, middle);
            if (whole < s.count) {
                _mm256_zeroupper();
                BilinearOneByOne(f, Rest(s, whole), out);
            }
        });
        return;
    }
    ForEachStretch(f, knots, shift, [&](const Stretch& s) {
        const int whole = s.count & ~7;
        if (whole > 0) {
            Turns turns;
            if (StretchInside(f, s, whole, 1, &turns))
                BilinearStretch<Side::Inside, Side::Inside>(v, f, s, whole, middle, turns);
            else
                BilinearStretchOf(v, f, s, whole, middle);
        }
        if (whole < s.count) {
            _mm256_zeroupper();
            BilinearOneByOne(f, Rest(s, whole), out);
        }
    });
}

// floor(n 2^28 / d) in four lanes, 0 <= n < d < 2^31. n and d are exact
// doubles and the quotient is rounded once, to nearest: it never drops below
// a multiple of 2^-28 under the true one, so the estimate is the floor or one
// more, which the rest in 64-bit integers tells.
inline __m128i Ratios(__m128i n, __m128i d)
{
    const __m256d quotient = _mm256_div_pd(_mm256_cvtepi32_pd(n), _mm256_cvtepi32_pd(d));
    const __m128i q = _mm256_cvttpd_epi32(_mm256_mul_pd(quotient, _mm256_set1_pd(268435456.0)));
    const __m256i rest = _mm256_sub_epi64(_mm256_slli_epi64(_mm256_cvtepu32_epi64(n), 28),
                                          _mm256_mul_epu32(_mm256_cvtepu32_epi64(q), _mm256_cvtepu32_epi64(d)));
    // -1 where the rest is negative.
    return _mm_add_epi32(q, Narrow(_mm256_cmpgt_epi64(_mm256_setzero_si256(), rest)));
}

// floor(sqrt(x^2 + q^2)) in four lanes, |x| and |q| below 2^29: the double
// root is within one of it, then put right in 64-bit integers.
inline __m128i Roots(__m128i x, int32_t q)
{
    const __m256d xd = _mm256_cvtepi32_pd(x), qd = _mm256_set1_pd(q);
    const __m128i r = _mm256_cvttpd_epi32(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(xd, xd), _mm256_mul_pd(qd, qd))));
    const __m256i x64 = _mm256_cvtepi32_epi64(x);
    const __m256i v = _mm256_add_epi64(_mm256_mul_epi32(x64, x64), _mm256_set1_epi64x(int64_t{q} * q));
    __m256i r64 = _mm256_cvtepu32_epi64(r);
    r64 = _mm256_add_epi64(r64, _mm256_cmpgt_epi64(_mm256_mul_epu32(r64, r64), v));
    const __m256i up = _mm256_add_epi64(r64, _mm256_set1_epi64x(1));
    r64 = _mm256_sub_epi64(r64, _mm256_xor_si256(_mm256_cmpgt_epi64(_mm256_mul_epu32(up, up), v),
                                                 _mm256_set1_epi64x(-1)));
    return Narrow(r64);
}

// detail::OctantAt in four lanes. Entries stay below 2^21 and steps between
// them below 2^10, so the angle (under pi / 2 in 2^-30) and the step times
// the 16-bit fraction fit 32 bits.
inline __m128i Octants(const int32_t* table, __m128i ratio)
{
    const __m128i entry = _mm_srli_epi32(ratio, 16);
    const __m128i low = _mm_i32gather_epi32(table, entry, 4);
    const __m128i high = _mm_i32gather_epi32(table + 1, entry, 4);
    const __m128i fraction = _mm_and_si128(ratio, _mm_set1_epi32(0xFFFF));
    return _mm_add_epi32(_mm_slli_epi32(low, kFineShift),
                         _mm_srai_epi32(_mm_mullo_epi32(_mm_sub_epi32(high, low), fraction), 16 - kFineShift));
}

// (angle >> 4) x k >> 26 in 64-bit lanes, for four angles already shifted
// (below 2^28 in size) and 0 <= k < 2^31. AVX2 has no arithmetic 64-bit
// shift: lifted by 2^62 the product is positive, and the lift shifts exactly.
inline __m256i Scaled(__m128i angle4, int64_t k)
{
    const __m256i product = _mm256_mul_epi32(_mm256_cvtepi32_epi64(angle4), _mm256_set1_epi64x(k));
    const __m256i lifted = _mm256_add_epi64(product, _mm256_set1_epi64x(int64_t{1} << 62));
    return _mm256_sub_epi64(_mm256_srli_epi64(lifted, 26), _mm256_set1_epi64x(int64_t{1} << 36));
}

// FineQuadrant(a, b, octant) >> 4 in four lanes, b's sign the same in all:
// pi in 2^-30 is a multiple of 16, so (pi - octant) >> 4 is pi / 16 plus
// (-octant) >> 4, and the same for octant - pi.
inline __m128i Quadrants4(__m128i a, bool bPositive, __m128i octant)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i up = _mm_srai_epi32(octant, 4), down = _mm_srai_epi32(_mm_sub_epi32(zero, octant), 4);
    if (bPositive)
        return _mm_blendv_epi8(down, up, _mm_cmpgt_epi32(a, zero));
    const __m128i pi = _mm_set1_epi32(static_cast<int32_t>(kFinePi >> 4));
    return _mm_blendv_epi8(_mm_add_epi32(pi, down), _mm_sub_epi32(up, pi), _mm_cmpgt_epi32(zero, a));
}

// FineKnots four knots at a time, for rows whose every X, P and Q lies below
// 2^29 in size and whose Q is not 0, of frames with fewer than 2^31 columns
// and rows per radian x 65536: there each arc tangent's octant is
// FineOctant(|a|, |a| + |b|) and every quotient, root and angle fits 32-bit
// lanes, every offset 64-bit ones.
bool WideKnots(const SphereFrame& f, int32_t p, int32_t q, int shift, Knot* knots, int count)
{
    constexpr int64_t kLimit = int64_t{1} << 29;
    constexpr int64_t kScaleLimit = int64_t{1} << 31;
    const int padded = (count + 3) & ~3;
    auto xAt = [&](int m) { return ((static_cast<int64_t>(m) << shift) * f.stepX24) >> 8; };
    const int64_t xLast = xAt(padded - 1);
    if (q == 0 || std::llabs(q) >= kLimit || std::llabs(p) >= kLimit || xLast >= kLimit || xLast <= -kLimit ||
        f.kxFine < 0 || f.kxFine >= kScaleLimit || f.kyFine < 0 || f.kyFine >= kScaleLimit)
        return false;
    const __m128i qa = _mm_set1_epi32(std::abs(q)), pa = _mm_set1_epi32(std::abs(p));
    // In blocks, one step at a time over the block: each step's chain is
    // short, so the processor overlaps many groups of four.
    constexpr int kBlock = 64;
    alignas(16) int32_t xs[kBlock], lambdas[kBlock], roots[kBlock], mus[kBlock];
    alignas(32) int64_t offs[kBlock], lats[kBlock];
    const __m128i ps = _mm_set1_epi32(p);
    auto at = [](int32_t* a, int i) { return reinterpret_cast<__m128i*>(a + i); };
    for (int first = 0; first < count; first += kBlock) {
        const int n = std::min(kBlock, padded - first);
        for (int i = 0; i < n; ++i)
            xs[i] = static_cast<int32_t>(xAt(first + i));
        for (int i = 0; i < n; i += 4) {
            const __m128i xa = _mm_abs_epi32(_mm_load_si128(at(xs, i)));
            _mm_store_si128(at(lambdas, i), Ratios(xa, _mm_add_epi32(xa, qa)));
        }
        for (int i = 0; i < n; i += 4)
            _mm_store_si128(at(roots, i), _mm_add_epi32(pa, Roots(_mm_load_si128(at(xs, i)), q)));
        for (int i = 0; i < n; i += 4)
            _mm_store_si128(at(mus, i), Ratios(pa, _mm_load_si128(at(roots, i))));
        for (int i = 0; i < n; i += 4) {
            const __m128i lambda4 = Quadrants4(_mm_load_si128(at(xs, i)), q > 0,
                                               Octants(f.atan, _mm_load_si128(at(lambdas, i))));
            // The root is at least |Q|, so above 0.
            const __m128i mu4 = Quadrants4(ps, true, Octants(f.atan, _mm_load_si128(at(mus, i))));
            _mm256_store_si256(reinterpret_cast<__m256i*>(offs + i), Scaled(lambda4, f.kxFine));
            _mm256_store_si256(reinterpret_cast<__m256i*>(lats + i), Scaled(mu4, f.kyFine));
        }
        for (int i = 0; i < n && first + i < count; ++i)
            knots[first + i] = {offs[i], lats[i]};
    }
    return true;
}

// Four pixels into one vector, of numbers each the right (shift 0) or left
// (32) half of a pair's 64-bit load.
inline __m128i Pixels4(const uint32_t* source, uint64_t a, uint64_t b, uint64_t c, uint64_t d, int shift)
{
    auto pixel = [&](uint64_t both) { return static_cast<int>(source[static_cast<int32_t>(both >> shift)]); };
    __m128i p = _mm_cvtsi32_si128(pixel(a));
    p = _mm_insert_epi32(p, pixel(b), 1);
    p = _mm_insert_epi32(p, pixel(c), 2);
    return _mm_insert_epi32(p, pixel(d), 3);
}

// The copy of a row from its pixel numbers. Each row reads source lines no
// row before it touched, so the lines of the next row's numbers are asked
// for into the second-level cache while this one is copied; a line holds
// sixteen pixels, so every fourth pair is enough. The loop is bound by its
// loads and stores: one load brings a pair's two numbers (the right one
// first in memory), the pixels load straight into vector lanes and each
// side's four go out in one store.
template <bool Cropped>
void CopyRow(const SphereFrame& f, const int32_t* numbers, const int32_t* nextNumbers, uint8_t* out)
{
    const uint32_t* source = reinterpret_cast<const uint32_t*>(f.source);
    const int pairs = f.pairs;
    uint32_t* middle = reinterpret_cast<uint32_t*>(out) + f.halfWidth;
    // A crop's numbers off the picture prefetch its first pixel: harmless.
    auto at = [&](int32_t number) { return Cropped ? source + (number & ~(number >> 31)) : source + number; };
    auto load = [&](int j) {
        uint64_t both;
        std::memcpy(&both, numbers + 2 * j, 8);
        return both;
    };
    // Pairs j .. j + 3; pair 0's left pixel, stored last, is the one kept in the middle column.
    auto copyFour = [&](int j) {
        if constexpr (Cropped) {
            // A crop's masks cost more here than the vector lanes save.
            for (int i = j; i < j + 4; ++i) {
                const uint64_t both = load(i);
                middle[i] = PixelAt<true>(source, static_cast<int32_t>(both));
                middle[-i] = PixelAt<true>(source, static_cast<int32_t>(both >> 32));
            }
        } else {
            const uint64_t n0 = load(j), n1 = load(j + 1), n2 = load(j + 2), n3 = load(j + 3);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(middle + j), Pixels4(source, n0, n1, n2, n3, 0));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(middle - j - 3), Pixels4(source, n3, n2, n1, n0, 32));
        }
    };
    int j = 0;
    if (nextNumbers != nullptr) {
        for (; j + 4 <= pairs; j += 4) {
            uint64_t next;
            std::memcpy(&next, nextNumbers + 2 * j, 8);
            __builtin_prefetch(at(static_cast<int32_t>(next)), 0, 2);
            __builtin_prefetch(at(static_cast<int32_t>(next >> 32)), 0, 2);
            copyFour(j);
        }
    }
    for (; j + 4 <= pairs; j += 4)
        copyFour(j);
    CopyOneByOne<Cropped>(f, numbers, j, out);
}

void RowNumbers(const FrameLanes& lanes, const SphereFrame& f, const Knot* knots, int shift, int32_t* numbers)
{
    // A copy of the lanes no store can alias, so they stay in registers over the stretches.
    const FrameLanes v = lanes;
    if (RowInside(f, knots, shift, 0)) {
        ForEachStretch(f, knots, shift, [&](const Stretch& s) {
            const int whole = s.count & ~7;
            NumbersStretch<true, false>(v, f, s, whole, numbers);
            if (whole < s.count)
                NumbersOneByOne(f, Rest(s, whole), numbers);
        });
        return;
    }
    ForEachStretch(f, knots, shift, [&](const Stretch& s) {
        const int whole = s.count & ~7;
        if (whole > 0) {
            Turns turns;
            if (StretchInside(f, s, whole, 0, &turns))
                NumbersStretch<true, false>(v, f, s, whole, numbers, turns);
            else if (f.cropped)
                NumbersStretch<false, true>(v, f, s, whole, numbers);
            else
                NumbersStretch<false, false>(v, f, s, whole, numbers);
        }
        if (whole < s.count)
            NumbersOneByOne(f, Rest(s, whole), numbers);
    });
}

} // namespace

int WideRowKnots(const SphereFrame& f, int k, Knot* knots)
{
    const int shift = RowKnotShift(f, f.rowQ[k]);
    if (!WideSpansAvailable() || !WideKnots(f, f.rowP[k], f.rowQ[k], shift, knots, KnotCount(f.pairs, shift)))
        return RowKnots(f, k, knots);
    return shift;
}

void DrawWideRows(const SphereFrame& f, int begin, int end)
{
    const bool nearest = !f.bilinear;
    Scratch scratch(f, nearest);
    if (!scratch.Ok(nearest) || begin >= end)
        return;
    const FrameLanes v(f);
    Knot* knots = scratch.knots.get();
    auto out = [&](int k) { return f.buffer + static_cast<ptrdiff_t>(k) * f.stride; };
    if (!nearest) {
        for (int k = begin; k < end; ++k) {
            BilinearRow(v, f, knots, WideRowKnots(f, k, knots), out(k));
            FillEdgeColumns(out(k), f.outWidth, 4);
        }
        return;
    }
    int32_t* numbers = scratch.numbers.get();
    int32_t* nextNumbers = numbers + 2 * static_cast<ptrdiff_t>(f.pairs);
    RowNumbers(v, f, knots, WideRowKnots(f, begin, knots), numbers);
    for (int k = begin; k < end; ++k) {
        const bool last = k + 1 == end;
        if (!last)
            RowNumbers(v, f, knots, WideRowKnots(f, k + 1, knots), nextNumbers);
        if (f.cropped)
            CopyRow<true>(f, numbers, last ? nullptr : nextNumbers, out(k));
        else
            CopyRow<false>(f, numbers, last ? nullptr : nextNumbers, out(k));
        FillEdgeColumns(out(k), f.outWidth, 4);
        std::swap(numbers, nextNumbers);
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

bool WideSpansAvailable() { return false; }

int WideRowKnots(const SphereFrame& f, int k, Knot* knots) { return RowKnots(f, k, knots); }

void DrawWideRows(const SphereFrame& f, int begin, int end)
{
    Scratch scratch(f, !f.bilinear);
    if (!scratch.Ok(!f.bilinear))
        return;
    for (int k = begin; k < end; ++k) {
        uint8_t* out = f.buffer + static_cast<ptrdiff_t>(k) * f.stride;
        const int shift = RowKnots(f, k, scratch.knots.get());
        if (f.bilinear) {
            ForEachStretch(f, scratch.knots.get(), shift, [&](const Stretch& s) { BilinearOneByOne(f, s, out); });
        } else {
            int32_t* numbers = scratch.numbers.get();
            ForEachStretch(f, scratch.knots.get(), shift,
                           [&](const Stretch& s) { NumbersOneByOne(f, s, numbers); });
            CopyOneByOne<true>(f, numbers, 0, out);
        }
        FillEdgeColumns(out, f.outWidth, 4);
    }
}

#endif

} // namespace vorlinde::sphere
