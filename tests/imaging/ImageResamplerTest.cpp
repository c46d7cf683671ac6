#include "imaging/ImageResampler.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vorlinde {
namespace {

// A 24-bit source whose pixel (x, y) is value(x, y) + channel.
struct Source {
    Source(int32_t w, int32_t h, const std::function<int(int32_t, int32_t)>& value, int32_t padding = 0)
        : width(w), height(h), stride(w * 3 + padding), bytes(size_t(stride) * h, 0xEE)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    bytes[size_t(y) * stride + size_t(x) * 3 + c] = static_cast<uint8_t>(value(x, y) + c);
    }
    int32_t width, height, stride;
    std::vector<uint8_t> bytes;
};

struct Output {
    std::unique_ptr<uint8_t[]> pixels;
    int32_t width = -1, height = -1, stride = -1;
    const uint8_t* At(int32_t x, int32_t y) const { return pixels.get() + size_t(y) * stride + size_t(x) * 3; }
};

bool Reduce(const Source& s, double target, Output& out)
{
    CImageResampler resampler;
    resampler.Attach(s.bytes.data(), s.width, s.height, s.stride);
    if (!resampler.SetTargetHeight(target) || !resampler.Run())
        return false;
    resampler.Detach(&out.pixels, &out.width, &out.height, &out.stride);
    return out.pixels != nullptr;
}

struct GeometryCase {
    int32_t width, height;
    double target;
    int32_t outWidth, outHeight, outStride;
};

class ResamplerGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

