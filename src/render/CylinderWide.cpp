#include "render/CylinderWide.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/CpuFeatures.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORLINDE_WIDE_KERNELS 1
#include <immintrin.h>
#endif

namespace vorlinde::cylinder {

#if VORLINDE_WIDE_KERNELS

bool WideKernelsAvailable()
{
    static const bool available = platform::HasAvx2();
    return available;
}

bool FastGathers()
{
    return platform::HasFastGathers();
}

// Everything below is compiled for AVX2 and reached only through
// WideKernelsAvailable(). Headers stay above this line so that nothing they
// define is compiled for AVX2.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// The table lists the kernels in the enum's order; the comments above each
// kernel below repeat which scalar sampler it must equal.
constexpr bool TableInEnumOrder()
{
    int expected = static_cast<int>(WideKernel::kNone) + 1;
    for (const WideKernelInfo& info : kWideKernelTable)
        if (static_cast<int>(info.kernel) != expected++)
            return false;
    return true;
}
static_assert(TableInEnumOrder());

inline __m256i Load(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

inline __m256i LoadAligned(const int32_t* p)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

inline void Store(void* p, __m256i v)
{
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// Eight 32-bit values at base + index * Scale bytes, or four 64-bit ones.
// Hw: by the gather instructions; else by plain loads, which are several
// times quicker on processors whose microcode guards the gathers.
template <int Scale, bool Hw>
inline __m256i Gather32(const void* base, __m256i index)
{
    if constexpr (Hw)
        return _mm256_i32gather_epi32(static_cast<const int*>(base), index, Scale);
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const char* p = static_cast<const char*>(base);
    int32_t v[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        std::memcpy(&v[i], p + static_cast<ptrdiff_t>(at[i]) * Scale, 4);
    return _mm256_setr_epi32(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

template <int Scale, bool Hw>
inline __m256i Gather64(const void* base, __m128i index)
{
    if constexpr (Hw)
        return _mm256_i32gather_epi64(static_cast<const long long*>(base), index, Scale);
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    const char* p = static_cast<const char*>(base);
    long long v[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        std::memcpy(&v[i], p + static_cast<ptrdiff_t>(at[i]) * Scale, 8);
    return _mm256_setr_epi64x(v[0], v[1], v[2], v[3]);
}

inline __m256i MulHigh(__m256i v, __m256i w)
{
    return _mm256_mulhi_epu16(v, w);
}

// Source lines a few dozen rows ahead of each column are requested while the
// current rows are drawn: sixteen streams at once are more than the
// hardware's stream detection follows.
constexpr int kPrefetchRows = 40;

// --- Gathered kernels ---------------------------------------------------------
//
// Per chunk of up to 64 rows every lane keeps its pixel number at the chunk's
// first row and 32-bit fractions u, v that grow by the steps; the pixel of row
// k is base + ((u >> 16) * rowLength) + (v >> 16).

constexpr int kChunk = 64;

struct Lanes {
    __m256i base, u, v, stepX, stepY;

    __m256i Index(__m256i rowLength) const
    {
        const __m256i cols = _mm256_mullo_epi32(_mm256_srai_epi32(u, 16), rowLength);
        return _mm256_add_epi32(base, _mm256_add_epi32(cols, _mm256_srai_epi32(v, 16)));
    }

    void Step()
    {
        u = _mm256_add_epi32(u, stepX);
        v = _mm256_add_epi32(v, stepY);
    }
};

Lanes MakeLanes(const Source& s, const WideColumn* c)
{
    alignas(32) int32_t base[8], u[8], v[8], sx[8], sy[8];
    for (int j = 0; j < 8; ++j) {
        base[j] = static_cast<int32_t>((c[j].x >> 16) * s.rowLength + (c[j].y >> 16));
        u[j] = static_cast<int32_t>(c[j].x & 0xFFFF);
        v[j] = static_cast<int32_t>(c[j].y & 0xFFFF);
        sx[j] = static_cast<int32_t>(c[j].stepX);
        sy[j] = static_cast<int32_t>(c[j].stepY);
    }
    return {LoadAligned(base), LoadAligned(u), LoadAligned(v), LoadAligned(sx), LoadAligned(sy)};
}

// Requests the source lines of each lane's pixel ahead rows further on (and
// of the next panorama column for bilinear sampling).
template <int Bytes>
inline void PrefetchLanes(const Source& s, const Lanes& l, __m256i length, __m256i aheadX, __m256i aheadY,
                          __m256i last, bool nextColumn)
{
    const Lanes ahead{l.base, _mm256_add_epi32(l.u, aheadX), _mm256_add_epi32(l.v, aheadY), l.stepX, l.stepY};
    const __m256i index = _mm256_max_epi32(_mm256_min_epi32(ahead.Index(length), last), _mm256_setzero_si256());
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const char* base = reinterpret_cast<const char*>(s.pixels);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        _mm_prefetch(base + static_cast<ptrdiff_t>(at[i]) * Bytes, _MM_HINT_T0);
        if (nextColumn)
            _mm_prefetch(base + (static_cast<ptrdiff_t>(at[i]) + s.rowLength) * Bytes, _MM_HINT_T0);
    }
}

// Eight pixels, one in the low bytes of each 32-bit lane, stored packed.
template <int Bytes>
inline void StorePacked(__m256i p, uint8_t* out)
{
    if constexpr (Bytes == 4) {
        Store(out, p);
    } else if constexpr (Bytes == 3) {
        const __m256i packed = _mm256_shuffle_epi8(
            p, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10,
                                12, 13, 14, -1, -1, -1, -1));
        const __m256i joined = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(joined));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(joined, 1));
    } else if constexpr (Bytes == 2) {
        const __m256i packed = _mm256_shuffle_epi8(
            p, _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8, 9, 12, 13,
                                -1, -1, -1, -1, -1, -1, -1, -1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    } else {
        const __m256i packed = _mm256_shuffle_epi8(
            p, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        const __m256i joined = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(joined));
    }
}

// Eight gathered pixels, packed to their size.
template <int Bytes, bool Hw>
inline void GatherStore(const uint8_t* src, __m256i index, uint8_t* out)
{
    const int* base = reinterpret_cast<const int*>(src);
    if constexpr (Bytes == 3)
        StorePacked<3>(Gather32<1, Hw>(base, _mm256_add_epi32(index, _mm256_slli_epi32(index, 1))), out);
    else
        StorePacked<Bytes>(Gather32<Bytes, Hw>(base, index), out);
}

// Form C of four pixels whose A|B pairs are in ab and C|D pairs in cd (one
// 64-bit lane each). fn holds 4f | (65532 - 4f) << 16 and hg (65532 - 4g) |
// 4g << 16 per pixel, arranged for lanes (p0, p1 | p2, p3). With the weights
// already times four an unsigned high multiply by a value is (4a * w) >> 16.
inline __m256i FormCPairs(__m256i ab, __m256i cd, __m256i fn, __m256i hg)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pickF0 = _mm256_set1_epi16(0x0100), pickN0 = _mm256_set1_epi16(0x0302);
    const __m256i pickF1 = _mm256_set1_epi16(0x0504), pickN1 = _mm256_set1_epi16(0x0706);
    const __m256i pickHG0 =
        _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3);
    const __m256i pickHG1 =
        _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, 4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7);
    // "0" vectors hold p0 | p2, "1" vectors p1 | p3; words 0-3 are A (or C), 4-7 B (or D).
    const __m256i ab0 = _mm256_unpacklo_epi8(ab, zero), ab1 = _mm256_unpackhi_epi8(ab, zero);
    const __m256i cd0 = _mm256_unpacklo_epi8(cd, zero), cd1 = _mm256_unpackhi_epi8(cd, zero);
    const __m256i rows0 = _mm256_add_epi16(_mm256_mulhi_epu16(cd0, _mm256_shuffle_epi8(fn, pickF0)),
                                           _mm256_mulhi_epu16(ab0, _mm256_shuffle_epi8(fn, pickN0)));
    const __m256i rows1 = _mm256_add_epi16(_mm256_mulhi_epu16(cd1, _mm256_shuffle_epi8(fn, pickF1)),
                                           _mm256_mulhi_epu16(ab1, _mm256_shuffle_epi8(fn, pickN1)));
    // Words 0-3: row0 (A and C), 4-7: row1 (B and D).
    const __m256i w0 = _mm256_mulhi_epu16(rows0, _mm256_shuffle_epi8(hg, pickHG0));
    const __m256i w1 = _mm256_mulhi_epu16(rows1, _mm256_shuffle_epi8(hg, pickHG1));
    const __m256i r0 = _mm256_add_epi16(w0, _mm256_shuffle_epi32(w0, 0x4E));
    const __m256i r1 = _mm256_add_epi16(w1, _mm256_shuffle_epi32(w1, 0x4E));
    return _mm256_unpacklo_epi64(r0, r1);
}

// kGather8, kGather16, kGather24, kGather32: equal Nearest<Bytes>.
template <int Bytes, bool Hw>
void GatherNearest(const Source& s, const WideColumn* columns, int rows, uint8_t* out, ptrdiff_t stride)
{
    const __m256i length = _mm256_set1_epi32(static_cast<int32_t>(s.rowLength));
    const __m256i last = _mm256_set1_epi32(static_cast<int32_t>(std::min<int64_t>(s.lastPixel, INT32_MAX)));
    const __m256i rowsAhead = _mm256_set1_epi32(kPrefetchRows);
    WideColumn c[kWideColumns];
    std::copy(columns, columns + kWideColumns, c);
    for (int done = 0; done < rows; done += kChunk) {
        const int n = std::min(kChunk, rows - done);
        Lanes lo = MakeLanes(s, c), hi = MakeLanes(s, c + 8);
        const __m256i aheadLoX = _mm256_mullo_epi32(lo.stepX, rowsAhead), aheadLoY = _mm256_mullo_epi32(lo.stepY, rowsAhead);
        const __m256i aheadHiX = _mm256_mullo_epi32(hi.stepX, rowsAhead), aheadHiY = _mm256_mullo_epi32(hi.stepY, rowsAhead);
        uint8_t* at = out + done * stride;
        for (int r = 0; r < n; ++r, at += stride) {
            if ((r & 7) == 0) {
                PrefetchLanes<Bytes>(s, lo, length, aheadLoX, aheadLoY, last, false);
                PrefetchLanes<Bytes>(s, hi, length, aheadHiX, aheadHiY, last, false);
            }
            GatherStore<Bytes, Hw>(s.pixels, lo.Index(length), at);
            GatherStore<Bytes, Hw>(s.pixels, hi.Index(length), at + 8 * Bytes);
            lo.Step();
            hi.Step();
        }
        for (WideColumn& w : c) {
            w.x += n * w.stepX;
            w.y += n * w.stepY;
        }
    }
}

// kGatherFormC: equals Bilinear<FormC, false>.
template <bool Hw>
void GatherFormC(const Source& s, const WideColumn* columns, int rows, uint8_t* out, ptrdiff_t stride)
{
    const __m256i length = _mm256_set1_epi32(static_cast<int32_t>(s.rowLength));
    const __m256i last = _mm256_set1_epi32(static_cast<int32_t>(std::min<int64_t>(s.lastPixel, INT32_MAX)));
    const __m256i rowsAhead = _mm256_set1_epi32(kPrefetchRows);
    const __m256i fracMask = _mm256_set1_epi32(0xFFFC), full = _mm256_set1_epi32(65532);
    const __m256i spread03 = _mm256_setr_epi32(0, 1, 0, 0, 2, 3, 0, 0);
    const __m256i spread47 = _mm256_setr_epi32(4, 5, 0, 0, 6, 7, 0, 0);
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const long long* pairs = reinterpret_cast<const long long*>(s.pixels);
    WideColumn c[kWideColumns];
    std::copy(columns, columns + kWideColumns, c);
    for (int done = 0; done < rows; done += kChunk) {
        const int n = std::min(kChunk, rows - done);
        for (int half = 0; half < 2; ++half) {
            const WideColumn* hc = c + half * 8;
            Lanes l = MakeLanes(s, hc);
            // Nearest while u > edge - (column << 16) - 1, as x >= edge.
            alignas(32) int32_t above[8];
            for (int j = 0; j < 8; ++j)
                above[j] = static_cast<int32_t>(
                    std::clamp<int64_t>(s.bilinearEdge - ((hc[j].x >> 16) << 16) - 1, INT32_MIN, INT32_MAX));
            const __m256i nearestAbove = _mm256_load_si256(reinterpret_cast<const __m256i*>(above));
            const __m256i aheadX = _mm256_mullo_epi32(l.stepX, rowsAhead), aheadY = _mm256_mullo_epi32(l.stepY, rowsAhead);
            uint8_t* at = out + done * stride + half * 32;
            for (int r = 0; r < n; ++r, at += stride) {
                if ((r & 7) == 0)
                    PrefetchLanes<4>(s, l, length, aheadX, aheadY, last, true);
                const __m256i a = l.Index(length);
                const __m256i nearest = _mm256_cmpgt_epi32(l.u, nearestAbove);
                // Columns taking the nearest pixel read C and D at A, inside the source.
                const __m256i cIndex = _mm256_blendv_epi8(_mm256_add_epi32(a, length), a, nearest);
                const __m256i f4 = _mm256_and_si256(l.u, fracMask), g4 = _mm256_and_si256(l.v, fracMask);
                const __m256i fn = _mm256_or_si256(f4, _mm256_slli_epi32(_mm256_sub_epi32(full, f4), 16));
                const __m256i hg = _mm256_or_si256(_mm256_sub_epi32(full, g4), _mm256_slli_epi32(g4, 16));
                const __m256i ab03 = Gather64<4, Hw>(pairs, _mm256_castsi256_si128(a));
                const __m256i ab47 = Gather64<4, Hw>(pairs, _mm256_extracti128_si256(a, 1));
                const __m256i cd03 = Gather64<4, Hw>(pairs, _mm256_castsi256_si128(cIndex));
                const __m256i cd47 = Gather64<4, Hw>(pairs, _mm256_extracti128_si256(cIndex, 1));
                const __m256i m03 = FormCPairs(ab03, cd03, _mm256_permutevar8x32_epi32(fn, spread03),
                                               _mm256_permutevar8x32_epi32(hg, spread03));
                const __m256i m47 = FormCPairs(ab47, cd47, _mm256_permutevar8x32_epi32(fn, spread47),
                                               _mm256_permutevar8x32_epi32(hg, spread47));
                __m256i result = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(m03, m47), order);
                if (!_mm256_testz_si256(nearest, nearest)) {
                    const __m256i a0 = _mm256_permutevar8x32_epi32(ab03, evens);
                    const __m256i a1 = _mm256_permutevar8x32_epi32(ab47, evens);
                    result = _mm256_blendv_epi8(result, _mm256_permute2x128_si256(a0, a1, 0x20), nearest);
                }
                Store(at, result);
                l.Step();
            }
        }
        for (WideColumn& w : c) {
            w.x += n * w.stepX;
            w.y += n * w.stepY;
        }
    }
}

