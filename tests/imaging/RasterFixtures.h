#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imaging/MemoryImage.h"

namespace vorlinde::test {

// Value the padding bytes of a fixture carry, so tests can see them moved or dropped.
constexpr uint8_t kPadByte = 0xEE;

inline uint32_t BytesOf(uint32_t depth) { return depth / 8; }

// An image of w x h pixels; rowStride 0 means packed rows. Byte b of pixel
// (x, y) (y = row in memory order) is fill(x, y, b).
inline void MakeImage(CMemoryImage& image, uint32_t w, uint32_t h, uint32_t depth,
                      const std::function<uint8_t(uint32_t, uint32_t, uint32_t)>& fill, uint32_t rowStride = 0) {
    const uint32_t bpp = BytesOf(depth);
    const uint32_t stride = rowStride ? rowStride : w * bpp;
    auto buffer = AllocatePixels(size_t(stride) * h);
    std::memset(buffer.get(), kPadByte, size_t(stride) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t b = 0; b < bpp; ++b) buffer[size_t(y) * stride + x * bpp + b] = fill(x, y, b);
    image.Adopt(std::move(buffer), w, h, stride, depth);
}

// Every byte different from its neighbours in x, y and channel.
inline uint8_t PatternByte(uint32_t x, uint32_t y, uint32_t b) { return uint8_t(x * 7 + y * 31 + b * 101 + 3); }

inline void MakePatternImage(CMemoryImage& image, uint32_t w, uint32_t h, uint32_t depth, uint32_t rowStride = 0) {
    MakeImage(image, w, h, depth, PatternByte, rowStride);
}

// A single-colour 24-bit image (bytes blue, green, red).
inline void MakeSolid24(CMemoryImage& image, uint32_t w, uint32_t h, uint8_t blue, uint8_t green, uint8_t red) {
    const uint8_t bgr[3] = {blue, green, red};
    MakeImage(image, w, h, 24, [&](uint32_t, uint32_t, uint32_t b) { return bgr[b]; });
}

inline const uint8_t* PixelAt(const CMemoryImage& image, uint32_t x, uint32_t y) {
    return image.Pixels() + size_t(y) * image.stride + size_t(x) * BytesOf(image.depth);
}

inline std::vector<uint8_t> PixelBytes(const CMemoryImage& image, uint32_t x, uint32_t y) {
    const uint8_t* p = PixelAt(image, x, y);
    return std::vector<uint8_t>(p, p + BytesOf(image.depth));
}

inline uint16_t Word16(const CMemoryImage& image, uint32_t x, uint32_t y) {
    const uint8_t* p = PixelAt(image, x, y);
    return uint16_t(p[0] | p[1] << 8);
}

inline uint16_t Pack555(unsigned red, unsigned green, unsigned blue) {
    return uint16_t(red << 10 | green << 5 | blue);
}

// Geometry and buffer identity, to assert that a refused operation changed nothing.
struct ImageState {
    uint32_t width, height, stride, depth;
    const uint8_t* pixels;
    bool operator==(const ImageState&) const = default;
};

inline ImageState StateOf(const CMemoryImage& image) {
    return {image.width, image.height, image.stride, image.depth, image.Pixels()};
}

// Records progress calls as text: "B1", "S33", "E".
struct RecordingProgress : IProgress {
    std::vector<std::string> calls;
    void Begin(int phase) override { calls.push_back("B" + std::to_string(phase)); }
    void Step(int percent) override { calls.push_back("S" + std::to_string(percent)); }
    void End() override { calls.push_back("E"); }
};

} // namespace vorlinde::test
