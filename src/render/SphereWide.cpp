/*
 * Draws one fine row of the sphere from its knots, eight sample pairs at a time with AVX2 where
 * the build allows it and pair by pair elsewhere. Nearest sampling takes two passes: the stretches
 * fill a table of source pixel numbers, then one copy sweep turns the numbers into pixels.
 * Bilinear sampling skips the table and writes blended pixels straight to the row. Pairs left over
 * from groups of eight go through the scalar helpers, so both kinds of arithmetic must agree or a
 * row would show breaks. DrawWideRow makes no processor check itself; callers ask
 * WideSpansAvailable() first.
 */
#include "render/SphereWide.h"

#include <cstddef>
#include <cstring>

#include "platform/CpuFeatures.h"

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

// Pixel numbers of a stretch's pairs, one at a time.
void NumbersOneByOne(const SphereFrame& f, const Stretch& s, int32_t* right, int32_t* left)
{
    // The pan is a whole column, so its low 16 bits are zero here and the fraction of a sample
    // comes from the offset alone.
    const int64_t pan = f.panColumn * 65536;
    const int64_t middle = (f.height / 2) * 65536;
    for (int t = 0; t < s.count; ++t) {
        const int64_t off = s.at.off + t * s.stepOff;
        const int64_t row = middle + s.at.lat + t * s.stepLat;
        right[s.first + t] = PixelNumber(f, pan + off, row);
        // The left sample is rounded down from its own position, not mirrored from the right one.
        // With pan 10 and an offset of 1.5 columns, the right sample is column 11 (from 11.5) and
        // the left one column 8 (from 8.5).
        left[s.first + t] = PixelNumber(f, pan - off, row);
    }
}

// The bilinear samples of a stretch's pairs, one at a time.
void BilinearOneByOne(const SphereFrame& f, const Stretch& s, uint8_t* out)
{
    const int64_t pan = f.panColumn * 65536;
    const int64_t middle = (f.height / 2) * 65536;
    for (int t = 0; t < s.count; ++t) {
        const int64_t off = s.at.off + t * s.stepOff;
        const int64_t row = middle + s.at.lat + t * s.stepLat;
        const int j = s.first + t;
        SampleBilinear32(f, Locate(f, pan + off, row), out + static_cast<ptrdiff_t>(f.halfWidth + j) * 4);
        // Pair 0 writes the centre pixel twice, and this later write stays. The vector path stores
        // right before left too, so both settle the centre alike.
        SampleBilinear32(f, Locate(f, pan - off, row), out + static_cast<ptrdiff_t>(f.halfWidth - j) * 4);
    }
}

// Each output row reads source lines no row before it touched: the lines
// this many pairs on are requested while these are copied. A line holds
// sixteen pixels, so every fourth sample is enough.
constexpr int kPrefetchPairs = 96;

// A cropped frame's copy: black for the numbers off the picture.
void CopyCroppedPixels(const SphereFrame& f, const int32_t* right, const int32_t* left, uint8_t* out)
{
    const uint32_t* source = reinterpret_cast<const uint32_t*>(f.source);
    uint32_t* toRight = reinterpret_cast<uint32_t*>(out) + f.halfWidth;
    for (int j = 0; j < f.pairs; ++j) {
        // The test has to come before the load: kOffPicture is -1 and would read the pixel in
        // front of the picture. Black here means all four bytes zero.
        toRight[j] = right[j] == kOffPicture ? 0u : source[right[j]];
        toRight[-j] = left[j] == kOffPicture ? 0u : source[left[j]];
    }
}

void CopyPixels(const SphereFrame& f, const int32_t* right, const int32_t* left, uint8_t* out)
{
    // The loops below index the source without a test, so numbers that may be kOffPicture must not
    // reach them.
    if (f.cropped) {
        CopyCroppedPixels(f, right, left, out);
        return;
    }
    const uint32_t* source = reinterpret_cast<const uint32_t*>(f.source);
    uint32_t* toRight = reinterpret_cast<uint32_t*>(out) + f.halfWidth;
    uint32_t* toLeft = toRight;
    const int pairs = f.pairs;
    int j = 0;
    // The bound keeps the look-ahead index inside the table. With 100 pairs the loop runs once,
    // for pairs 0 to 3, and the tail copies the other 96; with fewer than 100 pairs the tail
    // copies everything.
    for (; j + kPrefetchPairs + 4 <= pairs; j += 4) {
        __builtin_prefetch(source + right[j + kPrefetchPairs]);
        __builtin_prefetch(source + left[j + kPrefetchPairs]);
        for (int i = 0; i < 4; ++i) {
            toRight[j + i] = source[right[j + i]];
            toLeft[-(j + i)] = source[left[j + i]];
        }
    }
    for (; j < pairs; ++j) {
        toRight[j] = source[right[j]];
        toLeft[-j] = source[left[j]];
    }
}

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