// Forms A (3-byte pixels) and B (5-5-5 pixels), eight lanes of 32 bits. Each
// lane gathers A | B and C | D where they are adjacent (form B) or one pixel
// at a time (form A); the arithmetic is the samplers' own, in exact integer
// rearrangements: a(65536 - f) + c f = (a << 16) + (c - a) f.

// One 5-5-5 field of form B: top = A * 65536 - (A - C) fx, bottom likewise,
// v = (top - ((top - bottom + 0x8000) >> 16) fy + 0x8000) >> 16.
inline __m256i FormBField(__m256i a, __m256i b, __m256i c, __m256i d, __m256i fx, __m256i fy)
{
    const __m256i half = _mm256_set1_epi32(0x8000);
    const __m256i top = _mm256_sub_epi32(_mm256_slli_epi32(a, 16), _mm256_mullo_epi32(_mm256_sub_epi32(a, c), fx));
    const __m256i bottom = _mm256_sub_epi32(_mm256_slli_epi32(b, 16), _mm256_mullo_epi32(_mm256_sub_epi32(b, d), fx));
    const __m256i mix = _mm256_srai_epi32(_mm256_add_epi32(_mm256_sub_epi32(top, bottom), half), 16);
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_sub_epi32(top, _mm256_mullo_epi32(mix, fy)), half), 16);
}

// One 8-bit channel of form A: top = A(65536 - fx) + C fx, bottom likewise,
// v = ((top >> 16)(65536 - fy) + (bottom >> 16) fy + 0x8000) >> 16; that is
// t = A + floor((C - A) fx / 65536), u likewise, v = t + floor(((u - t) fy + 0x8000) / 65536).
inline __m256i FormAChannel(__m256i a, __m256i b, __m256i c, __m256i d, __m256i fx, __m256i fy)
{
    const __m256i t = _mm256_add_epi32(a, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(c, a), fx), 16));
    const __m256i u = _mm256_add_epi32(b, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(d, b), fx), 16));
    const __m256i w = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(u, t), fy), _mm256_set1_epi32(0x8000));
    return _mm256_add_epi32(t, _mm256_srai_epi32(w, 16));
}

// Form B of eight pixels, A | B (low and high 16 bits of each lane) in ab and
// C | D in cd; the red field is taken with bit 15.
inline __m256i FormB8(__m256i ab, __m256i cd, __m256i fx, __m256i fy)
{
    const __m256i five = _mm256_set1_epi32(31), six = _mm256_set1_epi32(63);
    const __m256i blue = FormBField(_mm256_and_si256(ab, five), _mm256_and_si256(_mm256_srli_epi32(ab, 16), five),
                                    _mm256_and_si256(cd, five), _mm256_and_si256(_mm256_srli_epi32(cd, 16), five),
                                    fx, fy);
    const __m256i green = FormBField(
        _mm256_and_si256(_mm256_srli_epi32(ab, 5), five), _mm256_and_si256(_mm256_srli_epi32(ab, 21), five),
        _mm256_and_si256(_mm256_srli_epi32(cd, 5), five), _mm256_and_si256(_mm256_srli_epi32(cd, 21), five), fx, fy);
    const __m256i red =
        FormBField(_mm256_and_si256(_mm256_srli_epi32(ab, 10), six), _mm256_srli_epi32(ab, 26),
                   _mm256_and_si256(_mm256_srli_epi32(cd, 10), six), _mm256_srli_epi32(cd, 26), fx, fy);
    return _mm256_or_si256(blue, _mm256_or_si256(_mm256_slli_epi32(green, 5), _mm256_slli_epi32(red, 10)));
}

// Form A of eight 3-byte pixels, one in the low bytes of each lane (byte 3
// zero). No channel's result exceeds 255.
inline __m256i FormA8(__m256i pa, __m256i pb, __m256i pc, __m256i pd, __m256i fx, __m256i fy)
{
    const __m256i byte = _mm256_set1_epi32(255);
    __m256i result = _mm256_setzero_si256();
#pragma GCC unroll 3
    for (int ch = 0; ch < 3; ++ch) {
        const int shift = 8 * ch;
        const __m256i mask = ch == 2 ? _mm256_set1_epi32(-1) : byte;
        const __m256i v = FormAChannel(
            _mm256_and_si256(_mm256_srli_epi32(pa, shift), mask), _mm256_and_si256(_mm256_srli_epi32(pb, shift), mask),
            _mm256_and_si256(_mm256_srli_epi32(pc, shift), mask), _mm256_and_si256(_mm256_srli_epi32(pd, shift), mask),
            fx, fy);
        result = _mm256_or_si256(result, _mm256_slli_epi32(v, shift));
    }
    return result;
}

