#pragma once

// Samplers of the cylinder pixel loops: nearest pixel and the three bilinear
// forms. Private to CylinderLoops.cpp.
//
// A position is 16.16 (x along the panorama in columns, y up the column in
// pixels). Pixel (x, y) is number (x >> 16) * rowLength + (y >> 16) of the
// column-major source. Bilinear neighbours: A = (col, row), B = (col, row + 1),
// C = (col + 1, row), D = (col + 1, row + 1); B and D are the next pixels in
// memory after A and C. Beyond the last-but-one column the bilinear samplers
// fall back to the nearest pixel, so the last column is never mixed with one
// beyond it.
//
// Checked sampling clamps every linear index into the buffer; the walk uses it
// only for stretches whose indices it cannot prove to be inside, so wherever
// the plain arithmetic stays inside the buffer both give the same pixels.

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlinde::cylinder {

struct Source {
    const uint8_t* pixels;
    int64_t rowLength;     // pixels per panorama column (M1 + 1)
    int64_t lastPixel;     // index of the last pixel of the buffer
    int64_t bilinearEdge;  // (N1 - 1) << 16
};

template <bool Checked>
inline int64_t Index(const Source& s, int64_t i)
{
    if constexpr (Checked)
        return std::clamp<int64_t>(i, 0, s.lastPixel);
    else
        return i;
}

template <int Bytes>
inline void CopyPixel(uint8_t* out, const uint8_t* in)
{
    std::memcpy(out, in, Bytes);
}

template <int Bytes>
struct Nearest {
    static constexpr int kBytes = Bytes;
    static constexpr bool kBilinear = false;

    template <bool Checked>
    static inline void Sample(const Source& s, int64_t x, int64_t y, uint8_t* out)
    {
        const int64_t i = Index<Checked>(s, (x >> 16) * s.rowLength + (y >> 16));
        CopyPixel<Bytes>(out, s.pixels + i * Bytes);
    }
};

// Form A, per 8-bit channel, 16-bit weights:
//   top = A(65536 - fx) + C fx, bottom = B(65536 - fx) + D fx,
//   v = ((top >> 16)(65536 - fy) + (bottom >> 16) fy + 0x8000) >> 16.
// The 4-byte form mixes bytes 0-2 and sets byte 3 to 255.
template <int Bytes>
struct FormA {
    static constexpr int kBytes = Bytes;
    static inline void Mix(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, uint32_t fx,
                           uint32_t fy, uint8_t* out)
    {
        const uint32_t gx = 65536 - fx, gy = 65536 - fy;
        for (int ch = 0; ch < 3; ++ch) {
            const uint32_t top = a[ch] * gx + c[ch] * fx;
            const uint32_t bottom = b[ch] * gx + d[ch] * fx;
            out[ch] = static_cast<uint8_t>(((top >> 16) * gy + (bottom >> 16) * fy + 0x8000) >> 16);
        }
        if constexpr (Bytes == 4)
            out[3] = 255;
    }
};

// Form B, per field of a 5-5-5 pixel (the red field taken with bit 15):
//   top = A * 65536 - (A - C) fx, bottom = B * 65536 - (B - D) fx,
//   v = (top - ((top - bottom + 0x8000) >> 16) fy + 0x8000) >> 16.
struct FormB {
    static constexpr int kBytes = 2;
    static inline int32_t Field(int32_t a, int32_t b, int32_t c, int32_t d, int32_t fx, int32_t fy)
    {
        const int32_t top = a * 65536 - (a - c) * fx;
        const int32_t bottom = b * 65536 - (b - d) * fx;
        return (top - ((top - bottom + 0x8000) >> 16) * fy + 0x8000) >> 16;
    }
    static inline void Mix(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, uint32_t fx,
                           uint32_t fy, uint8_t* out)
    {
        uint16_t pa, pb, pc, pd;
        std::memcpy(&pa, a, 2);
        std::memcpy(&pb, b, 2);
        std::memcpy(&pc, c, 2);
        std::memcpy(&pd, d, 2);
        const int32_t x = static_cast<int32_t>(fx), y = static_cast<int32_t>(fy);
        const int32_t blue = Field(pa & 31, pb & 31, pc & 31, pd & 31, x, y);
        const int32_t green = Field((pa >> 5) & 31, (pb >> 5) & 31, (pc >> 5) & 31, (pd >> 5) & 31, x, y);
        const int32_t red = Field(pa >> 10, pb >> 10, pc >> 10, pd >> 10, x, y);
        const uint16_t v = static_cast<uint16_t>(blue | green << 5 | red << 10);
        std::memcpy(out, &v, 2);
    }
};

// Form C, on all four bytes, with 14-bit weights as a packed signed 16-bit
// multiply keeping the high half computes them: mul(a, w) = (4a * w) >> 16,
//   row0 = mul(C, f) + mul(A, 16383 - f), row1 = mul(D, f) + mul(B, 16383 - f),
//   v = mul(row1, g) + mul(row0, 16383 - g), f = fx >> 2, g = fy >> 2.
// The weights add up to 16383, so 255 comes out as 251 to 253.
struct FormC {
    static constexpr int kBytes = 4;
    static inline int32_t Mul(int32_t a, int32_t w) { return (4 * a * w) >> 16; }

    static inline void MixPortable(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d,
                                   uint32_t fx, uint32_t fy, uint8_t* out)
    {
        const int32_t f = static_cast<int32_t>(fx >> 2), g = static_cast<int32_t>(fy >> 2);
        for (int ch = 0; ch < 4; ++ch) {
            const int32_t row0 = Mul(c[ch], f) + Mul(a[ch], 16383 - f);
            const int32_t row1 = Mul(d[ch], f) + Mul(b[ch], 16383 - f);
            out[ch] = static_cast<uint8_t>(std::clamp(Mul(row1, g) + Mul(row0, 16383 - g), 0, 255));
        }
    }

#if defined(__SSE2__)
    // ab holds A and B (8 bytes), cd holds C and D.
    static inline void MixPacked(__m128i ab, __m128i cd, uint32_t fx, uint32_t fy, uint8_t* out)
    {
        const __m128i zero = _mm_setzero_si128();
        const int16_t f = static_cast<int16_t>(fx >> 2), g = static_cast<int16_t>(fy >> 2);
        const __m128i ab4 = _mm_slli_epi16(_mm_unpacklo_epi8(ab, zero), 2);
        const __m128i cd4 = _mm_slli_epi16(_mm_unpacklo_epi8(cd, zero), 2);
        // Lanes 0-3: row0 from A and C; lanes 4-7: row1 from B and D.
        const __m128i rows = _mm_add_epi16(_mm_mulhi_epi16(cd4, _mm_set1_epi16(f)),
                                           _mm_mulhi_epi16(ab4, _mm_set1_epi16(static_cast<int16_t>(16383 - f))));
        const int16_t h = static_cast<int16_t>(16383 - g);
        const __m128i weighted = _mm_mulhi_epi16(_mm_slli_epi16(rows, 2), _mm_set_epi16(g, g, g, g, h, h, h, h));
        const __m128i sum = _mm_add_epi16(weighted, _mm_srli_si128(weighted, 8));
        const int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(sum, zero));
        std::memcpy(out, &v, 4);
    }

    static inline __m128i Load4(const uint8_t* p)
    {
        int32_t v;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    }
#endif

    static inline void Mix(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, uint32_t fx,
                           uint32_t fy, uint8_t* out)
    {
#if defined(__SSE2__)
        MixPacked(_mm_unpacklo_epi32(Load4(a), Load4(b)), _mm_unpacklo_epi32(Load4(c), Load4(d)), fx, fy, out);
#else
        MixPortable(a, b, c, d, fx, fy, out);
#endif
    }

    // A and B (and C and D) adjacent in memory.
    static inline void MixAdjacent(const uint8_t* a, const uint8_t* c, uint32_t fx, uint32_t fy, uint8_t* out)
    {
#if defined(__SSE2__)
        MixPacked(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)), fx, fy, out);
