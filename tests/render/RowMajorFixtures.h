#pragma once

// Small row-major pictures for the sphere, object and flat renderer tests.
// A "coordinate" picture stores in every pixel where it stands, so a rendered
// output can be read back as the source column and memory row it sampled.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/MemoryImage.h"
#include "render/ViewRenderer.h"

namespace vorlinde::test {

inline int BytesPerPixel(int depth) { return depth / 8; }

// Pixel value packing (column, memory row) into depth bits: 32 bits 16 + 16,
// 24 bits 12 + 12, 16 bits 8 + 7 (bit 15 stays clear as in 5-5-5 pixels).
inline uint32_t EncodeCoordinate(uint32_t column, uint32_t row, int depth)
{
    switch (depth) {
    case 16: return column | row << 8;
    case 24: return column | row << 12;
    default: return column | row << 16;
    }
}

struct Coordinate {
    uint32_t column;
    uint32_t row;
    bool operator==(const Coordinate&) const = default;
};

inline Coordinate DecodeCoordinate(uint32_t value, int depth)
{
    switch (depth) {
    case 16: return {value & 0xFF, (value >> 8) & 0x7F};
    case 24: return {value & 0xFFF, (value >> 12) & 0xFFF};
    default: return {value & 0xFFFF, value >> 16};
    }
}

inline uint32_t LoadPixel(const uint8_t* p, int depth)
{
    uint32_t v = 0;
    std::memcpy(&v, p, static_cast<size_t>(BytesPerPixel(depth)));
    return v;
}

inline void StorePixel(uint8_t* p, uint32_t v, int depth)
{
    std::memcpy(p, &v, static_cast<size_t>(BytesPerPixel(depth)));
}

// A packed picture whose pixel (column, memory row) holds value(column, row).
template <typename Fn>
std::unique_ptr<CMemoryImage> MakeImage(uint32_t width, uint32_t height, int depth, Fn value)
{
    auto image = std::make_unique<CMemoryImage>();
    image->width = width;
    image->height = height;
    image->depth = static_cast<uint32_t>(depth);
    image->stride = width * static_cast<uint32_t>(BytesPerPixel(depth));
    // Exactly the pixel bytes, so that the sanitizers see any read beyond them.
    image->pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(image->stride) * height + (height == 0 ? 1 : 0));
    for (uint32_t r = 0; r < height; ++r) {
        for (uint32_t c = 0; c < width; ++c) {
            StorePixel(image->pixels.get() + r * image->stride + c * BytesPerPixel(depth), value(c, r), depth);
        }
    }
    return image;
}

inline std::unique_ptr<CMemoryImage> MakeCoordinateImage(uint32_t width, uint32_t height, int depth = 32)
{
    return MakeImage(width, height, depth,
                     [depth](uint32_t c, uint32_t r) { return EncodeCoordinate(c, r, depth); });
}

// An output raster of width x height pixels, every pixel preset to a marker.
struct Raster {
    int width;
    int height;
    int depth;
    int stride;
    std::vector<uint8_t> bytes;
    uint32_t marker;  // the preset value as it reads back at this depth

    Raster(int w, int h, int d, uint32_t fill = 0xFFFFFFFFu)
        : width(w), height(h), depth(d), stride(w * (d / 8)), bytes(static_cast<size_t>(w) * h * (d / 8)),
          marker(d >= 32 ? fill : fill & ((1u << d) - 1))
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Set(x, y, fill);
            }
        }
    }

    uint8_t* Data() { return bytes.data(); }
    uint32_t At(int x, int y) const
    {
        return LoadPixel(bytes.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * (depth / 8), depth);
    }
    void Set(int x, int y, uint32_t v)
    {
        StorePixel(bytes.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * (depth / 8), v, depth);
    }
    Coordinate CoordinateAt(int x, int y) const { return DecodeCoordinate(At(x, y), depth); }
    bool Untouched(int x, int y) const { return At(x, y) == marker; }
};

// The fixed answers of a renderer's limit queries: each reports its value with
// status 0, and a missing output is a bad argument.
struct FixedAnswers {
    double tiltLimit, setFov, maxFov, minFov, computeMaxFov, panMargin, panRange;
};

inline void ExpectFixedAnswers(CViewRenderer& view, const FixedAnswers& expected)
{
    struct Query {
        const char* what;
        int (*call)(CViewRenderer&, double*);
        double expected;
    };
    const Query queries[] = {
        {"GetTiltLimit", [](CViewRenderer& v, double* out) { return v.GetTiltLimit(out); }, expected.tiltLimit},
        {"SetFov", [](CViewRenderer& v, double* out) { return v.SetFov(out, 33); }, expected.setFov},
        {"GetMaxFov", [](CViewRenderer& v, double* out) { return v.GetMaxFov(out); }, expected.maxFov},
        {"GetMinFov", [](CViewRenderer& v, double* out) { return v.GetMinFov(out); }, expected.minFov},
        {"ComputeMaxFov", [](CViewRenderer& v, double* out) { return v.ComputeMaxFov(out, 640, 480); },
         expected.computeMaxFov},
        {"GetPanMargin", [](CViewRenderer& v, double* out) { return v.GetPanMargin(out); }, expected.panMargin},
        {"GetPanRange", [](CViewRenderer& v, double* out) { return v.GetPanRange(out); }, expected.panRange},
    };
    for (const Query& q : queries) {
        double value = -1;
        EXPECT_EQ(q.call(view, &value), kRenderOk) << q.what;
        EXPECT_EQ(value, q.expected) << q.what;
        EXPECT_EQ(q.call(view, nullptr), kRenderBadArgument) << q.what;
    }
}

// The coordinate conversions of the row-major renderers answer 0 and write nothing.
inline void ExpectConversionsWriteNothing(CViewRenderer& view)
{
    int x = -3;
    int y = -3;
    double a = -3;
    double b = -3;
    EXPECT_EQ(view.ScreenToSource(&x, &y, 1, 1), kRenderOk);
    EXPECT_EQ(view.SourceToAngles(&a, &b, 1, 1), kRenderOk);
    EXPECT_EQ(view.AnglesToSource(&x, &y, &a, &b), kRenderOk);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, -3);
    EXPECT_EQ(a, -3);
    EXPECT_EQ(b, -3);
}

} // namespace vorlinde::test
