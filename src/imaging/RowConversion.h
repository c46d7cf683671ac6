#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlinde {

// One row of pixels from depth From to depth To. Each conversion is one
// instance of this template, picked once per image; the row loop itself
// makes no calls.
template <uint32_t From, uint32_t To>
struct RowConversion;

// Padding dropped, pixels as they are.
template <>
struct RowConversion<24, 24> {
    bool Prepare(uint32_t) { return true; }
    void operator()(const uint8_t* src, uint8_t* dst, uint32_t width) { std::memcpy(dst, src, size_t(width) * 3); }
};

template <>
struct RowConversion<24, 32> {
    bool Prepare(uint32_t) { return true; }
    void operator()(const uint8_t* src, uint8_t* dst, uint32_t width) {
        for (uint32_t j = 0; j < width; ++j, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        }
    }
};

// Dithered reduction to 5-5-5. Per channel, v = byte + carry from the pixel
// directly above; the output is v >> 3 (capped at 31) and the pixel below
// receives round(0.375 * (v - 8 * (v >> 3))). v is never negative, so the
// remainder is v & 7, and adding 0.5 before truncating is exact in eighths:
// round(3e / 8) = (3e + 4) >> 3, at most 3. Only two carry rows exist, the
// one being read and the one being written, swapped after every row; they run
// parallel to the source bytes, so the first pass treats a row as a plain
// byte array (16 at a time where SSE2 is there) and a second pass packs the
// three 5-bit values of each pixel into its word.
template <>
struct RowConversion<24, 16> {
    std::unique_ptr<uint8_t[]> carryA;
    std::unique_ptr<uint8_t[]> carryB;
    std::unique_ptr<uint8_t[]> fields;
    uint8_t* current = nullptr;
    uint8_t* next = nullptr;

    bool Prepare(uint32_t width) {
        const size_t count = (size_t(width) + 1) * 3;
        carryA.reset(new (std::nothrow) uint8_t[count]());
        carryB.reset(new (std::nothrow) uint8_t[count]());
        fields.reset(new (std::nothrow) uint8_t[count]);
        if (!carryA || !carryB || !fields) return false;
        current = carryA.get();
        next = carryB.get();
        return true;
    }

    void operator()(const uint8_t* __restrict src, uint8_t* __restrict dst, uint32_t width) {
        const uint8_t* __restrict in = current;
        uint8_t* __restrict out = next;
        uint8_t* __restrict q = fields.get();
        const size_t bytes = size_t(width) * 3;
        size_t k = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i seven = _mm_set1_epi16(7);
        const __m128i four = _mm_set1_epi16(4);
        const __m128i cap = _mm_set1_epi16(31);
        auto half = [&](__m128i v, __m128i* carry) {
            const __m128i e = _mm_and_si128(v, seven);
            *carry = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(e, _mm_add_epi16(e, e)), four), 3);
            return _mm_min_epi16(_mm_srli_epi16(v, 3), cap);
        };
        for (; k + 16 <= bytes; k += 16) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
            __m128i carryLo, carryHi;
            const __m128i qLo = half(_mm_add_epi16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(c, zero)), &carryLo);
            const __m128i qHi = half(_mm_add_epi16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(c, zero)), &carryHi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + k), _mm_packus_epi16(qLo, qHi));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(carryLo, carryHi));
        }
#endif
        for (; k < bytes; ++k) {
            const unsigned v = unsigned(src[k]) + in[k];
            out[k] = uint8_t((3 * (v & 7) + 4) >> 3);
            q[k] = uint8_t(v >> 3 > 31 ? 31 : v >> 3);
        }
        for (uint32_t j = 0; j < width; ++j) {
            const unsigned word = unsigned(q[3 * j]) | unsigned(q[3 * j + 1]) << 5 | unsigned(q[3 * j + 2]) << 10;
            dst[2 * j] = uint8_t(word);
            dst[2 * j + 1] = uint8_t(word >> 8);
        }
        std::swap(current, next);
    }
};

} // namespace vorlinde
