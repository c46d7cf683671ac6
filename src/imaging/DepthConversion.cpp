#include <cstring>
#include <new>

#include "imaging/MemoryImage.h"
#include "imaging/PixelGeometry.h"

namespace vorlinde {

using pixel_geometry::PackedBufferBytes;

namespace {

constexpr int kPhaseDepthReduction = 1;

// One row of pixels from depth From to depth To. Each conversion is one
// specialisation, picked once per image by the caller; the row loop itself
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
// receives round(0.375 * (v - 8 * (v >> 3))). v is never negative, so
// v - 8 * (v >> 3) is v & 7 and the rounded carry (add 0.5, truncate) comes
// from a table of eight. Only two carry rows exist: the one being read and
// the one being written, swapped after every row.
template <>
struct RowConversion<24, 16> {
    static constexpr int kCarry[8] = {0, 0, 1, 1, 2, 2, 2, 3};

    std::unique_ptr<int[]> carryA;
    std::unique_ptr<int[]> carryB;
    int* current = nullptr;
    int* next = nullptr;

    bool Prepare(uint32_t width) {
        const size_t count = (size_t(width) + 1) * 3;
        carryA.reset(new (std::nothrow) int[count]());
        carryB.reset(new (std::nothrow) int[count]());
        if (!carryA || !carryB) return false;
        current = carryA.get();
        next = carryB.get();
        return true;
    }

    void operator()(const uint8_t* src, uint8_t* dst, uint32_t width) {
        const int* in = current;
        int* out = next;
        for (uint32_t j = 0; j < width; ++j, src += 3, dst += 2, in += 3, out += 3) {
            unsigned fields[3];
            for (int c = 0; c < 3; ++c) {
                const int v = src[c] + in[c];
                const int q = v >> 3;
                fields[c] = q > 31 ? 31u : unsigned(q);
                out[c] = kCarry[v & 7];
            }
            const unsigned word = fields[0] | fields[1] << 5 | fields[2] << 10;
            dst[0] = uint8_t(word);
            dst[1] = uint8_t(word >> 8);
        }
        std::swap(current, next);
    }
};

// Allocates the packed target, runs the row conversion over every row and
// replaces the pixels. Nothing changes unless every allocation succeeded.
template <uint32_t From, uint32_t To>
int ConvertRows(CMemoryImage& image, IProgress* progress) {
    if (uint64_t(image.width) * (From / 8) > image.stride && image.height != 0) return kImageBadArgument;
    uint32_t outStride = 0;
    size_t total = 0;
    if (!PackedBufferBytes(image.width, image.height, To / 8, &outStride, &total)) return kImageOutOfMemory;
    auto buffer = AllocatePixels(total);
    if (!buffer) return kImageOutOfMemory;
    RowConversion<From, To> row;
    if (!row.Prepare(image.width)) return kImageOutOfMemory;

    if (progress) progress->Begin(kPhaseDepthReduction);
    const uint8_t* src = image.Pixels();
    for (uint32_t r = 0; r < image.height; ++r) {
        row(src + size_t(r) * image.stride, buffer.get() + size_t(r) * outStride, image.width);
        if (progress) progress->Step(int(double(r) * 100.0 / image.height));
    }
    if (progress) progress->End();
    image.Adopt(std::move(buffer), image.width, image.height, outStride, To);
    return kImageOk;
}

} // namespace

int CMemoryImage::ConvertTo16(IProgress* progress) {
    if (!pixels || depth == 16) return kImageOk;
    if (depth != 24) return kImageBadDepth;
    return ConvertRows<24, 16>(*this, progress);
}

int CMemoryImage::ConvertTo24(IProgress*) {
    if (!pixels) return kImageOk;
    // 32-bit pictures are carried as they are.
    if (depth == 32) return kImageOk;
    if (depth != 24) return kImageBadDepth;
    if (uint64_t(width) * 3 == stride) return kImageOk;
    return ConvertRows<24, 24>(*this, nullptr);
}

int CMemoryImage::ConvertTo32(IProgress*) {
    if (!pixels || depth == 32) return kImageOk;
    if (depth != 24) return kImageBadDepth;
    return ConvertRows<24, 32>(*this, nullptr);
}

int CMemoryImage::ConvertToDepth(uint32_t targetDepth, IProgress* progress) {
    // The answer says whether the depth is one the screen can have, not
    // whether the pixels changed.
    switch (targetDepth) {
    case 8:
    case 16: ConvertTo16(progress); return 1;
    case 24: ConvertTo24(progress); return 1;
    case 32: ConvertTo32(progress); return 1;
    default: return 2;
    }
}

} // namespace vorlinde
