#include <cmath>
#include <cstring>

#include "imaging/MemoryImage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlinde {

namespace {

// Every channel becomes (w1 * dst + w2 * src) >> 16 with 16.16 weights
// w1 = trunc((1 - f) * 65536) and w2 = trunc(f * 65536). The weights need
// not add up to 65536 (both are truncated), so even a blend of two equal
// pixels may come out one lower; the vector paths reproduce that exactly.
//
// Vector form: with both weights below 65536 every product fits 16x16 -> 32
// bits. mullo/mulhi give its low and high halves; the high half of the sum
// is hi1 + hi2 plus the carry out of lo1 + lo2. Factors 0 and 1, where one
// weight is 65536, never reach the blend (no change, and a copy).
struct Weights {
    uint32_t w1;
    uint32_t w2;
};

inline uint32_t BlendChannel(uint32_t d, uint32_t s, Weights w) { return (w.w1 * d + w.w2 * s) >> 16; }

#if defined(__SSE2__)
struct VectorWeights {
    __m128i w1;
    __m128i w2;
};

inline VectorWeights MakeVectorWeights(Weights w) {
    return {_mm_set1_epi16(short(uint16_t(w.w1))), _mm_set1_epi16(short(uint16_t(w.w2)))};
}

// Eight 16-bit channels of dst and src, each at most 255.
inline __m128i Blend16(__m128i d, __m128i s, const VectorWeights& w) {
    const __m128i lo1 = _mm_mullo_epi16(d, w.w1);
    const __m128i hi1 = _mm_mulhi_epu16(d, w.w1);
    const __m128i lo2 = _mm_mullo_epi16(s, w.w2);
    const __m128i hi2 = _mm_mulhi_epu16(s, w.w2);
    const __m128i lo = _mm_add_epi16(lo1, lo2);
    // Unsigned lo < lo1 means the low halves carried; compare signed after
    // flipping the sign bits. The mask is -1 there, so subtracting adds one.
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(lo1, bias), _mm_xor_si128(lo, bias));
    return _mm_sub_epi16(_mm_add_epi16(hi1, hi2), carry);
}

// Sixteen byte channels.
inline __m128i BlendBytes(__m128i d, __m128i s, const VectorWeights& w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = Blend16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), w);
    const __m128i high = Blend16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), w);
    return _mm_packus_epi16(low, high);
}
#endif

// 24 bits: every byte of the row is a channel.
void BlendRow24(uint8_t* dst, const uint8_t* src, size_t pixels, Weights w) {
    const size_t bytes = pixels * 3;
    size_t i = 0;
#if defined(__SSE2__)
    const VectorWeights vw = MakeVectorWeights(w);
    for (; i + 16 <= bytes; i += 16) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), BlendBytes(d, s, vw));
    }
#endif
    for (; i < bytes; ++i) dst[i] = uint8_t(BlendChannel(dst[i], src[i], w));
}

// 32 bits: the first three bytes of each pixel; the fourth stays.
void BlendRow32(uint8_t* dst, const uint8_t* src, size_t pixels, Weights w) {
    size_t i = 0;
#if defined(__SSE2__)
    const VectorWeights vw = MakeVectorWeights(w);
    const __m128i keep = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= pixels; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i * 4));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        const __m128i blended = BlendBytes(d, s, vw);
        const __m128i out = _mm_or_si128(_mm_andnot_si128(keep, blended), _mm_and_si128(keep, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), out);
    }
#endif
    for (; i < pixels; ++i) {
        uint8_t* d = dst + i * 4;
        const uint8_t* s = src + i * 4;
        d[0] = uint8_t(BlendChannel(d[0], s[0], w));
        d[1] = uint8_t(BlendChannel(d[1], s[1], w));
        d[2] = uint8_t(BlendChannel(d[2], s[2], w));
    }
}

// 16 bits: the three 5-bit fields separately, reassembled without bit 15.
void BlendRow16(uint8_t* dst, const uint8_t* src, size_t pixels, Weights w) {
    size_t i = 0;
#if defined(__SSE2__)
    const VectorWeights vw = MakeVectorWeights(w);
    const __m128i field = _mm_set1_epi16(31);
    for (; i + 8 <= pixels; i += 8) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i * 2));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 2));
        const __m128i b = Blend16(_mm_and_si128(d, field), _mm_and_si128(s, field), vw);
        const __m128i g = Blend16(_mm_and_si128(_mm_srli_epi16(d, 5), field),
                                  _mm_and_si128(_mm_srli_epi16(s, 5), field), vw);
        const __m128i r = Blend16(_mm_and_si128(_mm_srli_epi16(d, 10), field),
                                  _mm_and_si128(_mm_srli_epi16(s, 10), field), vw);
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 10), _mm_slli_epi16(g, 5)), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 2), out);
    }
#endif
    for (; i < pixels; ++i) {
        uint8_t* d = dst + i * 2;
        const uint8_t* s = src + i * 2;
        const uint32_t dw = uint32_t(d[0]) | uint32_t(d[1]) << 8;
        const uint32_t sw = uint32_t(s[0]) | uint32_t(s[1]) << 8;
        const uint32_t b = BlendChannel(dw & 31, sw & 31, w);
        const uint32_t g = BlendChannel((dw >> 5) & 31, (sw >> 5) & 31, w);
        const uint32_t r = BlendChannel((dw >> 10) & 31, (sw >> 10) & 31, w);
        const uint32_t out = r << 10 | g << 5 | b;
        d[0] = uint8_t(out);
        d[1] = uint8_t(out >> 8);
    }
}

} // namespace

int CrossFade(uint8_t* dst, int width, int height, int dstStride, const uint8_t* src, int srcStride, double factor,
              int depth) {
    if (dst == nullptr || src == nullptr) return kImageBadArgument;
    void (*blendRow)(uint8_t*, const uint8_t*, size_t, Weights);
    switch (depth) {
    case 16: blendRow = BlendRow16; break;
    case 24: blendRow = BlendRow24; break;
    case 32: blendRow = BlendRow32; break;
    default: return kImageUnsupported;
    }
    if (width < 0 || height < 0) return kImageBadArgument;
    // Outside [0, 1] the weights would overflow the channels (and NaN has no
    // integer value at all); the fade only ever means a mix of the two.
    if (!(factor > 0.0)) factor = 0.0;
    if (factor > 1.0) factor = 1.0;
    const Weights w{uint32_t((1.0 - factor) * 65536.0), uint32_t(factor * 65536.0)};

    if (w.w1 == 65536 && w.w2 == 0) return kImageOk;
    const bool copy = w.w1 == 0 && w.w2 == 65536;
    for (int row = 0; row < height; ++row) {
        uint8_t* d = dst + ptrdiff_t(row) * dstStride;
        const uint8_t* s = src + ptrdiff_t(row) * srcStride;
        if (!copy) {
            blendRow(d, s, size_t(width), w);
        } else if (depth == 32) {
            for (int i = 0; i < width; ++i) std::memcpy(d + size_t(i) * 4, s + size_t(i) * 4, 3);
        } else if (depth == 24) {
            std::memcpy(d, s, size_t(width) * 3);
        } else {
            // Bit 15 is dropped as in the blend: 65536 * s >> 16 per field.
            for (int i = 0; i < width; ++i) {
                d[2 * i] = s[2 * i];
                d[2 * i + 1] = uint8_t(s[2 * i + 1] & 0x7F);
            }
        }
    }
    return kImageOk;
}

} // namespace vorlinde