// Width is the real target width truncated, height the target rounded, rows
// padded to 4 bytes.
TEST_P(ResamplerGeometryTest, OutputSize)
{
    const GeometryCase c = GetParam();
    CImageResampler resampler;
    std::vector<uint8_t> pixels(size_t(c.width) * c.height * 3, 0);
    resampler.Attach(pixels.data(), c.width, c.height, c.width * 3);
    ASSERT_TRUE(resampler.SetTargetHeight(c.target));
    ASSERT_TRUE(resampler.Run());
    Output out;
    resampler.Detach(&out.pixels, &out.width, &out.height, &out.stride);
    EXPECT_EQ(out.width, c.outWidth);
    EXPECT_EQ(out.height, c.outHeight);
    EXPECT_EQ(out.stride, c.outStride);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResamplerGeometryTest,
                         ::testing::Values(GeometryCase{4000, 1000, 500, 2000, 500, 6000},
                                           GeometryCase{4000, 1000, 333, 1332, 333, 3996},
                                           GeometryCase{10, 10, 4.6, 4, 5, 12}, // 4.6 wide, 5 rows
                                           GeometryCase{7, 5, 2, 2, 2, 8},      // 2.8 wide
                                           GeometryCase{3, 1000, 999.4, 2, 999, 8}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

struct RefusedCase {
    int32_t width, height;
    double target;
};

class ResamplerRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ResamplerRefusalTest, IsRefusedAndRunProducesNothing)
{
    const RefusedCase c = GetParam();
    std::vector<uint8_t> pixels(size_t(c.width) * c.height * 3, 0);
    CImageResampler resampler;
    resampler.Attach(pixels.data(), c.width, c.height, c.width * 3);
    EXPECT_FALSE(resampler.SetTargetHeight(c.target));
    EXPECT_FALSE(resampler.Run());
    Output out;
    resampler.Detach(&out.pixels, &out.width, &out.height, &out.stride);
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_EQ(out.width, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ResamplerRefusalTest,
    ::testing::Values(RefusedCase{40, 10, 10},   // the current height
                      RefusedCase{40, 10, 12},   // larger
                      RefusedCase{40, 10, 9.5},  // rounds to the current height
                      RefusedCase{40, 10, 1.0},  // at most one row
                      RefusedCase{40, 10, 0.5}, RefusedCase{40, 10, 0}, RefusedCase{40, 10, -4},
                      RefusedCase{40, 10, std::numeric_limits<double>::quiet_NaN()},
                      RefusedCase{40, 10, 1e300},
                      RefusedCase{40, 1, 1.5},   // a one-row source
                      RefusedCase{1, 100, 50}), // the width would truncate to 0
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ResamplerTest, RunWithoutASourceOrTargetFails)
{
    CImageResampler resampler;
    EXPECT_FALSE(resampler.SetTargetHeight(5));
    EXPECT_FALSE(resampler.Run());
    std::vector<uint8_t> pixels(30 * 10 * 3);
    resampler.Attach(pixels.data(), 30, 10, 90);
    EXPECT_FALSE(resampler.Run());
}

// Whole-ratio reduction: each output pixel averages its block, except that the
// clamp of the right and bottom edges to the last index leaves the last source
// column and row out of the last footprint.
TEST(ResamplerTest, WholeRatioAveragesBlocks)
{
    const Source s(4, 4, [](int32_t x, int32_t y) { return 10 * x + 40 * y; });
    Output out;
    ASSERT_TRUE(Reduce(s, 2, out));
    ASSERT_EQ(out.width, 2);
    EXPECT_EQ(out.At(0, 0)[0], 25);  // (0 + 10 + 40 + 50) / 4
    EXPECT_EQ(out.At(1, 0)[0], 40);  // column 2 of rows 0 and 1
    EXPECT_EQ(out.At(0, 1)[0], 85);  // row 2 of columns 0 and 1
    EXPECT_EQ(out.At(1, 1)[0], 100); // pixel (2, 2)
    EXPECT_EQ(out.At(1, 1)[1], 101);
    EXPECT_EQ(out.At(1, 1)[2], 102);
}

// Ratio 1.5: fractional edge weights, the area division and truncation.
TEST(ResamplerTest, FractionalFootprintsWeighPartialPixels)
{
    const Source s(3, 3, [](int32_t x, int32_t y) { return 20 * x + 60 * y; });
    Output out;
    ASSERT_TRUE(Reduce(s, 2, out));
    // [0,1.5) x [0,1.5): (0 + 0.5*20 + 0.5*60 + 0.25*80) / 2.25 = 26.67
    EXPECT_EQ(out.At(0, 0)[0], 26);
    // [1.5,2] x [0,1.5): (0.5*20 + 0.25*80) / 0.75 = 40
    EXPECT_EQ(out.At(1, 0)[0], 40);
    // [0,1.5) x [1.5,2]: (0.5*60 + 0.25*80) / 0.75 = 66.67
    EXPECT_EQ(out.At(0, 1)[0], 66);
    EXPECT_EQ(out.At(1, 1)[0], 80);
}

TEST(ResamplerTest, SourcePaddingIsSkippedAndOutputPaddingIsZero)
{
    const Source padded(9, 6, [](int32_t x, int32_t y) { return 7 * x + 11 * y; }, 5);
    const Source packed(9, 6, [](int32_t x, int32_t y) { return 7 * x + 11 * y; });
    Output a, b;
    ASSERT_TRUE(Reduce(padded, 3, a));
    ASSERT_TRUE(Reduce(packed, 3, b));
    ASSERT_EQ(a.stride, 12); // 4 pixels of 3 bytes
    ASSERT_EQ(a.width, 4);
    for (int32_t y = 0; y < a.height; ++y) {
        for (int32_t x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(a.At(x, y)[c], b.At(x, y)[c]);
    }
    const Source wide(10, 6, [](int32_t, int32_t) { return 200; });
    Output w;
    ASSERT_TRUE(Reduce(wide, 3, w)); // 5 pixels: 15 bytes and one of padding
    ASSERT_EQ(w.stride, 16);
    for (int32_t y = 0; y < w.height; ++y)
        EXPECT_EQ(w.pixels[size_t(y) * 16 + 15], 0);
}

// Rounding the target height up can start the last footprint past the last
// source row; that row then takes the last source row instead of dividing by
// an empty area.
TEST(ResamplerTest, LastRowStartingBeyondTheSourceTakesTheLastRow)
{
    const Source s(6, 10, [](int32_t, int32_t y) { return 20 * y; });
    Output out;
    ASSERT_TRUE(Reduce(s, 5.5, out)); // 6 rows, each 1.82 source rows; row 5 starts at 9.09
    ASSERT_EQ(out.height, 6);
    for (int32_t x = 0; x < out.width; ++x) {
        EXPECT_EQ(out.At(x, 5)[0], 180);
        EXPECT_EQ(out.At(x, 5)[2], 182);
    }
}

TEST(ResamplerTest, UniformPictureStaysUniform)
{
    const Source s(1000, 1000, [](int32_t, int32_t) { return 90; });
    for (const double target : {2.0, 3.3, 7.0, 11.5, 333.0, 600.5, 999.0}) {
        SCOPED_TRACE(target);
        Output out;
        ASSERT_TRUE(Reduce(s, target, out));
        for (int32_t y = 0; y < out.height; ++y) {
            for (int32_t x = 0; x < out.width; ++x) {
                ASSERT_EQ(out.At(x, y)[0], 90) << x << "," << y;
                ASSERT_EQ(out.At(x, y)[2], 92) << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace vorlinde
