#include "render/SphereWide.h"

#include <cstddef>

#include "platform/CpuFeatures.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORLINDE_SPHERE_WIDE 1
#include <immintrin.h>
#endif

namespace vorlinde::sphere {

namespace {

// The pixel number of one sample, as the vector lanes compute it.
inline int32_t PixelNumber(const SphereFrame& f, int64_t columnPosition, int64_t rowPosition)
{
    const Cell c = Locate(f, columnPosition, rowPosition);
    return static_cast<int32_t>((f.height - 1 - c.row) * (f.sourceStride / 4) + c.column);
}

// Pixel numbers of the pairs first .. first + count - 1 of one stretch, one
// at a time.
void NumbersOneByOne(const SphereFrame& f, const Knot& at, int64_t stepOff, int64_t stepLat, int first, int count,
                     int32_t* right, int32_t* left)
{
    const int64_t pan = f.panColumn * 65536;
    const int64_t middle = (f.height / 2) * 65536;
    for (int t = 0; t < count; ++t) {
        const int64_t off = at.off + t * stepOff;
        const int64_t row = middle + at.lat + t * stepLat;
        right[first + t] = PixelNumber(f, pan + off, row);
        left[first + t] = PixelNumber(f, pan - off, row);
    }
}

// Each output row reads source lines no row before it touched: the lines
// this many pairs on are requested while these are copied. A line holds
// sixteen pixels, so every fourth sample is enough.
constexpr int kPrefetchPairs = 96;

void CopyPixels(const SphereFrame& f, const int32_t* right, const int32_t* left, uint8_t* out)
{
    const uint32_t* source = reinterpret_cast<const uint32_t*>(f.source);
    uint32_t* toRight = reinterpret_cast<uint32_t*>(out) + f.halfWidth;
    uint32_t* toLeft = toRight;
    const int pairs = f.pairs;
    int j = 0;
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
    const __m256i over = _mm256_cmpgt_epi32(c, wMinus1);
    const __m256i under = _mm256_cmpgt_epi32(zero, c);
    c = _mm256_sub_epi32(c, _mm256_and_si256(over, w));
    c = _mm256_add_epi32(c, _mm256_and_si256(under, w));
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(zero, c), _mm256_cmpgt_epi32(c, wMinus1));
    return _mm256_andnot_si256(outside, c);
}

struct FrameLanes {
    __m256i w, wMinus1, hMinus1, halfH, pan, linePixels;

    explicit FrameLanes(const SphereFrame& f)
        : w(_mm256_set1_epi32(static_cast<int32_t>(f.width))),
          wMinus1(_mm256_set1_epi32(static_cast<int32_t>(f.width - 1))),
          hMinus1(_mm256_set1_epi32(static_cast<int32_t>(f.height - 1))),
          halfH(_mm256_set1_epi32(static_cast<int32_t>(f.height / 2))),
          pan(_mm256_set1_epi32(static_cast<int32_t>(f.panColumn))),
          linePixels(_mm256_set1_epi32(static_cast<int32_t>(f.sourceStride / 4)))
    {
    }
};

// Pixel numbers of a stretch of whole groups of eight pairs.
void NumbersEightByEight(const FrameLanes& v, const Knot& at, int32_t stepOff, int32_t stepLat, int first, int count,
                         int32_t* right, int32_t* left)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i offSteps = _mm256_set1_epi32(stepOff);
    const __m256i latSteps = _mm256_set1_epi32(stepLat);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i off0 = _mm256_set1_epi32(static_cast<int32_t>(at.off));
    const __m256i lat0 = _mm256_set1_epi32(static_cast<int32_t>(at.lat));
    for (int group = 0; group < count; group += 8) {
        const __m256i t = _mm256_add_epi32(_mm256_set1_epi32(group), lanes);
        const __m256i off = _mm256_add_epi32(off0, _mm256_mullo_epi32(t, offSteps));
        const __m256i lat = _mm256_add_epi32(lat0, _mm256_mullo_epi32(t, latSteps));
        __m256i up = _mm256_add_epi32(_mm256_srai_epi32(lat, 16), v.halfH);
        up = _mm256_min_epi32(_mm256_max_epi32(up, zero), v.hMinus1);
        const __m256i line = _mm256_mullo_epi32(_mm256_sub_epi32(v.hMinus1, up), v.linePixels);
        const __m256i r = Wrap(_mm256_add_epi32(v.pan, _mm256_srai_epi32(off, 16)), v.w, v.wMinus1);
        const __m256i l =
            Wrap(_mm256_add_epi32(v.pan, _mm256_srai_epi32(_mm256_sub_epi32(zero, off), 16)), v.w, v.wMinus1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(right + first + group), _mm256_add_epi32(line, r));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + first + group), _mm256_add_epi32(line, l));
    }
}

} // namespace

void DrawWideRow(const SphereFrame& f, const Knot* knots, int shift, int32_t* numbers, uint8_t* out)
{
    const FrameLanes v(f);
    int32_t* right = numbers;
    int32_t* left = numbers + f.pairs;
    const int spacing = 1 << shift;
    for (int m = 0, first = 0; first < f.pairs; ++m, first += spacing) {
        const Knot& at = knots[m];
        const int64_t stepOff = (knots[m + 1].off - at.off) >> shift;
        const int64_t stepLat = (knots[m + 1].lat - at.lat) >> shift;
        const int count = std::min(spacing, f.pairs - first);
        const int whole = count & ~7;
        NumbersEightByEight(v, at, static_cast<int32_t>(stepOff), static_cast<int32_t>(stepLat), first, whole, right,
                            left);
        if (whole < count) {
            const Knot rest{at.off + whole * stepOff, at.lat + whole * stepLat};
            NumbersOneByOne(f, rest, stepOff, stepLat, first + whole, count - whole, right, left);
        }
    }
    CopyPixels(f, right, left, out);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

bool WideSpansAvailable() { return false; }

void DrawWideRow(const SphereFrame& f, const Knot* knots, int shift, int32_t* numbers, uint8_t* out)
{
    int32_t* right = numbers;
    int32_t* left = numbers + f.pairs;
    const int spacing = 1 << shift;
    for (int m = 0, first = 0; first < f.pairs; ++m, first += spacing) {
        const int64_t stepOff = (knots[m + 1].off - knots[m].off) >> shift;
        const int64_t stepLat = (knots[m + 1].lat - knots[m].lat) >> shift;
        NumbersOneByOne(f, knots[m], stepOff, stepLat, first, std::min(spacing, f.pairs - first), right, left);
    }
    CopyPixels(f, right, left, out);
}

#endif

} // namespace vorlinde::sphere