// The frame's values spread over eight 32-bit lanes, built once per row and shared by its
// stretches. They are narrowed from 64 bits without a check, so the frame must satisfy
// FineFrameFitsWide. halfH is halved as an integer, as the scalar helpers do, so odd heights get
// the same middle row.
struct FrameLanes {
    __m256i w, wMinus1, hMinus1, halfH, pan, linePixels;
    // A cropped frame's window: picture columns, the sphere rows below it and its top row.
    __m256i pictureWidth, belowMinus1, topRow;

    explicit FrameLanes(const SphereFrame& f)
        : w(_mm256_set1_epi32(static_cast<int32_t>(f.width))),
          wMinus1(_mm256_set1_epi32(static_cast<int32_t>(f.width - 1))),
          hMinus1(_mm256_set1_epi32(static_cast<int32_t>(f.height - 1))),
          halfH(_mm256_set1_epi32(static_cast<int32_t>(f.height / 2))),
          pan(_mm256_set1_epi32(static_cast<int32_t>(f.panColumn))),
          linePixels(_mm256_set1_epi32(static_cast<int32_t>(f.sourceStride / 4))),
          pictureWidth(_mm256_set1_epi32(static_cast<int32_t>(f.pictureWidth))),
          belowMinus1(_mm256_set1_epi32(static_cast<int32_t>(f.rowsBelow - 1))),
          topRow(_mm256_set1_epi32(static_cast<int32_t>(f.rowsBelow + f.pictureHeight - 1)))
    {
    }
};

// Declared ahead because DrawWideRow calls it before its body appears; the unnamed namespaces of
// one source file are one and the same.
void DrawWideBilinearRow(const FrameLanes& v, const SphereFrame& f, const Knot* knots, int shift, uint8_t* out);

// Pixel numbers of a stretch of whole groups of eight pairs; a cropped
// frame's cells off the picture get kOffPicture.
template <bool Cropped>
void NumbersEightByEight(const FrameLanes& v, const Knot& at, int32_t stepOff, int32_t stepLat, int first, int count,
                         int32_t* right, int32_t* left)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i offSteps = _mm256_set1_epi32(stepOff);
    const __m256i latSteps = _mm256_set1_epi32(stepLat);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i off0 = _mm256_set1_epi32(static_cast<int32_t>(at.off));
    const __m256i lat0 = _mm256_set1_epi32(static_cast<int32_t>(at.lat));
    // Full vectors are stored, so count must be a multiple of eight or entries beyond the stretch
    // would be overwritten. A count of 0 stores nothing.
    for (int group = 0; group < count; group += 8) {
        // Lanes hold the pair numbers within the stretch, so each position is knot plus t times
        // step, as in NumbersOneByOne, and no rounding builds up from group to group.
        const __m256i t = _mm256_add_epi32(_mm256_set1_epi32(group), lanes);
        const __m256i off = _mm256_add_epi32(off0, _mm256_mullo_epi32(t, offSteps));
        const __m256i lat = _mm256_add_epi32(lat0, _mm256_mullo_epi32(t, latSteps));
        // The shift is arithmetic and rounds down, also below the middle: an offset of -1 gives
        // row halfH - 1. Adding the middle after the shift equals the scalar order, because the
        // middle has no fraction.
        __m256i up = _mm256_add_epi32(_mm256_srai_epi32(lat, 16), v.halfH);
        up = _mm256_min_epi32(_mm256_max_epi32(up, zero), v.hMinus1);
        const __m256i r = Wrap(_mm256_add_epi32(v.pan, _mm256_srai_epi32(off, 16)), v.w, v.wMinus1);
        // The offset is negated before the shift. An offset of 1.5 gives -2 this way, as the
        // scalar walk does; negating the shifted value would give -1 and move the left half by a
        // column.
        const __m256i l =
            Wrap(_mm256_add_epi32(v.pan, _mm256_srai_epi32(_mm256_sub_epi32(zero, off), 16)), v.w, v.wMinus1);
        if constexpr (Cropped) {
            const __m256i one = _mm256_set1_epi32(1);
            const __m256i ones = _mm256_set1_epi32(-1);
            // Rows outside the window give line numbers outside the picture here; the masks below
            // replace them before anything is stored.
            const __m256i line = _mm256_mullo_epi32(_mm256_sub_epi32(v.topRow, up), v.linePixels);
            // AVX2 compares signed lanes for greater or equal values only, so both ends are
            // phrased as "greater than". With rowsBelow 100 and pictureHeight 200, rows 100 to 299
            // pass: above 99 and below 300.
            const __m256i rowOn = _mm256_and_si256(_mm256_cmpgt_epi32(up, v.belowMinus1),
                                                   _mm256_cmpgt_epi32(_mm256_add_epi32(v.topRow, one), up));
            // Wrap has already made the column non-negative, so only its upper limit needs a test.
            const __m256i rOn = _mm256_and_si256(rowOn, _mm256_cmpgt_epi32(v.pictureWidth, r));
            const __m256i lOn = _mm256_and_si256(rowOn, _mm256_cmpgt_epi32(v.pictureWidth, l));
            // Off the picture every bit is set: kOffPicture.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(right + first + group),
                                _mm256_or_si256(_mm256_and_si256(rOn, _mm256_add_epi32(line, r)), _mm256_xor_si256(rOn, ones)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + first + group),
                                _mm256_or_si256(_mm256_and_si256(lOn, _mm256_add_epi32(line, l)), _mm256_xor_si256(lOn, ones)));
        } else {
            const __m256i line = _mm256_mullo_epi32(_mm256_sub_epi32(v.hMinus1, up), v.linePixels);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(right + first + group), _mm256_add_epi32(line, r));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + first + group), _mm256_add_epi32(line, l));
        }
    }
}