// kGatherFormB: equals Bilinear<FormB, false>; kGatherFormA24: equals
// Bilinear<FormA<3>, true>.
// The 3-byte pixels at byte offsets off and the pixels after them, one per
// 32-bit lane (byte 3 zero), from one 8-byte read per pair: half the elements
// of gathering each pixel on its own.
template <bool Hw>
inline void GatherPairs24(const void* base, __m256i off, __m256i& first, __m256i& second)
{
    const __m256i o = _mm256_permutevar8x32_epi32(off, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    // Pairs of pixels 0, 1 | 4, 5 and 2, 3 | 6, 7.
    const __m256i p = Gather64<1, Hw>(base, _mm256_castsi256_si128(o));
    const __m256i q = Gather64<1, Hw>(base, _mm256_extracti128_si256(o, 1));
    const __m256i split = _mm256_setr_epi8(0, 1, 2, -1, 8, 9, 10, -1, 3, 4, 5, -1, 11, 12, 13, -1, 0, 1, 2, -1, 8, 9,
                                           10, -1, 3, 4, 5, -1, 11, 12, 13, -1);
    // First pixels of 0, 1, second of 0, 1 | the same of 4, 5 (and 2, 3 | 6, 7).
    const __m256i ps = _mm256_shuffle_epi8(p, split), qs = _mm256_shuffle_epi8(q, split);
    first = _mm256_unpacklo_epi64(ps, qs);
    second = _mm256_unpackhi_epi64(ps, qs);
}

// Form B (Bytes 2) or form A on three bytes (Bytes 3). Form A takes the
// nearest pixel only beyond the last-but-one column (x > edge), form B from it
// on (x >= edge).
template <int Bytes, bool Hw>
void GatherFormAB(const Source& s, const WideColumn* columns, int rows, uint8_t* out, ptrdiff_t stride)
{
    static_assert(Bytes == 2 || Bytes == 3);
    constexpr int64_t kStrict = Bytes == 3 ? 1 : 0;
    const __m256i length = _mm256_set1_epi32(static_cast<int32_t>(s.rowLength));
    const __m256i last = _mm256_set1_epi32(static_cast<int32_t>(std::min<int64_t>(s.lastPixel, INT32_MAX)));
    const __m256i rowsAhead = _mm256_set1_epi32(kPrefetchRows);
    const __m256i frac = _mm256_set1_epi32(0xFFFF);
    const int* base = reinterpret_cast<const int*>(s.pixels);
    WideColumn c[kWideColumns];
    std::copy(columns, columns + kWideColumns, c);
    for (int done = 0; done < rows; done += kChunk) {
        const int n = std::min(kChunk, rows - done);
        for (int half = 0; half < 2; ++half) {
            const WideColumn* hc = c + half * 8;
            Lanes l = MakeLanes(s, hc);
            // Nearest while u > edge - (column << 16) - 1 (form B) or u > edge - (column << 16) (form A).
            alignas(32) int32_t above[8];
            for (int j = 0; j < 8; ++j)
                above[j] = static_cast<int32_t>(std::clamp<int64_t>(
                    s.bilinearEdge - ((hc[j].x >> 16) << 16) - 1 + kStrict, INT32_MIN, INT32_MAX));
            const __m256i nearestAbove = LoadAligned(above);
            const __m256i aheadX = _mm256_mullo_epi32(l.stepX, rowsAhead), aheadY = _mm256_mullo_epi32(l.stepY, rowsAhead);
            uint8_t* at = out + done * stride + half * 8 * Bytes;
            for (int r = 0; r < n; ++r, at += stride) {
                if ((r & 7) == 0)
                    PrefetchLanes<Bytes>(s, l, length, aheadX, aheadY, last, true);
                const __m256i a = l.Index(length);
                const __m256i nearest = _mm256_cmpgt_epi32(l.u, nearestAbove);
                // Columns taking the nearest pixel read C and D at A, inside the source.
                const __m256i ci = _mm256_blendv_epi8(_mm256_add_epi32(a, length), a, nearest);
                const __m256i fx = _mm256_and_si256(l.u, frac), fy = _mm256_and_si256(l.v, frac);
                __m256i result, pixelA;
                if constexpr (Bytes == 2) {
                    const __m256i ab = Gather32<2, Hw>(base, a);
                    result = FormB8(ab, Gather32<2, Hw>(base, ci), fx, fy);
                    pixelA = ab;
                } else {
                    const __m256i a3 = _mm256_add_epi32(a, _mm256_slli_epi32(a, 1));
                    const __m256i c3 = _mm256_add_epi32(ci, _mm256_slli_epi32(ci, 1));
                    __m256i pa, pb, pc, pd;
                    GatherPairs24<Hw>(base, a3, pa, pb);
                    GatherPairs24<Hw>(base, c3, pc, pd);
                    result = FormA8(pa, pb, pc, pd, fx, fy);
                    pixelA = pa;
                }
                result = _mm256_blendv_epi8(result, pixelA, nearest);
                StorePacked<Bytes>(result, at);
                l.Step();
            }
        }
        for (WideColumn& w : c) {
            w.x += n * w.stepX;
            w.y += n * w.stepY;
        }
    }
}

// --- Span kernels (4-byte pixels) ---------------------------------------------
//
// With |stepY| below two pixels, eight rows of one column read at most fifteen
// consecutive pixels of each panorama column it passes (at most two). Those
// are loaded as vectors and the wanted ones picked by index. Eight columns
// make an 8 x 8 tile: where each column reads is computed with columns in
// lanes, its rows' positions with rows in lanes (a broadcast of the first
// row's plus the column's ramp of steps), each column's pixels picked (and
// mixed) in that form, and the results turned back into rows.

inline void Transpose8(__m256i r[8])
{
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i s0 = _mm256_unpacklo_epi64(t0, t2), s1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i s2 = _mm256_unpacklo_epi64(t1, t3), s3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i s4 = _mm256_unpacklo_epi64(t4, t6), s5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i s6 = _mm256_unpacklo_epi64(t5, t7), s7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(s0, s4, 0x20);
    r[1] = _mm256_permute2x128_si256(s1, s5, 0x20);
    r[2] = _mm256_permute2x128_si256(s2, s6, 0x20);
    r[3] = _mm256_permute2x128_si256(s3, s7, 0x20);
    r[4] = _mm256_permute2x128_si256(s0, s4, 0x31);
    r[5] = _mm256_permute2x128_si256(s1, s5, 0x31);
    r[6] = _mm256_permute2x128_si256(s2, s6, 0x31);
    r[7] = _mm256_permute2x128_si256(s3, s7, 0x31);
}

// lo where the lane's sign is set, else hi. Written out because the compiler
// turns the intrinsic into a comparison and a blend.
inline __m256i BlendBySign(__m256i hi, __m256i lo, __m256i sign)
{
    __m256i v;
    asm("vblendvps %3, %2, %1, %0" : "=x"(v) : "x"(hi), "x"(lo), "x"(sign));
    return v;
}

// Per lane, pixel i8 + 8 of the eight at p where i8 is negative, else pixel
// i8 of the eight at q: the sign picks the window, the low three bits the
// pixel within it.
inline __m256i Pick(const uint8_t* p, const uint8_t* q, __m256i i8)
{
    return BlendBySign(_mm256_permutevar8x32_epi32(Load(q), i8), _mm256_permutevar8x32_epi32(Load(p), i8), i8);
}

// Pixel i of the sixteen at p, per lane, where the lane holds i - 8.
inline __m256i Pick(const uint8_t* p, __m256i i8)
{
    return Pick(p, p + 32, i8);
}

// Columns of a tile, one per vector, turned into its eight rows and stored.
inline void StoreColumns(__m256i r[8], uint8_t* out, ptrdiff_t stride)
{
    Transpose8(r);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k, out += stride)
        Store(out, r[k]);
}

// A broadcast read from memory, which is a load alone: the compiler would
// otherwise take a value just stored from its vector with two shuffles.
inline __m256i Broadcast(const int32_t* p)
{
    __m256i v;
    asm("vpbroadcastd %1, %0" : "=x"(v) : "m"(*p));
    return v;
}

// Form C of eight pixels, one per 32-bit lane, with weights 4f and 4g
// (below 65536) in both 16-bit halves of each lane; even holds 0x00FF and
// full 0xFFFC in every 16-bit lane. Bytes 0 and 2 of each pixel are mixed in
// one set of 16-bit lanes and bytes 1 and 3 in another, split by mask and
// shift: fewer instructions than unpacking and spreading the weights, and no
// shuffles. No result exceeds 254, so the two sets join without carries.
inline __m256i FormC8(__m256i a, __m256i b, __m256i c, __m256i d, __m256i f, __m256i g, __m256i even, __m256i full)
{
    const __m256i n = _mm256_sub_epi16(full, f), h = _mm256_sub_epi16(full, g);
    const __m256i row0e = _mm256_add_epi16(MulHigh(_mm256_and_si256(c, even), f), MulHigh(_mm256_and_si256(a, even), n));
    const __m256i row0o = _mm256_add_epi16(MulHigh(_mm256_srli_epi16(c, 8), f), MulHigh(_mm256_srli_epi16(a, 8), n));
    const __m256i row1e = _mm256_add_epi16(MulHigh(_mm256_and_si256(d, even), f), MulHigh(_mm256_and_si256(b, even), n));
    const __m256i row1o = _mm256_add_epi16(MulHigh(_mm256_srli_epi16(d, 8), f), MulHigh(_mm256_srli_epi16(b, 8), n));
    const __m256i rese = _mm256_add_epi16(MulHigh(row1e, g), MulHigh(row0e, h));
    const __m256i reso = _mm256_add_epi16(MulHigh(row1o, g), MulHigh(row0o, h));
    return _mm256_or_si256(rese, _mm256_slli_epi16(reso, 8));
}

// Steps of at most this many pixels a row keep any seven rows of a column
// within eight pixels: six steps span under seven.
constexpr int32_t kNarrowStep = 7 * 65536 / 6;