#else
        MixPortable(a, a + 4, c, c + 4, fx, fy, out);
#endif
    }
};

// Bilinear sampling with a blend form. StrictEdge: the nearest pixel is used
// only when x > (N1 - 1) << 16 (the 3-byte member), else when x >= that.
template <class Form, bool StrictEdge>
struct Bilinear {
    static constexpr int kBytes = Form::kBytes;
    static constexpr bool kBilinear = true;
    static constexpr bool kStrictEdge = StrictEdge;

    template <bool Checked>
    static inline void Sample(const Source& s, int64_t x, int64_t y, uint8_t* out)
    {
        if (StrictEdge ? x > s.bilinearEdge : x >= s.bilinearEdge) {
            Nearest<kBytes>::template Sample<Checked>(s, x, y, out);
            return;
        }
        const int64_t i = (x >> 16) * s.rowLength + (y >> 16);
        const uint32_t fx = static_cast<uint32_t>(x & 0xFFFF), fy = static_cast<uint32_t>(y & 0xFFFF);
        const uint8_t* p = s.pixels;
        if constexpr (Checked) {
            Form::Mix(p + Index<true>(s, i) * kBytes, p + Index<true>(s, i + 1) * kBytes,
                      p + Index<true>(s, i + s.rowLength) * kBytes, p + Index<true>(s, i + s.rowLength + 1) * kBytes,
                      fx, fy, out);
        } else if constexpr (requires { Form::MixAdjacent(p, p, fx, fy, out); }) {
            Form::MixAdjacent(p + i * kBytes, p + (i + s.rowLength) * kBytes, fx, fy, out);
        } else {
            const uint8_t* a = p + i * kBytes;
            const uint8_t* c = a + s.rowLength * kBytes;
            Form::Mix(a, a + kBytes, c, c + kBytes, fx, fy, out);
        }
    }
};

} // namespace vorlinde::cylinder