// Blends eight pixels per vector, 16-bit lanes per channel, as the scalar
// bilinear sampler does; every intermediate fits 16 bits unsigned.
inline __m256i Blend8(__m256i a, __m256i b, __m256i c, __m256i d, __m256i u, __m256i v)
{
    const __m256i zero = _mm256_setzero_si256();
    // Weights run from 0 to 255, so the opposite weight is 1 to 256 and the two sum to 256. The
    // largest sum is 255 x 256 + 128 = 65408, which needs the unsigned 16-bit range, hence the
    // logical shifts.
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i round = _mm256_set1_epi16(128);
    // Each pixel's weight in the low word of its lane, copied to its four channels.
    const __m256i uw = _mm256_or_si256(u, _mm256_slli_epi32(u, 16));
    const __m256i vw = _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
    auto half = [&](__m256i pa, __m256i pb, __m256i pc, __m256i pd, __m256i us, __m256i vs) {
        const __m256i nu = _mm256_sub_epi16(full, us), nv = _mm256_sub_epi16(full, vs);
        // Blends along the columns and cuts off the remainder: 100 and 200 with weight 64 give
        // (100 x 192 + 200 x 64) >> 8 = 125. Only the blend between rows below adds the rounding
        // term.
        const __m256i top = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(pa, nu), _mm256_mullo_epi16(pc, us)), 8);
        const __m256i bottom =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(pb, nu), _mm256_mullo_epi16(pd, us)), 8);
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(top, nv), _mm256_mullo_epi16(bottom, vs)), round), 8);
    };
    // Unpacking works inside each 128-bit half, so this part holds pixels 0, 1, 4 and 5 and the
    // next one 2, 3, 6 and 7. The weights are unpacked the same way to stay beside their pixels.
    const __m256i lo = half(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(c, zero),
                            _mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi32(uw, uw),
                            _mm256_unpacklo_epi32(vw, vw));
    const __m256i hi = half(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(c, zero),
                            _mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi32(uw, uw),
                            _mm256_unpackhi_epi32(vw, vw));
    // Packing also works per 128-bit half and so restores the pixel order. No channel exceeds 255,
    // so its saturation changes nothing.
    return _mm256_packus_epi16(lo, hi);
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