// What the tiles of eight columns share over a chunk of rows.
struct SpanChunk {
    Lanes l;
    __m256i length;
    __m256i stepX7, stepY7;        // a tile's last row
    __m256i rampY[8];              // per column: k stepY for rows k = 0..7
    // Nearest:
    __m256i aheadX, aheadY;        // the steps of kPrefetchRows rows
    __m256i flip;                  // 0xFFFF where stepX > 0: a fraction's complement is its distance to the next column
    __m256 stepXf;                 // |stepX|, at least one
    __m256i climb;                 // all ones where stepY > 0
    // Bilinear:
    alignas(32) int32_t above[8];  // columns take the nearest pixel where u exceeds this
    ptrdiff_t ahead[8];            // bytes from a column's pixel to the one kPrefetchRows rows on
    __m256i rampX[8];              // per column: k stepX for rows k = 0..7
    __m256i rampX2[8];             // the low 16 bits of rampX in both halves
    alignas(32) int32_t upperAt[8];  // bytes from a window to its pixels 8-11 in the half of the rows reaching them
};

// The low 16 bits of each lane in both halves: 16-bit sums of such values
// keep a position's fraction in both.
inline __m256i Twice(__m256i v)
{
    return _mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(v, 16));
}

// Inlined where it is used: out of line, SpanRows of form C measured slower.
template <bool Bilinear>
[[gnu::always_inline]] inline void MakeChunk(const Source& s, const WideColumn* c, SpanChunk& k)
{
    k.l = MakeLanes(s, c);
    k.length = _mm256_set1_epi32(static_cast<int32_t>(s.rowLength));
    k.stepX7 = _mm256_sub_epi32(_mm256_slli_epi32(k.l.stepX, 3), k.l.stepX);
    k.stepY7 = _mm256_sub_epi32(_mm256_slli_epi32(k.l.stepY, 3), k.l.stepY);
    const __m256i rows = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int j = 0; j < 8; ++j)
        k.rampY[j] = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int32_t>(c[j].stepY)), rows);
    const __m256i rowsAhead = _mm256_set1_epi32(kPrefetchRows);
    if constexpr (!Bilinear) {
        k.aheadX = _mm256_mullo_epi32(k.l.stepX, rowsAhead);
        k.aheadY = _mm256_mullo_epi32(k.l.stepY, rowsAhead);
        k.flip = _mm256_and_si256(_mm256_cmpgt_epi32(k.l.stepX, _mm256_setzero_si256()), _mm256_set1_epi32(0xFFFF));
        k.stepXf = _mm256_cvtepi32_ps(_mm256_max_epi32(_mm256_abs_epi32(k.l.stepX), _mm256_set1_epi32(1)));
        k.climb = _mm256_cmpgt_epi32(k.l.stepY, _mm256_setzero_si256());
    } else {
        const __m256i aheadCols =
            _mm256_srai_epi32(_mm256_add_epi32(k.l.u, _mm256_mullo_epi32(k.l.stepX, rowsAhead)), 16);
        const __m256i aheadRows =
            _mm256_srai_epi32(_mm256_add_epi32(k.l.v, _mm256_mullo_epi32(k.l.stepY, rowsAhead)), 16);
        alignas(32) int32_t ahead[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(ahead),
                           _mm256_slli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(aheadCols, k.length), aheadRows), 2));
        for (int j = 0; j < 8; ++j) {
            k.ahead[j] = ahead[j];
            k.rampX[j] = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int32_t>(c[j].stepX)), rows);
            k.rampX2[j] = Twice(k.rampX[j]);
        }
        // Rows climbing a column reach its pixels 8-11 at the end (the high
        // half), falling ones at the start.
        _mm256_store_si256(reinterpret_cast<__m256i*>(k.upperAt),
                           _mm256_blendv_epi8(_mm256_set1_epi32(16), _mm256_set1_epi32(32),
                                              _mm256_cmpgt_epi32(_mm256_setzero_si256(), k.l.stepY)));
        // Nearest while x >= edge, that is u > edge - (column << 16) - 1.
        for (int j = 0; j < 8; ++j)
            k.above[j] = static_cast<int32_t>(
                std::clamp<int64_t>(s.bilinearEdge - ((c[j].x >> 16) << 16) - 1, INT32_MIN, INT32_MAX));
    }
}

// Rows of a chunk: 32-bit positions hold 64 rows of steps up to kGatherStep
// (and the prefetch beyond), so as many times more as the steps are smaller.
// Bilinear tiles keep 64: their bands are 64 rows anyway.
template <bool Bilinear>
inline int ChunkRows(const WideColumn* c)
{
    if constexpr (Bilinear)
        return kChunk;
    int64_t step = 1;
    for (int j = 0; j < 8; ++j)
        step = std::max({step, std::abs(c[j].stepX), std::abs(c[j].stepY)});
    return static_cast<int>(kChunk * std::max<int64_t>(1, wide_detail::kGatherStep / step));
}

// A hint only: the address may lie outside the source, so it is formed
// without pointer arithmetic.
inline void PrefetchAhead(const uint8_t* p, ptrdiff_t ahead)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(ahead)),
                 _MM_HINT_T0);
}

// Where the eight columns of a form C tile read: the first of the sixteen
// pixels of each column's lower panorama column.
struct TilePlace {
    alignas(32) int32_t first[8];
    alignas(32) int32_t lowCol[8];
    alignas(32) int32_t changes[8];  // non-zero where the column passes into the next panorama column
    alignas(32) int32_t low8[8];     // lowest row of each column's pixels, plus eight
    bool split;
};

// The panorama columns of a tile's first and last rows, and the step between
// them; false when a column passes more than two.
inline bool TileColumns(const SpanChunk& k, __m256i u, __m256i& colFirst, __m256i& colLast, __m256i& colStep)
{
    colFirst = _mm256_srai_epi32(u, 16);
    colLast = _mm256_srai_epi32(_mm256_add_epi32(u, k.stepX7), 16);
    colStep = _mm256_sub_epi32(colLast, colFirst);
    const __m256i far = _mm256_cmpgt_epi32(_mm256_abs_epi32(colStep), _mm256_set1_epi32(1));
    return _mm256_testz_si256(far, far);
}

// Answers false when a column of the tile passes more than two panorama columns.
inline bool PlaceTile(const SpanChunk& k, __m256i u, __m256i v, TilePlace& t)
{
    const __m256i eight = _mm256_set1_epi32(8);
    __m256i colFirst, colLast, colStep;
    if (!TileColumns(k, u, colFirst, colLast, colStep))
        return false;
    t.split = !_mm256_testz_si256(colStep, colStep);
    const __m256i lowCol = _mm256_min_epi32(colFirst, colLast);
    const __m256i lowRow =
        _mm256_min_epi32(_mm256_srai_epi32(v, 16), _mm256_srai_epi32(_mm256_add_epi32(v, k.stepY7), 16));
    _mm256_store_si256(reinterpret_cast<__m256i*>(t.low8), _mm256_add_epi32(lowRow, eight));
    _mm256_store_si256(reinterpret_cast<__m256i*>(t.first),
                       _mm256_add_epi32(k.l.base, _mm256_add_epi32(_mm256_mullo_epi32(lowCol, k.length), lowRow)));
    if (t.split) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.lowCol), lowCol);
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.changes), colStep);
    }
    return true;
}

// Where the eight columns of a nearest tile read. A column's rows fall in two
// parts, before and from the row where it passes into the next panorama
// column, or rows 0-3 and 4-7 where it stays in one. With steps up to
// kNarrowStep each part lies within eight pixels of one panorama column, so
// one vector (a window) and one permute pick it, and no column of a tile
// needs a branch of its own. Wide: the longer part takes two windows (sixteen
// pixels; a column that stays in one panorama column is all longer part),
// the other part one.
//
// Paired, where every step is between one pixel and kNarrowStep: no two rows
// share a pixel, so the parts of a split column do not either. Each column
// then reads its rows below some row o from one window (of the lower part's
// panorama column, rows o - 8 to o - 1) and the others from a second one
// (rows o to o + 7), and one index picks from both: its sign tells the window.
// A column that stays reads sixteen pixels from o - 8.
//
// Close, where no step exceeds a pixel (and some are under one): all eight
// rows lie within eight pixels, so both parts' windows start at the lowest
// row and one index serves both.
enum class NearestForm { kNarrow, kWide, kPaired, kClose };

struct NearestPlace {
    alignas(32) int32_t first[8];   // pixel number of the first window
    alignas(32) int32_t second[8];  // of the other part's window
    alignas(32) int32_t start[8];   // v - (r << 16), r the first window's row (plus eight when wide or paired)
    alignas(32) int32_t apart[8];   // the other window's row less r
    alignas(32) int32_t part[8];    // byte offset in kPartMasks of the first window's rows
    alignas(32) int32_t ahead[8];   // pixel number kPrefetchRows rows on
};

// Row k sets the sign of lanes r < k, row 9 + k of lanes r >= k.
struct PartMasks {
    alignas(32) int32_t rows[18][8];
};

constexpr PartMasks MakePartMasks()
{
    PartMasks m{};
    for (int k = 0; k <= 8; ++k) {
        for (int r = 0; r < 8; ++r) {
            m.rows[k][r] = r < k ? -1 : 0;
            m.rows[9 + k][r] = r < k ? 0 : -1;
        }
    }
    return m;
}

constexpr PartMasks kPartMasks = MakePartMasks();

// The form a chunk's tiles take.
inline NearestForm FormOf(const SpanChunk& k)
{
    const __m256i steps = _mm256_abs_epi32(k.l.stepY);
    const __m256i steep = _mm256_cmpgt_epi32(steps, _mm256_set1_epi32(kNarrowStep));
    if (!_mm256_testz_si256(steep, steep))
        return NearestForm::kWide;
    const __m256i one = _mm256_set1_epi32(65536);
    const __m256i slow = _mm256_cmpgt_epi32(one, steps);
    if (_mm256_testz_si256(slow, slow))
        return NearestForm::kPaired;
    const __m256i fast = _mm256_cmpgt_epi32(steps, one);
    return _mm256_testz_si256(fast, fast) ? NearestForm::kClose : NearestForm::kNarrow;
}

