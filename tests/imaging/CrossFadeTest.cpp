/*
 * Checks CrossFade, which blends a source raster into a destination raster in place, at 16, 24 and
 * 32 bits per pixel. FadePair holds both rasters with separate strides and passes them on, and
 * Channels unpacks a pixel so that one rule can be checked at every depth. The tests go from a
 * single worked blend over the end points to random rasters compared with the fixed-point formula,
 * then to refused arguments. Padding and the destination's fourth byte have to come through
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "imaging/MemoryImage.h"

namespace vorlinde {
namespace {

// Two rasters of equal size with their own strides (padding filled with a marker).
struct FadePair {
    // The strides must stay declared before the buffers: members are initialised in declaration
    // order, and the buffer sizes are computed from them.
    int width, height, depth, dstStride, srcStride;
    std::vector<uint8_t> dst, src;

    FadePair(int w, int h, int d, int dstPad = 0, int srcPad = 0)
        : width(w), height(h), depth(d), dstStride(w * d / 8 + dstPad), srcStride(w * d / 8 + srcPad),
          dst(size_t(dstStride) * h, 0xEE), src(size_t(srcStride) * h, 0xDD) {}

    int bpp() const { return depth / 8; }
    uint8_t* dstPixel(int x, int y) { return dst.data() + size_t(y) * dstStride + size_t(x) * bpp(); }
    uint8_t* srcPixel(int x, int y) { return src.data() + size_t(y) * srcStride + size_t(x) * bpp(); }
    int Fade(double factor) {
        return CrossFade(dst.data(), width, height, dstStride, src.data(), srcStride, factor, depth);
    }

    // Sets every pixel's channels (blue, green, red) to the given values; the
    // fourth byte of 32-bit pixels gets `extra`.
    void FillChannels(bool ofDst, unsigned value, uint8_t extra) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = ofDst ? dstPixel(x, y) : srcPixel(x, y);
                if (depth == 16) {
                    // Five bits per channel, so value must not exceed 31, or it would spill into
                    // the next channel.
                    const unsigned word = value << 10 | value << 5 | value;
                    p[0] = uint8_t(word);
                    p[1] = uint8_t(word >> 8);
                } else {
                    p[0] = p[1] = p[2] = uint8_t(value);
                    if (depth == 32) p[3] = extra;
                }
            }
        }
    }
};

// The channels of one pixel, in the order blue, green, red.
std::vector<unsigned> Channels(const uint8_t* p, int depth) {
    if (depth == 16) {
        const unsigned word = unsigned(p[0]) | unsigned(p[1]) << 8;
        return {word & 31, (word >> 5) & 31, (word >> 10) & 31};
    }
    return {p[0], p[1], p[2]};
}

class CrossFadeDepthTest : public testing::TestWithParam<int> {};

// The exact blend is 15.5, and the shift drops the fraction. A width of 19 is odd, so a loop
// working on groups of pixels has some left over.
TEST_P(CrossFadeDepthTest, HalfWayBetweenTenAndTwentyOneIsFifteen) {
    // (32768 * 10 + 32768 * 21) >> 16 = 15.
    FadePair pair(19, 3, GetParam());
    pair.FillChannels(true, 10, 0x11);
    pair.FillChannels(false, 21, 0x22);
    ASSERT_EQ(pair.Fade(0.5), kImageOk);
    for (int y = 0; y < pair.height; ++y) {
        for (int x = 0; x < pair.width; ++x) {
            ASSERT_EQ(Channels(pair.dstPixel(x, y), pair.depth), (std::vector<unsigned>{15, 15, 15})) << x;
            if (pair.depth == 32) {
                ASSERT_EQ(pair.dstPixel(x, y)[3], 0x11) << x;
            }
        }
    }
}

TEST_P(CrossFadeDepthTest, EndpointsKeepDestinationOrCopySource) {
    const int depth = GetParam();
    struct Case {
        double factor;
        unsigned expected;
    };
    // Out-of-range factors are held to the nearest end; NaN counts as 0.
    const Case cases[] = {{0.0, 9}, {1.0, 27}, {-0.5, 9}, {2.0, 27}, {std::numeric_limits<double>::quiet_NaN(), 9}};
    for (const Case& c : cases) {
        // Different padding on the two sides makes mixed-up strides show.
        FadePair pair(13, 2, depth, 3, 5);
        pair.FillChannels(true, 9, 0x11);
        pair.FillChannels(false, 27, 0x22);
        ASSERT_EQ(pair.Fade(c.factor), kImageOk);
        for (int y = 0; y < pair.height; ++y) {
            for (int x = 0; x < pair.width; ++x) {
                ASSERT_EQ(Channels(pair.dstPixel(x, y), depth), (std::vector<unsigned>(3, c.expected))) << c.factor;
                if (depth == 32) {
                    ASSERT_EQ(pair.dstPixel(x, y)[3], 0x11) << c.factor;
                }
            }
            // Looks at the bytes behind the last pixel of the row, which FadePair filled with
            // 0xEE.
            for (int p = pair.width * pair.bpp(); p < pair.dstStride; ++p)
                ASSERT_EQ(pair.dst[size_t(y) * pair.dstStride + p], 0xEE) << "padding touched";
        }
    }
}

TEST_P(CrossFadeDepthTest, EveryPixelFollowsTheFixedPointBlend) {
    // Random rasters of many widths (so every tail length occurs) against the
    // per-channel rule with truncated 16.16 weights.
    const int depth = GetParam();
    const unsigned channelMax = depth == 16 ? 31 : 255;
    // Seeded with the depth, so a failure can be repeated with the same data.
    std::mt19937 random(depth);
    for (double factor : {0.25, 0.3, 0.5, 0.7071, 1e-6, 0.999999}) {
        // Both weights are truncated separately and may add up to 65535 instead of 65536. At 0.3
        // they are 45875 and 19660, so even 255 blended with 255 gives 254.
        const uint32_t w1 = uint32_t((1.0 - factor) * 65536.0);
        const uint32_t w2 = uint32_t(factor * 65536.0);
        for (int width = 1; width <= 37; ++width) {
            FadePair pair(width, 3, depth, width % 4, (width * 3) % 5);
            for (auto& b : pair.dst) b = uint8_t(random());
            for (auto& b : pair.src) b = uint8_t(random());
            // Bit 15 belongs to no channel. It is cleared in both inputs, so it can be required to
            // be clear in the result.
            if (depth == 16) {
                for (int y = 0; y < pair.height; ++y)
                    for (int x = 0; x < width; ++x) pair.dstPixel(x, y)[1] &= 0x7F, pair.srcPixel(x, y)[1] &= 0x7F;
            }
            // The blend overwrites dst, so the expected values need a copy of it from before.
            const std::vector<uint8_t> before = pair.dst;
            ASSERT_EQ(pair.Fade(factor), kImageOk);
            for (int y = 0; y < pair.height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const size_t at = size_t(y) * pair.dstStride + size_t(x) * pair.bpp();
                    const auto d = Channels(before.data() + at, depth);
                    const auto s = Channels(pair.srcPixel(x, y), depth);
                    const auto got = Channels(pair.dstPixel(x, y), depth);
                    for (int c = 0; c < 3; ++c) {
                        const unsigned expected = (w1 * d[c] + w2 * s[c]) >> 16;
                        // Guards the formula itself: the weights never sum to more than 65536, so
                        // a blend cannot exceed the larger input.
                        ASSERT_LE(expected, channelMax);
                        ASSERT_EQ(got[c], expected) << "factor " << factor << " width " << width << " x " << x;
                    }
                    if (depth == 32) {
                        ASSERT_EQ(pair.dstPixel(x, y)[3], before[at + 3]);
                    }
                    if (depth == 16) {
                        ASSERT_EQ(pair.dstPixel(x, y)[1] & 0x80, 0);
                    }
                }
                // The padding was filled with random bytes too, so it is compared with the copy
                // instead of a marker.
                for (int p = width * pair.bpp(); p < pair.dstStride; ++p)
                    ASSERT_EQ(pair.dst[size_t(y) * pair.dstStride + p], before[size_t(y) * pair.dstStride + p]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, CrossFadeDepthTest, testing::Values(16, 24, 32),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bit"; });

TEST(CrossFade, RefusesMissingBuffersAndOtherDepths) {
    // 64 bytes hold exactly 4 rows of 16, enough for 4 x 4 pixels at 32 bits.
    std::vector<uint8_t> a(64), b(64);
    EXPECT_EQ(CrossFade(nullptr, 4, 4, 16, b.data(), 16, 0.5, 32), kImageBadArgument);
    EXPECT_EQ(CrossFade(a.data(), 4, 4, 16, nullptr, 16, 0.5, 32), kImageBadArgument);
    EXPECT_EQ(CrossFade(a.data(), -1, 4, 16, b.data(), 16, 0.5, 32), kImageBadArgument);
    for (int depth : {0, 8, 15, 48}) EXPECT_EQ(CrossFade(a.data(), 4, 4, 16, b.data(), 16, 0.5, depth), kImageUnsupported);
    // An empty area is no error: zero sizes succeed with nothing to blend, while the negative
    // width above is a bad argument.
    EXPECT_EQ(CrossFade(a.data(), 0, 0, 16, b.data(), 16, 0.5, 24), kImageOk);
}

} // namespace
} // namespace vorlinde