// Four pairs of neighbouring pixels, each pair at source + at[i].
inline __m256i Load4Pairs(const uint32_t* source, const int32_t* at)
{
    // A pair may start at any pixel, so it is copied with memcpy, which needs no eight-byte
    // alignment. The eight bytes cover the pixel at at[i] and the one after it, which must belong
    // to the same line.
    long long v[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        std::memcpy(&v[i], source + at[i], 8);
    return _mm256_setr_epi64x(v[0], v[1], v[2], v[3]);
}

// The first (Evens) or second (Odds) pixels of eight pairs, in order.
inline __m256i Evens(__m256i p03, __m256i p47)
{
    // The shuffle works per 128-bit half and yields pixels 0 1 4 5 | 2 3 6 7; the permute swaps
    // the middle quarters to give 0 to 7. The float casts only relabel the bits.
    const __m256 e = _mm256_shuffle_ps(_mm256_castsi256_ps(p03), _mm256_castsi256_ps(p47), _MM_SHUFFLE(2, 0, 2, 0));
    return _mm256_permute4x64_epi64(_mm256_castps_si256(e), _MM_SHUFFLE(3, 1, 2, 0));
}

inline __m256i Odds(__m256i p03, __m256i p47)
{
    const __m256 o = _mm256_shuffle_ps(_mm256_castsi256_ps(p03), _mm256_castsi256_ps(p47), _MM_SHUFFLE(3, 1, 3, 1));
    return _mm256_permute4x64_epi64(_mm256_castps_si256(o), _MM_SHUFFLE(3, 1, 2, 0));
}

// The four neighbours' pixel numbers and the weights of eight samples at
// 16.16 offsets `off` (columns from the pan column) and `lat` (rows above
// the middle), then their blend.
inline __m256i BilinearEight(const FrameLanes& v, const uint32_t* source, __m256i off, __m256i lat)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i low8 = _mm256_set1_epi32(0xFF);
    __m256i up = _mm256_add_epi32(_mm256_srai_epi32(lat, 16), v.halfH);
    up = _mm256_min_epi32(_mm256_max_epi32(up, zero), v.hMinus1);
    // The top row has no row above it, so it is blended with itself.
    const __m256i above = _mm256_min_epi32(_mm256_add_epi32(up, one), v.hMinus1);
    const __m256i lineA = _mm256_mullo_epi32(_mm256_sub_epi32(v.hMinus1, up), v.linePixels);
    const __m256i lineB = _mm256_mullo_epi32(_mm256_sub_epi32(v.hMinus1, above), v.linePixels);
    const __m256i column = Wrap(_mm256_add_epi32(v.pan, _mm256_srai_epi32(off, 16)), v.w, v.wMinus1);
    // The last column's right-hand neighbour is column 0, since the picture closes on itself: with
    // w 1000, column 999 gets 0.
    const __m256i next = _mm256_andnot_si256(_mm256_cmpeq_epi32(column, v.wMinus1), _mm256_add_epi32(column, one));
    // Keeps the upper eight bits of the fraction. An offset of -1.5 gives column -2 and weight
    // 128, that is -2 + 0.5, so negative offsets need no special case.
    const __m256i u = _mm256_and_si256(_mm256_srai_epi32(off, 8), low8);
    const __m256i w = _mm256_and_si256(_mm256_srai_epi32(lat, 8), low8);
    // Four blocks of eight pixel numbers: sample, row above, then the right-hand neighbours of
    // both. The last two are filled only for groups at the seam. The aligned stores require the
    // alignas.
    alignas(32) int32_t at[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(lineA, column));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 8), _mm256_add_epi32(lineB, column));
    const __m256i seam = _mm256_cmpeq_epi32(column, v.wMinus1);
    if (_mm256_testz_si256(seam, seam)) {
        // No sample at the seam: C and D follow A and B in memory, one
        // 64-bit load per pair of neighbours.
        const __m256i ac03 = Load4Pairs(source, at), ac47 = Load4Pairs(source, at + 4);
        const __m256i bd03 = Load4Pairs(source, at + 8), bd47 = Load4Pairs(source, at + 12);
        return Blend8(Evens(ac03, ac47), Evens(bd03, bd47), Odds(ac03, ac47), Odds(bd03, bd47), u, w);
    }
    // One sample in the last column sends the whole group this way, because its neighbour lies at
    // the start of the line.
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 16), _mm256_add_epi32(lineA, next));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 24), _mm256_add_epi32(lineB, next));
    return Blend8(Load8(source, at), Load8(source, at + 8), Load8(source, at + 16), Load8(source, at + 24), u, w);
}