// Answers false when a column of the tile passes more than two panorama columns.
template <NearestForm Form>
inline bool PlaceNearest(const SpanChunk& k, __m256i u, __m256i v, NearestPlace& t)
{
    constexpr bool kWide = Form == NearestForm::kWide;
    const __m256i one = _mm256_set1_epi32(1), four = _mm256_set1_epi32(4), eight = _mm256_set1_epi32(8);
    __m256i colFirst, colLast, colStep;
    if (!TileColumns(k, u, colFirst, colLast, colStep))
        return false;
    // The first row in the next panorama column is floor(n / |stepX|) + 1,
    // n the pixels of fraction left before it. Exact in floats wherever it is
    // below eight: n < 2^16 and |stepX| <= 2^24.
    const __m256i n = _mm256_xor_si256(_mm256_and_si256(u, _mm256_set1_epi32(0xFFFF)), k.flip);
    const __m256i cross =
        _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), k.stepXf)), one);
    // Rows of the first part; it is all of a wide column that stays.
    const __m256i stays = _mm256_cmpeq_epi32(colStep, _mm256_setzero_si256());
    const __m256i rows = _mm256_blendv_epi8(cross, kWide ? eight : four, stays);
    const __m256i lastFirst = _mm256_add_epi32(v, _mm256_mullo_epi32(_mm256_sub_epi32(rows, one), k.l.stepY));
    const __m256i row0 = _mm256_srai_epi32(v, 16), row7 = _mm256_srai_epi32(_mm256_add_epi32(v, k.stepY7), 16);
    const __m256i lastRow = _mm256_srai_epi32(lastFirst, 16);
    const __m256i nextRow = _mm256_srai_epi32(_mm256_add_epi32(lastFirst, k.l.stepY), 16);
    const __m256i aheadCol = _mm256_srai_epi32(_mm256_add_epi32(u, k.aheadX), 16);
    const __m256i aheadRow = _mm256_srai_epi32(_mm256_add_epi32(v, k.aheadY), 16);
    _mm256_store_si256(reinterpret_cast<__m256i*>(t.ahead),
                       _mm256_add_epi32(k.l.base, _mm256_add_epi32(_mm256_mullo_epi32(aheadCol, k.length), aheadRow)));
    if constexpr (Form == NearestForm::kPaired) {
        // o: the upper part's lowest row where a column splits, at most
        // eight above the lowest, so that the window of the lower part reads
        // at most seven pixels below it.
        const __m256i low8 = _mm256_add_epi32(_mm256_min_epi32(row0, row7), eight);
        const __m256i origin = _mm256_min_epi32(_mm256_blendv_epi8(_mm256_max_epi32(lastRow, nextRow), low8, stays), low8);
        // The lower part is the first rows' where they climb, else the last rows'.
        const __m256i next = _mm256_sign_epi32(k.length, colStep);
        const __m256i at = _mm256_add_epi32(k.l.base, _mm256_add_epi32(_mm256_mullo_epi32(colFirst, k.length), origin));
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.first),
                           _mm256_sub_epi32(_mm256_add_epi32(at, _mm256_andnot_si256(k.climb, next)), eight));
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.second), _mm256_add_epi32(at, _mm256_and_si256(k.climb, next)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.start), _mm256_sub_epi32(v, _mm256_slli_epi32(origin, 16)));
        return true;
    }
    if constexpr (Form == NearestForm::kClose) {
        const __m256i low = _mm256_min_epi32(row0, row7), at = _mm256_add_epi32(k.l.base, low);
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.first), _mm256_add_epi32(at, _mm256_mullo_epi32(colFirst, k.length)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.second), _mm256_add_epi32(at, _mm256_mullo_epi32(colLast, k.length)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.start), _mm256_sub_epi32(v, _mm256_slli_epi32(low, 16)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.part), _mm256_slli_epi32(rows, 5));
        return true;
    }
    __m256i lowFirst = _mm256_min_epi32(row0, lastRow);
    __m256i lowRest = _mm256_min_epi32(nextRow, row7);
    __m256i first = _mm256_add_epi32(k.l.base, _mm256_add_epi32(_mm256_mullo_epi32(colFirst, k.length), lowFirst));
    __m256i rest = _mm256_add_epi32(k.l.base, _mm256_add_epi32(_mm256_mullo_epi32(colLast, k.length), lowRest));
    __m256i part = rows;
    if constexpr (kWide) {
        // The longer part first; a part of no rows reads the other's pixels.
        const __m256i swap = _mm256_cmpgt_epi32(four, rows), none = _mm256_cmpeq_epi32(rows, eight);
        const __m256i lowLonger = _mm256_blendv_epi8(lowFirst, lowRest, swap);
        const __m256i longer = _mm256_blendv_epi8(first, rest, swap);
        lowRest = _mm256_blendv_epi8(_mm256_blendv_epi8(lowRest, lowFirst, swap), lowLonger, none);
        rest = _mm256_blendv_epi8(_mm256_blendv_epi8(rest, first, swap), longer, none);
        first = longer;
        lowFirst = _mm256_add_epi32(lowLonger, eight);
        part = _mm256_add_epi32(rows, _mm256_and_si256(swap, _mm256_set1_epi32(9)));
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(t.first), first);
    _mm256_store_si256(reinterpret_cast<__m256i*>(t.second), rest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(t.start), _mm256_sub_epi32(v, _mm256_slli_epi32(lowFirst, 16)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(t.apart), _mm256_sub_epi32(lowRest, lowFirst));
    _mm256_store_si256(reinterpret_cast<__m256i*>(t.part), _mm256_slli_epi32(part, 5));
    return true;
}

template <NearestForm Form>
void NearestTile(const Source& s, const SpanChunk& k, const NearestPlace& place, uint8_t* out, ptrdiff_t stride)
{
    // Held in a register: past the wide form's branches the compiler would
    // otherwise form the place's address from its index in every column.
    const NearestPlace* held = &place;
    asm("" : "+r"(held));
    const NearestPlace& t = *held;
    const char* masks = reinterpret_cast<const char*>(kPartMasks.rows);
    __m256i a[8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
        const uint8_t* p = s.pixels + static_cast<ptrdiff_t>(t.first[j]) * 4;
        const uint8_t* q = s.pixels + static_cast<ptrdiff_t>(t.second[j]) * 4;
        PrefetchAhead(s.pixels, static_cast<ptrdiff_t>(t.ahead[j]) * 4);
        // Rows relative to the first window, and to the other one.
        const __m256i i = _mm256_srai_epi32(_mm256_add_epi32(Broadcast(&t.start[j]), k.rampY[j]), 16);
        if constexpr (Form == NearestForm::kPaired) {
            a[j] = Pick(p, q, i);
        } else if (Form == NearestForm::kWide && t.part[j] == 8 * 32) [[likely]] {
            // A wide column that stays in one panorama column (four in five
            // of the bench view's) needs its sixteen pixels alone: skipping
            // the other window, its index and the part mask measured quicker
            // than the mispredicted branches cost.
            a[j] = Pick(p, i);
        } else {
            const __m256i own = Form == NearestForm::kWide ? Pick(p, i) : _mm256_permutevar8x32_epi32(Load(p), i);
            const __m256i other = _mm256_permutevar8x32_epi32(
                Load(q), Form == NearestForm::kClose ? i : _mm256_sub_epi32(i, Broadcast(&t.apart[j])));
            a[j] = BlendBySign(other, own, Load(masks + t.part[j]));
        }
    }
    StoreColumns(a, out, stride);
}

// The kinds of form C tile: in one panorama column per column, passing into
// the next one, or reaching the last-but-one column.
enum class FormCKind { kPlain, kSplit, kEdge };

// How far every column's rows, plus one for B, reach above its lowest: within
// eight pixels (one vector per pick), twelve or sixteen.
enum class FormCReach { kEight, kTwelve, kSixteen };

// A constant the compiler may not rebuild: short of registers it then reads
// it from the stack as an operand instead of forming it anew in every column.
inline __m256i Opaque(__m256i v)
{
    asm("" : "+x"(v));
    return v;
}

// Pixel i of the sixteen at p, as Pick, where every lane with i >= 8 lies in
// the half that holds pixels 8-11 of upper (and i <= 11): those are picked
// within the half, so one permute across halves is left instead of two.
inline __m256i PickTwelve(const uint8_t* p, __m256i upper, __m256i i8)
{
    return BlendBySign(_mm256_castps_si256(_mm256_permutevar_ps(_mm256_castsi256_ps(upper), i8)),
                       _mm256_permutevar8x32_epi32(Load(p), i8), i8);
}

// A and B, or C and D, of a column from the window at p (rows less eight in
// i8 and next8).
template <FormCReach Reach>
inline void PickPair(const uint8_t* p, int32_t upperAt, __m256i i8, __m256i next8, __m256i& first, __m256i& second)
{
    if constexpr (Reach == FormCReach::kEight) {
        // The low three bits of the rows less eight pick.
        const __m256i w = Load(p);
        first = _mm256_permutevar8x32_epi32(w, i8);
        second = _mm256_permutevar8x32_epi32(w, next8);
    } else if constexpr (Reach == FormCReach::kTwelve) {
        const __m256i upper = Load(p + upperAt);
        first = PickTwelve(p, upper, i8);
        second = PickTwelve(p, upper, next8);
    } else {
        first = Pick(p, i8);
        second = Pick(p, next8);
    }
}

