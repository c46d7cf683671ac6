#include "render/SphereWide.h"

#include <cstddef>

#include "platform/CpuFeatures.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORLINDE_SPHERE_WIDE 1
#include <immintrin.h>
#endif

namespace vorlinde::sphere {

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

// Each output row reads source lines no row before it touched, and a gather
// waits for all its lanes: the pixels this many pairs on are requested while
// these are drawn, on the line the stretch's steps lead to.
constexpr int kPrefetchPairs = 32;

inline void Prefetch(const int* pixels, __m256i index)
{
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const char* base = reinterpret_cast<const char*>(pixels);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        _mm_prefetch(base + static_cast<ptrdiff_t>(at[i]) * 4, _MM_HINT_T0);
}

} // namespace

void DrawWideSpan(const SphereFrame& f, const WideSpan& span, int first, int count, uint8_t* out)
{
    const __m256i w = _mm256_set1_epi32(static_cast<int32_t>(f.width));
    const __m256i wMinus1 = _mm256_set1_epi32(static_cast<int32_t>(f.width - 1));
    const __m256i hMinus1 = _mm256_set1_epi32(static_cast<int32_t>(f.height - 1));
    const __m256i halfH = _mm256_set1_epi32(static_cast<int32_t>(f.height / 2));
    const __m256i pan = _mm256_set1_epi32(static_cast<int32_t>(f.panColumn));
    const __m256i linePixels = _mm256_set1_epi32(static_cast<int32_t>(f.sourceStride / 4));
    const __m256i stepOff = _mm256_set1_epi32(span.stepOff);
    const __m256i stepLat = _mm256_set1_epi32(span.stepLat);
    const int* pixels = reinterpret_cast<const int*>(f.source);
    const uint32_t* source = reinterpret_cast<const uint32_t*>(f.source);
    uint32_t* row = reinterpret_cast<uint32_t*>(out);
    // Right and left pixel numbers of the pairs first + t, t = 0 .. 7 plus a shift.
    auto pixelNumbers = [&](__m256i t, __m256i* right, __m256i* left) {
        const __m256i off = _mm256_add_epi32(_mm256_set1_epi32(span.off), _mm256_mullo_epi32(t, stepOff));
        const __m256i lat = _mm256_add_epi32(_mm256_set1_epi32(span.lat), _mm256_mullo_epi32(t, stepLat));
        __m256i up = _mm256_add_epi32(_mm256_srai_epi32(lat, 16), halfH);
        up = _mm256_min_epi32(_mm256_max_epi32(up, _mm256_setzero_si256()), hMinus1);
        const __m256i line = _mm256_mullo_epi32(_mm256_sub_epi32(hMinus1, up), linePixels);
        *right = _mm256_add_epi32(line, Wrap(_mm256_add_epi32(pan, _mm256_srai_epi32(off, 16)), w, wMinus1));
        *left = _mm256_add_epi32(
            line, Wrap(_mm256_add_epi32(pan, _mm256_srai_epi32(_mm256_sub_epi32(_mm256_setzero_si256(), off), 16)),
                       w, wMinus1));
    };
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int group = 0; group < count; group += 8) {
        const __m256i t = _mm256_add_epi32(_mm256_set1_epi32(group), lanes);
        __m256i right, left;
        // Past the row's end the steps lead outside it; the clamps keep
        // those requests inside the picture.
        pixelNumbers(_mm256_add_epi32(t, _mm256_set1_epi32(kPrefetchPairs)), &right, &left);
        Prefetch(pixels, right);
        Prefetch(pixels, left);
        pixelNumbers(t, &right, &left);
        // Plain loads beat the gather instruction on processors whose
        // microcode slows it down, and are as quick elsewhere.
        alignas(32) int32_t at[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), right);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at + 8), left);
        uint32_t* toRight = row + f.halfWidth + first + group;
        uint32_t* toLeft = row + f.halfWidth - first - group;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            toRight[i] = source[at[i]];
            toLeft[-i] = source[at[8 + i]];
        }
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

bool WideSpansAvailable() { return false; }
void DrawWideSpan(const SphereFrame&, const WideSpan&, int, int, uint8_t*) {}

#endif

} // namespace vorlinde::sphere