// One stretch of whole groups of eight pairs, bilinear, straight to the row.
void BilinearStretch(const FrameLanes& v, const SphereFrame& f, const Knot& at, int32_t stepOff, int32_t stepLat,
                     int first, int count, uint32_t* row)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Pair numbers grow leftward in the left half, so lane 0, the one nearest the centre, must
    // land at the highest address.
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const uint32_t* source = reinterpret_cast<const uint32_t*>(f.source);
    for (int group = 0; group < count; group += 8) {
        const __m256i t = _mm256_add_epi32(_mm256_set1_epi32(group), lanes);
        const __m256i off =
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(at.off)), _mm256_mullo_epi32(t, _mm256_set1_epi32(stepOff)));
        const __m256i lat =
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(at.lat)), _mm256_mullo_epi32(t, _mm256_set1_epi32(stepLat)));
        const int j = first + group;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + f.halfWidth + j), BilinearEight(v, source, off, lat));
        const __m256i left = BilinearEight(v, source, _mm256_sub_epi32(zero, off), lat);
        // With halfWidth 400 and j 8 the right half stores pixels 408 to 415 and this stores 385
        // to 392, pair 8 being at 392.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + f.halfWidth - j - 7),
                            _mm256_permutevar8x32_epi32(left, reverse));
    }
}

} // namespace

void DrawWideRow(const SphereFrame& f, const Knot* knots, int shift, int32_t* numbers, uint8_t* out)
{
    const FrameLanes v(f);
    if (f.bilinear) {
        DrawWideBilinearRow(v, f, knots, shift, out);
        return;
    }
    int32_t* right = numbers;
    int32_t* left = numbers + f.pairs;
    // A stretch reads the knot at its end as well, so the row needs one more knot than it has
    // stretches: 100 pairs at shift 5 make four stretches, the last of 4 pairs, and need five
    // knots.
    ForEachStretch(f, knots, shift, [&](const Stretch& s) {
        // Rounds down to a multiple of eight: 21 pairs give 16 in vectors and 5 one at a time.
        // Knots closer than eight pairs leave everything to the scalar helper.
        const int whole = s.count & ~7;
        if (f.cropped)
            NumbersEightByEight<true>(v, s.at, static_cast<int32_t>(s.stepOff), static_cast<int32_t>(s.stepLat),
                                      s.first, whole, right, left);
        else
            NumbersEightByEight<false>(v, s.at, static_cast<int32_t>(s.stepOff), static_cast<int32_t>(s.stepLat),
                                       s.first, whole, right, left);
        NumbersOneByOne(f, Rest(s, whole), right, left);
    });
    // The copy waits until the whole table is filled, because its prefetching looks up numbers of
    // pairs well ahead, across stretch borders.
    CopyPixels(f, right, left, out);
}

namespace {

void DrawWideBilinearRow(const FrameLanes& v, const SphereFrame& f, const Knot* knots, int shift, uint8_t* out)
{
    uint32_t* row = reinterpret_cast<uint32_t*>(out);
    ForEachStretch(f, knots, shift, [&](const Stretch& s) {
        const int whole = s.count & ~7;
        BilinearStretch(v, f, s.at, static_cast<int32_t>(s.stepOff), static_cast<int32_t>(s.stepLat), s.first, whole,
                        row);
        // Rest moves the first pair on along with the offsets, so these pixels continue directly
        // after the vector groups on both sides of the centre.
        BilinearOneByOne(f, Rest(s, whole), out);
    });
}

} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

bool WideSpansAvailable() { return false; }

// The same contract without vectors: whole stretches go to the scalar helpers, and the table keeps
// its layout, right half first and left half from entry f.pairs on.
void DrawWideRow(const SphereFrame& f, const Knot* knots, int shift, int32_t* numbers, uint8_t* out)
{
    if (f.bilinear) {
        ForEachStretch(f, knots, shift, [&](const Stretch& s) { BilinearOneByOne(f, s, out); });
        return;
    }
    ForEachStretch(f, knots, shift, [&](const Stretch& s) { NumbersOneByOne(f, s, numbers, numbers + f.pairs); });
    CopyPixels(f, numbers, numbers + f.pairs, out);
}

#endif

} // namespace vorlinde::sphere