template <FormCKind Kind, FormCReach Reach>
void FormCColumns(const Source& s, const SpanChunk& k, __m256i u, __m256i v, const TilePlace& t, uint8_t* out,
                  ptrdiff_t stride)
{
    const __m256i one = Opaque(_mm256_set1_epi32(1)), frac = Opaque(_mm256_set1_epi16(static_cast<int16_t>(0xFFFC)));
    const __m256i even = Opaque(_mm256_set1_epi16(0x00FF));
    const __m256i lowTwice = Opaque(
        _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13));
    // Each column's positions are formed where it is drawn, from the first
    // row's: fewer vectors live at once than with all columns' made ahead.
    // Rows relative to the window come as (y - (low8 << 16)) >> 16, the
    // fraction of y from the same sum's low half copied into both halves of
    // each lane, and that of x from 16-bit sums in both halves.
    alignas(32) int32_t firstX[8], firstX2[8], firstY8[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(firstX), u);
    _mm256_store_si256(reinterpret_cast<__m256i*>(firstX2), Twice(u));
    _mm256_store_si256(reinterpret_cast<__m256i*>(firstY8),
                       _mm256_sub_epi32(v, _mm256_slli_epi32(LoadAligned(t.low8), 16)));
    // A split tile's row is in the next panorama column where its k stepX
    // exceeds (lowCol + 1 << 16) - x - 1: one comparison per column.
    alignas(32) int32_t upperAbove[8];
    if constexpr (Kind == FormCKind::kSplit)
        _mm256_store_si256(reinterpret_cast<__m256i*>(upperAbove),
                           _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(LoadAligned(t.lowCol), one), 16),
                                            _mm256_add_epi32(u, one)));
    // Held in registers: the compiler would otherwise read them anew in every column.
    int64_t rowBytes = s.rowLength * 4;
    const uint8_t* pixels = s.pixels;
    asm("" : "+r"(rowBytes), "+r"(pixels));
    __m256i res[8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
        const uint8_t* p = pixels + static_cast<ptrdiff_t>(t.first[j]) * 4;
        PrefetchAhead(p, k.ahead[j]);
        PrefetchAhead(p + rowBytes, k.ahead[j]);
        const __m256i y8 = _mm256_add_epi32(Broadcast(&firstY8[j]), k.rampY[j]);
        const __m256i i8 = _mm256_srai_epi32(y8, 16);
        const __m256i next8 = _mm256_add_epi32(i8, one);
        const __m256i f = _mm256_and_si256(_mm256_add_epi16(Broadcast(&firstX2[j]), k.rampX2[j]), frac);
        const __m256i g = _mm256_and_si256(_mm256_shuffle_epi8(y8, lowTwice), frac);
        // A and B from the column, C and D from the next one.
        __m256i a, b, c, d;
        PickPair<Reach>(p, k.upperAt[j], i8, next8, a, b);
        PickPair<Reach>(p + rowBytes, k.upperAt[j], i8, next8, c, d);
        __m256i x = _mm256_setzero_si256();
        if constexpr (Kind == FormCKind::kEdge)
            x = _mm256_add_epi32(Broadcast(&firstX[j]), k.rampX[j]);
        if (Kind == FormCKind::kSplit || (Kind == FormCKind::kEdge && t.split)) {
            if (t.changes[j]) {
                // Rows in the next panorama column: its A and B are the C and D above.
                const __m256i upper = Kind == FormCKind::kSplit
                                          ? _mm256_cmpgt_epi32(k.rampX[j], Broadcast(&upperAbove[j]))
                                          : _mm256_cmpgt_epi32(_mm256_srai_epi32(x, 16), Broadcast(&t.lowCol[j]));
                a = BlendBySign(a, c, upper);
                b = BlendBySign(b, d, upper);
                __m256i c2, d2;
                PickPair<Reach>(p + 2 * rowBytes, k.upperAt[j], i8, next8, c2, d2);
                c = BlendBySign(c, c2, upper);
                d = BlendBySign(d, d2, upper);
            }
        }
        res[j] = FormC8(a, b, c, d, f, g, even, frac);
        // Columns at or beyond the last-but-one panorama column copy A.
        if constexpr (Kind == FormCKind::kEdge)
            res[j] = _mm256_blendv_epi8(res[j], a, _mm256_cmpgt_epi32(x, Broadcast(&k.above[j])));
    }
    StoreColumns(res, out, stride);
}

void FormCTile(const Source& s, const SpanChunk& k, __m256i u, __m256i v, const TilePlace& place, uint8_t* out,
               ptrdiff_t stride)
{
    // Held in a register: the compiler would otherwise form the address of
    // the tile's place from its index anew in every column.
    const TilePlace* held = &place;
    asm("" : "+r"(held));
    const TilePlace& t = *held;
    // Whether any pixel of the tile lies at or beyond the last-but-one column.
    const __m256i lastX = _mm256_max_epi32(u, _mm256_add_epi32(u, k.stepX7));
    const __m256i beyond = _mm256_cmpgt_epi32(lastX, LoadAligned(k.above));
    if (!_mm256_testz_si256(beyond, beyond))
        return FormCColumns<FormCKind::kEdge, FormCReach::kSixteen>(s, k, u, v, t, out, stride);
    // Eight where every column's highest row, plus one for B, is at most
    // seven above its lowest (low8 - 8); twelve where at most eleven.
    const __m256i highRow =
        _mm256_max_epi32(_mm256_srai_epi32(v, 16), _mm256_srai_epi32(_mm256_add_epi32(v, k.stepY7), 16));
    const __m256i low8 = LoadAligned(t.low8);
    const __m256i beyond8 = _mm256_cmpgt_epi32(_mm256_add_epi32(highRow, _mm256_set1_epi32(2)), low8);
    const __m256i beyond12 = _mm256_cmpgt_epi32(_mm256_sub_epi32(highRow, _mm256_set1_epi32(2)), low8);
    const FormCReach reach = _mm256_testz_si256(beyond8, beyond8)     ? FormCReach::kEight
                             : _mm256_testz_si256(beyond12, beyond12) ? FormCReach::kTwelve
                                                                      : FormCReach::kSixteen;
    if (t.split) {
        if (reach == FormCReach::kEight)
            return FormCColumns<FormCKind::kSplit, FormCReach::kEight>(s, k, u, v, t, out, stride);
        if (reach == FormCReach::kTwelve)
            return FormCColumns<FormCKind::kSplit, FormCReach::kTwelve>(s, k, u, v, t, out, stride);
        return FormCColumns<FormCKind::kSplit, FormCReach::kSixteen>(s, k, u, v, t, out, stride);
    }
    if (reach == FormCReach::kEight)
        return FormCColumns<FormCKind::kPlain, FormCReach::kEight>(s, k, u, v, t, out, stride);
    if (reach == FormCReach::kTwelve)
        return FormCColumns<FormCKind::kPlain, FormCReach::kTwelve>(s, k, u, v, t, out, stride);
    FormCColumns<FormCKind::kPlain, FormCReach::kSixteen>(s, k, u, v, t, out, stride);
}

// How the tiles of a span chunk are placed and drawn.
struct FormCTiles {
    using Place = TilePlace;
    using Scalar = Bilinear<FormC, false>;
    static bool Placed(const SpanChunk& k, __m256i u, __m256i v, TilePlace& t) { return PlaceTile(k, u, v, t); }
    static void Draw(const Source& s, const SpanChunk& k, __m256i u, __m256i v, const TilePlace& t, uint8_t* out,
                     ptrdiff_t stride)
    {
        FormCTile(s, k, u, v, t, out, stride);
    }
};

template <NearestForm Form>
struct NearestTiles {
    using Place = NearestPlace;
    using Scalar = Nearest<4>;
    static bool Placed(const SpanChunk& k, __m256i u, __m256i v, NearestPlace& t)
    {
        return PlaceNearest<Form>(k, u, v, t);
    }
    static void Draw(const Source& s, const SpanChunk& k, __m256i, __m256i, const NearestPlace& t, uint8_t* out,
                     ptrdiff_t stride)
    {
        NearestTile<Form>(s, k, t, out, stride);
    }
};

// Rows [0, n) of a chunk of eight columns c, tile by tile.
template <class Tiles>
void SpanTiles(const Source& s, const SpanChunk& k, const WideColumn* c, int n, uint8_t* at, ptrdiff_t stride)
{
    const __m256i tileX = _mm256_slli_epi32(k.l.stepX, 3), tileY = _mm256_slli_epi32(k.l.stepY, 3);
    __m256i u = k.l.u, v = k.l.v;
    // Each tile is placed while the one before it is drawn: a tile's body is
    // longer than the reorder window, so otherwise the placing's latency would
    // stand before every tile's loads.
    typename Tiles::Place place[2];
    bool placed = 8 <= n && Tiles::Placed(k, u, v, place[0]);
    for (int r = 0, i = 0; r < n; r += 8, i ^= 1) {
        const __m256i nextU = _mm256_add_epi32(u, tileX), nextV = _mm256_add_epi32(v, tileY);
        const bool nextPlaced = r + 16 <= n && Tiles::Placed(k, nextU, nextV, place[i ^ 1]);
        uint8_t* tileOut = at + r * stride;
        if (placed) {
            Tiles::Draw(s, k, u, v, place[i], tileOut, stride);
        } else {
            // A short last tile, or one crossing too many panorama columns:
            // pixel by pixel.
            for (int row = r; row < std::min(r + 8, n); ++row) {
                uint8_t* line = at + row * stride;
                for (int j = 0; j < 8; ++j)
                    Tiles::Scalar::template Sample<false>(s, c[j].x + row * c[j].stepX, c[j].y + row * c[j].stepY,
                                                          line + Tiles::Scalar::kBytes * j);
            }
        }
        u = nextU;
        v = nextV;
        placed = nextPlaced;
    }
}

// --- Span kernels (2 and 3-byte pixels) ---------------------------------------
//
// Tiles placed as form C's, each column's rows picked from its windows into
// 32-bit lanes. Form A is mixed there with the gathering kernel's arithmetic,
// form B two columns at a time in 16-bit lanes.

// Pairs A | B of rows i (0-13) from the sixteen 5-5-5 pixels at p: pairs
// starting on even pixels are the 32-bit lanes of the window at p, those on
// odd ones of the window a pixel on.
inline __m256i PickPairsB(const uint8_t* p, __m256i i)
{
    const __m256i half = _mm256_srli_epi32(i, 1);
    return BlendBySign(_mm256_permutevar8x32_epi32(Load(p), half), _mm256_permutevar8x32_epi32(Load(p + 2), half),
                       _mm256_slli_epi32(i, 31));
}

// Sixteen bytes at low in the lower half, sixteen at high in the upper.
inline __m256i LoadHalves(const uint8_t* low, const uint8_t* high)
{
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high), reinterpret_cast<const __m128i*>(low));
}

// The sixteen 3-byte pixels at p, eight per vector, one per 32-bit lane (byte
// 3 zero). Each half is taken from sixteen bytes that end at or before the
// last pixel's end, so nothing beyond pixel 15 is read.
inline void Widen24(const uint8_t* p, __m256i& lo, __m256i& hi)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4, 5, 6, -1, 7, 8, 9,
                                            -1, 10, 11, 12, -1, 13, 14, 15, -1);
    lo = _mm256_shuffle_epi8(LoadHalves(p, p + 8), spread);
    hi = _mm256_shuffle_epi8(LoadHalves(p + 24, p + 32), spread);
}

// Pixel i of a widened window, i8 = i - 8 per lane as Pick takes it.
inline __m256i PickWide(__m256i lo, __m256i hi, __m256i i8)
{
    return BlendBySign(_mm256_permutevar8x32_epi32(hi, i8), _mm256_permutevar8x32_epi32(lo, i8), i8);
}

// A | B (Bytes 2) or A and B (Bytes 3) of rows i from the column at p.
template <int Bytes>
inline void PickNarrow(const uint8_t* p, __m256i i, __m256i& first, __m256i& second)
{
    if constexpr (Bytes == 2) {
        first = PickPairsB(p, i);
    } else {
        __m256i lo, hi;
        Widen24(p, lo, hi);
        const __m256i i8 = _mm256_sub_epi32(i, _mm256_set1_epi32(8));
        first = PickWide(lo, hi, i8);
        second = PickWide(lo, hi, _mm256_add_epi32(i8, _mm256_set1_epi32(1)));
    }
}

// --- Forms A and B in 16-bit lanes, exact ------------------------------------
//
// Channels have at most eight bits and fields six, so every product of a
// difference of them and a fraction is split where it would leave 16 bits:
//  - floor(q f / 512) = mulhi(q << 7, f - 32768) + (q << 6) for |q| < 256,
//    and floor(x / 65536) = floor(floor(x / 512) / 128) for integers;
//  - for fields, with f = 256 fh + fl, e f = 256 (e fh) + e fl, each part
//    within 15 bits, and floor((256 r + s) / 65536) = floor((r + (s >> 8)) / 256)
//    for 0 <= s < 65536.

// a + floor((e f + round) / 65536) per 16-bit lane, for |e| < 256, f less
// 32768 and round 0 or 0x8000 (given as 64, its part after the division by 512).
inline __m256i MixLanes16(__m256i a, __m256i e, __m256i f, int16_t round)
{
    const __m256i over512 =
        _mm256_add_epi16(_mm256_mulhi_epi16(_mm256_slli_epi16(e, 7), f), _mm256_slli_epi16(e, 6));
    return _mm256_add_epi16(a, _mm256_srai_epi16(_mm256_add_epi16(over512, _mm256_set1_epi16(round)), 7));
}

// Per pixel: fx less 32768 (signed) and the bytes of fx and fy.
struct FractionsB {
    __m256i fx, fh, fl, gh, gl;
};

inline FractionsB MakeFractionsB(__m256i fx, __m256i fy)
{
    const __m256i low = _mm256_set1_epi16(255);
    return {_mm256_xor_si256(fx, _mm256_set1_epi16(-32768)), _mm256_srli_epi16(fx, 8), _mm256_and_si256(fx, low),
            _mm256_srli_epi16(fy, 8), _mm256_and_si256(fy, low)};
}

// One 5-5-5 field of form B (red with bit 15: values below 64), as the
// sampler's top, bottom and mix rearranged:
//   mix = (a - b) + floor((q fx + 0x8000) / 65536), q = (c - a) - (d - b),
//   v = a + floor(((c - a) fx - mix fy + 0x8000) / 65536).
inline __m256i FormBField16(__m256i a, __m256i b, __m256i c, __m256i d, const FractionsB& w)
{
    const __m256i e = _mm256_sub_epi16(c, a), q = _mm256_sub_epi16(e, _mm256_sub_epi16(d, b));
    const __m256i mix = MixLanes16(_mm256_sub_epi16(a, b), q, w.fx, 64);
    const __m256i r = _mm256_sub_epi16(_mm256_mullo_epi16(e, w.fh), _mm256_mullo_epi16(mix, w.gh));
    const __m256i low = _mm256_xor_si256(_mm256_sub_epi16(_mm256_mullo_epi16(e, w.fl), _mm256_mullo_epi16(mix, w.gl)),
                                         _mm256_set1_epi16(-32768));  // plus 0x8000
    return _mm256_add_epi16(a, _mm256_srai_epi16(_mm256_add_epi16(r, _mm256_srli_epi16(low, 8)), 8));
}

// The field at shift of sixteen 5-5-5 pixels (Bits wide).
template <int Shift, int Bits>
inline __m256i FieldB(__m256i p)
{
    const __m256i v = _mm256_srli_epi16(p, Shift);
    return Shift + Bits == 16 ? v : _mm256_and_si256(v, _mm256_set1_epi16((1 << Bits) - 1));
}

// Form B of sixteen pixels, one per 16-bit lane.
[[gnu::always_inline]] inline __m256i FormB16(__m256i a, __m256i b, __m256i c, __m256i d, const FractionsB& w)
{
    const __m256i blue = FormBField16(FieldB<0, 5>(a), FieldB<0, 5>(b), FieldB<0, 5>(c), FieldB<0, 5>(d), w);
    const __m256i green = FormBField16(FieldB<5, 5>(a), FieldB<5, 5>(b), FieldB<5, 5>(c), FieldB<5, 5>(d), w);
    const __m256i red = FormBField16(FieldB<10, 6>(a), FieldB<10, 6>(b), FieldB<10, 6>(c), FieldB<10, 6>(d), w);
    return _mm256_or_si256(blue, _mm256_or_si256(_mm256_slli_epi16(green, 5), _mm256_slli_epi16(red, 10)));
}

// Form A of eight 3-byte pixels as FormA8, channels 0 and 2 together in
// 16-bit lanes, channel 1 in 32-bit ones. fx and fy hold each lane's fraction
// in its low 16 bits.
inline __m256i FormA8Lanes(__m256i pa, __m256i pb, __m256i pc, __m256i pd, __m256i fx, __m256i fy)
{
    const __m256i even = _mm256_set1_epi32(0x00FF00FF), byte = _mm256_set1_epi32(255);
    const __m256i twice = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4, 5,
                                           8, 9, 8, 9, 12, 13, 12, 13);
    const __m256i flip = _mm256_set1_epi16(-32768);
    const __m256i fx2 = _mm256_xor_si256(_mm256_shuffle_epi8(fx, twice), flip);
    const __m256i fy2 = _mm256_xor_si256(_mm256_shuffle_epi8(fy, twice), flip);
    const __m256i a = _mm256_and_si256(pa, even), b = _mm256_and_si256(pb, even);
    const __m256i t = MixLanes16(a, _mm256_sub_epi16(_mm256_and_si256(pc, even), a), fx2, 0);
    const __m256i u = MixLanes16(b, _mm256_sub_epi16(_mm256_and_si256(pd, even), b), fx2, 0);
    const __m256i outer = MixLanes16(t, _mm256_sub_epi16(u, t), fy2, 64);
    const __m256i frac = _mm256_set1_epi32(0xFFFF);
    const __m256i middle = FormAChannel(
        _mm256_and_si256(_mm256_srli_epi32(pa, 8), byte), _mm256_and_si256(_mm256_srli_epi32(pb, 8), byte),
        _mm256_and_si256(_mm256_srli_epi32(pc, 8), byte), _mm256_and_si256(_mm256_srli_epi32(pd, 8), byte),
        _mm256_and_si256(fx, frac), _mm256_and_si256(fy, frac));
    return _mm256_or_si256(outer, _mm256_slli_epi32(middle, 8));
}

// Two columns' values in the 16-bit halves of each lane: low from lo, high
// from the low half of hi.
inline __m256i Pair16(__m256i lo, __m256i hi)
{
    return _mm256_blend_epi16(lo, _mm256_slli_epi32(hi, 16), 0xAA);
}

// What a column of a narrow tile reads and where: A, B (A | B for 5-5-5
// pixels), C, D per row, its positions and the rows taking the nearest pixel.
struct NarrowColumn {
    __m256i a, b, c, d, x, y, nearest;
};

template <int Bytes, bool Split, bool Edge>
[[gnu::always_inline]] inline NarrowColumn ReadNarrowColumn(const Source& s, const SpanChunk& k, const TilePlace& t,
                                                            const int32_t* firstX, const int32_t* firstY,
                                                            const int32_t* upperAbove, int j)
{
    const ptrdiff_t rowBytes = s.rowLength * Bytes;
    const uint8_t* p = s.pixels + static_cast<ptrdiff_t>(t.first[j]) * Bytes;
    PrefetchAhead(p, k.ahead[j]);
    PrefetchAhead(p + rowBytes, k.ahead[j]);
    NarrowColumn col;
    col.y = _mm256_add_epi32(Broadcast(&firstY[j]), k.rampY[j]);
    col.x = _mm256_add_epi32(Broadcast(&firstX[j]), k.rampX[j]);
    const __m256i i = _mm256_srai_epi32(col.y, 16);
    col.b = col.d = _mm256_setzero_si256();  // for 3-byte pixels only
    PickNarrow<Bytes>(p, i, col.a, col.b);
    PickNarrow<Bytes>(p + rowBytes, i, col.c, col.d);
    if (Split && t.changes[j]) {
        // Rows in the next panorama column: its A and B are the C and D above.
        const __m256i upper = _mm256_cmpgt_epi32(k.rampX[j], Broadcast(&upperAbove[j]));
        __m256i c2, d2 = col.d;
        PickNarrow<Bytes>(p + 2 * rowBytes, i, c2, d2);
        col.a = BlendBySign(col.a, col.c, upper);
        col.c = BlendBySign(col.c, c2, upper);
        if constexpr (Bytes == 3) {
            col.b = BlendBySign(col.b, col.d, upper);
            col.d = BlendBySign(col.d, d2, upper);
        }
    }
    // Columns beyond the bilinear edge copy A.
    col.nearest = Edge ? _mm256_cmpgt_epi32(col.x, Broadcast(&k.above[j])) : _mm256_setzero_si256();
    return col;
}

// Form B of two columns, as the pairs of 16-bit lanes Pair16 forms.
template <bool Edge>
[[gnu::always_inline]] inline __m256i FormBColumns(const NarrowColumn& l, const NarrowColumn& h)
{
    // A | B of each column into A of both and B of both.
    const __m256i a = Pair16(l.a, h.a), b = _mm256_blend_epi16(_mm256_srli_epi32(l.a, 16), h.a, 0xAA);
    const __m256i c = Pair16(l.c, h.c), d = _mm256_blend_epi16(_mm256_srli_epi32(l.c, 16), h.c, 0xAA);
    const __m256i mixed = FormB16(a, b, c, d, MakeFractionsB(Pair16(l.x, h.x), Pair16(l.y, h.y)));
    return Edge ? _mm256_blendv_epi8(mixed, a, _mm256_blend_epi16(l.nearest, h.nearest, 0xAA)) : mixed;
}

// Edge: some pixel of the tile lies at or beyond the last-but-one column.
template <int Bytes, bool Split, bool Edge>
void NarrowColumns(const Source& s, const SpanChunk& k, __m256i u, __m256i v, const TilePlace& t, uint8_t* out,
                   ptrdiff_t stride)
{
    const __m256i one = _mm256_set1_epi32(1);
    alignas(32) int32_t firstX[8], firstY[8], upperAbove[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(firstX), u);
    // Rows relative to each column's lowest, low8 - 8.
    const __m256i lowRow = _mm256_sub_epi32(LoadAligned(t.low8), _mm256_set1_epi32(8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(firstY), _mm256_sub_epi32(v, _mm256_slli_epi32(lowRow, 16)));
    if constexpr (Split)
        _mm256_store_si256(reinterpret_cast<__m256i*>(upperAbove),
                           _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(LoadAligned(t.lowCol), one), 16),
                                            _mm256_add_epi32(u, one)));
    if constexpr (Bytes == 2) {
        // Lane r of pairs[q] holds row r of columns 2q and 2q + 1: a 4 x 8
        // transpose of 32-bit lanes gives the rows.
        __m256i pairs[4];
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q)
            pairs[q] = FormBColumns<Edge>(
                ReadNarrowColumn<2, Split, Edge>(s, k, t, firstX, firstY, upperAbove, 2 * q),
                ReadNarrowColumn<2, Split, Edge>(s, k, t, firstX, firstY, upperAbove, 2 * q + 1));
        const __m256i t0 = _mm256_unpacklo_epi32(pairs[0], pairs[1]), t1 = _mm256_unpackhi_epi32(pairs[0], pairs[1]);
        const __m256i t2 = _mm256_unpacklo_epi32(pairs[2], pairs[3]), t3 = _mm256_unpackhi_epi32(pairs[2], pairs[3]);
        // Rows 0-3 in the low halves, 4-7 in the high ones.
        const __m256i rows[4] = {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2),
                                 _mm256_unpacklo_epi64(t1, t3), _mm256_unpackhi_epi64(t1, t3)};
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * stride), _mm256_castsi256_si128(rows[r]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (r + 4) * stride), _mm256_extracti128_si256(rows[r], 1));
        }
    } else {
        __m256i res[8];
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            const NarrowColumn c = ReadNarrowColumn<3, Split, Edge>(s, k, t, firstX, firstY, upperAbove, j);
            const __m256i mixed = FormA8Lanes(c.a, c.b, c.c, c.d, c.x, c.y);
            res[j] = Edge ? BlendBySign(mixed, c.a, c.nearest) : mixed;
        }
        Transpose8(res);
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r, out += stride)
            StorePacked<3>(res[r], out);
    }
}

// How the tiles of a span chunk of 2-byte (form B) or 3-byte (form A) pixels
// are placed and drawn.
template <int Bytes>
struct NarrowTiles {
    using Place = TilePlace;
    using Scalar = std::conditional_t<Bytes == 2, Bilinear<FormB, false>, Bilinear<FormA<3>, true>>;
    static bool Placed(const SpanChunk& k, __m256i u, __m256i v, TilePlace& t) { return PlaceTile(k, u, v, t); }
    static void Draw(const Source& s, const SpanChunk& k, __m256i u, __m256i v, const TilePlace& t, uint8_t* out,
                     ptrdiff_t stride)
    {
        const __m256i lastX = _mm256_max_epi32(u, _mm256_add_epi32(u, k.stepX7));
        const __m256i beyond = _mm256_cmpgt_epi32(lastX, LoadAligned(k.above));
        if (!_mm256_testz_si256(beyond, beyond))
            return t.split ? NarrowColumns<Bytes, true, true>(s, k, u, v, t, out, stride)
                           : NarrowColumns<Bytes, false, true>(s, k, u, v, t, out, stride);
        if (t.split)
            NarrowColumns<Bytes, true, false>(s, k, u, v, t, out, stride);
        else
            NarrowColumns<Bytes, false, false>(s, k, u, v, t, out, stride);
    }
};

// The bilinear chunk of form C, with the prefetch distances in Bytes pixels
// and, for form A, the nearest pixel only where x > edge.
template <int Bytes>
void MakeNarrowChunk(const Source& s, const WideColumn* c, SpanChunk& k)
{
    MakeChunk<true>(s, c, k);
    for (int j = 0; j < 8; ++j) {
        k.ahead[j] = k.ahead[j] / 4 * Bytes;
        if constexpr (Bytes == 3)
            k.above[j] = static_cast<int32_t>(
                std::clamp<int64_t>(s.bilinearEdge - ((c[j].x >> 16) << 16), INT32_MIN, INT32_MAX));
    }
}

// kSpan32: equals Nearest<4>; kSpanFormC: equals Bilinear<FormC, false>;
// kSpanFormB: Bilinear<FormB, false>; kSpanFormA24: Bilinear<FormA<3>, true>.
template <WideKernel Kernel>
void SpanRows(const Source& s, const WideColumn* columns, int rows, uint8_t* out, ptrdiff_t stride)
{
    constexpr bool kBilinear = Kernel != WideKernel::kSpan32;
    constexpr int kBytes = Kernel == WideKernel::kSpanFormB ? 2 : Kernel == WideKernel::kSpanFormA24 ? 3 : 4;
    for (int half = 0; half < 2; ++half) {
        WideColumn c[8];
        std::copy(columns + half * 8, columns + half * 8 + 8, c);
        for (int done = 0; done < rows;) {
            const int n = std::min(ChunkRows<kBilinear>(c), rows - done);
            SpanChunk k;
            uint8_t* at = out + half * 8 * kBytes + done * stride;
            if constexpr (kBytes != 4) {
                MakeNarrowChunk<kBytes>(s, c, k);
                SpanTiles<NarrowTiles<kBytes>>(s, k, c, n, at, stride);
            } else if constexpr (kBilinear) {
                MakeChunk<true>(s, c, k);
                SpanTiles<FormCTiles>(s, k, c, n, at, stride);
            } else {
                MakeChunk<false>(s, c, k);
                if (const NearestForm form = FormOf(k); form == NearestForm::kWide)
                    SpanTiles<NearestTiles<NearestForm::kWide>>(s, k, c, n, at, stride);
                else if (form == NearestForm::kPaired)
                    SpanTiles<NearestTiles<NearestForm::kPaired>>(s, k, c, n, at, stride);
                else if (form == NearestForm::kClose)
                    SpanTiles<NearestTiles<NearestForm::kClose>>(s, k, c, n, at, stride);
                else
                    SpanTiles<NearestTiles<NearestForm::kNarrow>>(s, k, c, n, at, stride);
            }
            for (WideColumn& w : c) {
                w.x += n * w.stepX;
                w.y += n * w.stepY;
            }
            done += n;
        }
    }
}

template <bool Hw>
void RunGathering(WideKernel kernel, const Source& s, const WideColumn* columns, int rows, uint8_t* out,
                  ptrdiff_t stride)
{
    switch (kernel) {
    case WideKernel::kGather8: GatherNearest<1, Hw>(s, columns, rows, out, stride); break;
    case WideKernel::kGather16: GatherNearest<2, Hw>(s, columns, rows, out, stride); break;
    case WideKernel::kGather24: GatherNearest<3, Hw>(s, columns, rows, out, stride); break;
    case WideKernel::kGather32: GatherNearest<4, Hw>(s, columns, rows, out, stride); break;
    case WideKernel::kGatherFormC: GatherFormC<Hw>(s, columns, rows, out, stride); break;
    case WideKernel::kGatherFormB: GatherFormAB<2, Hw>(s, columns, rows, out, stride); break;
    case WideKernel::kGatherFormA24: GatherFormAB<3, Hw>(s, columns, rows, out, stride); break;
    default: break;
    }
}

} // namespace

void RunWideKernel(WideKernel kernel, const Source& s, const WideColumn* columns, int rows, uint8_t* out,
                   ptrdiff_t stride, GatherLoads loads)
{
    if (loads == GatherLoads::kHardware || (loads == GatherLoads::kBest && FastGathers()))
        RunGathering<true>(kernel, s, columns, rows, out, stride);
    else
        RunGathering<false>(kernel, s, columns, rows, out, stride);
    switch (kernel) {
    case WideKernel::kSpan32: SpanRows<WideKernel::kSpan32>(s, columns, rows, out, stride); break;
    case WideKernel::kSpanFormC: SpanRows<WideKernel::kSpanFormC>(s, columns, rows, out, stride); break;
    case WideKernel::kSpanFormB: SpanRows<WideKernel::kSpanFormB>(s, columns, rows, out, stride); break;
    case WideKernel::kSpanFormA24: SpanRows<WideKernel::kSpanFormA24>(s, columns, rows, out, stride); break;
    default: break;
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else  // no wide kernels on this target

bool WideKernelsAvailable()
{
    return false;
}

bool FastGathers()
{
    return false;
}

void RunWideKernel(WideKernel, const Source&, const WideColumn*, int, uint8_t*, ptrdiff_t, GatherLoads) {}

#endif

} // namespace vorlinde::cylinder
