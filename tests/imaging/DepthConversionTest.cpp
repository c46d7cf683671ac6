/*
 * Pins down how CMemoryImage moves 24-bit pixels to 16 or 32 bits and repacks padded rows.
 * Reduction to 5-5-5 runs from the top row down: each byte plus its channel's carry from the pixel
 * above is divided by 8, the quotient is capped at 31, and 0.375 of the remainder, rounded, goes
 * to the row below. The later tests fix the contract around the converters: result rows are
 * packed, a refused or failed conversion leaves the image as it was, and ConvertToDepth answers
 * something other than the converters' status.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "imaging/MemoryImage.h"
#include "imaging/RasterFixtures.h"

namespace vorlinde {
namespace {

using test::MakeImage;
using test::MakePatternImage;
using test::Pack555;
using test::PatternByte;
using test::StateOf;
using test::Word16;

// ---- Reduction to 16 bits --------------------------------------------------

TEST(ConvertTo16, WhiteStaysAtTheTopOfEveryChannel) {
    CMemoryImage image;
    test::MakeSolid24(image, 7, 9, 255, 255, 255);
    ASSERT_EQ(image.ConvertTo16(nullptr), kImageOk);
    ASSERT_EQ(image.depth, 16u);
    // Seven pixels of two bytes make 14, so result rows are not padded to a multiple of four.
    ASSERT_EQ(image.stride, 14u);
    // White overflows from the second row on: 255 plus a carry of 3 is 258, and 258 / 8 is 32,
    // which without the cap would spill into the neighbouring channel's bits.
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 7; ++x) ASSERT_EQ(Word16(image, x, y), 0x7FFF) << x << "," << y;
}

TEST(ConvertTo16, FirstRowIsPlainTruncation) {
    // One row holding every byte value in each channel, shifted per channel.
    CMemoryImage image;
    // A single row has nothing above it to carry from. The offset of 85 keeps the channels of a
    // pixel apart, so a swap would show: x = 200 gives blue 200, green 29 and red 114, packed as
    // 25, 3 and 14.
    MakeImage(image, 256, 1, 24, [](uint32_t x, uint32_t, uint32_t b) { return uint8_t(x + 85 * b); });
    ASSERT_EQ(image.ConvertTo16(nullptr), kImageOk);
    for (uint32_t x = 0; x < 256; ++x) {
        const unsigned blue = x & 255, green = (x + 85) & 255, red = (x + 170) & 255;
        ASSERT_EQ(Word16(image, x, 0), Pack555(red >> 3, green >> 3, blue >> 3)) << x;
    }
}

TEST(ConvertTo16, CarryComesOnlyFromThePixelAbove) {
    // Column 0 is worked by hand; column 1 is black, so any error leaking
    // sideways from column 0 would show there.
    //
    // blue 13, 13, 13:  v=13 -> 1, carry round(0.375*5)=2;  v=15 -> 1, carry round(0.375*7)=3;  v=16 -> 2
    // green 7, 7, 7:    v=7 -> 0, carry 3;                  v=10 -> 1, carry round(0.375*2)=1;  v=8 -> 1
    // red 255, 255, 255: v=255 -> 31, carry 3;              v=258 -> 32 capped 31;              -> 31
    const uint8_t column0[3] = {13, 7, 255};
    CMemoryImage image;
    MakeImage(image, 2, 3, 24, [&](uint32_t x, uint32_t, uint32_t b) { return x == 0 ? column0[b] : uint8_t(0); });
    ASSERT_EQ(image.ConvertTo16(nullptr), kImageOk);
    EXPECT_EQ(Word16(image, 0, 0), Pack555(31, 0, 1));
    EXPECT_EQ(Word16(image, 0, 1), Pack555(31, 1, 1));
    EXPECT_EQ(Word16(image, 0, 2), Pack555(31, 1, 2));
    for (uint32_t y = 0; y < 3; ++y) EXPECT_EQ(Word16(image, 1, y), 0) << y;
}

TEST(ConvertTo16, CarryRunsDownALongColumn) {
    // Byte 4: v=4 -> 0, carry round(0.375*4)=2; then v=6 -> 0, carry
    // round(0.375*6)=2, and so on: v stays 6 and the output never reaches 1.
    // Byte 6: v=6 -> 0, carry 2; v=8 -> 1, carry 0; v=6 -> 0 ... alternating.
    CMemoryImage image;
    MakeImage(image, 2, 6, 24, [](uint32_t x, uint32_t, uint32_t) { return uint8_t(x == 0 ? 4 : 6); });
    ASSERT_EQ(image.ConvertTo16(nullptr), kImageOk);
    for (uint32_t y = 0; y < 6; ++y) {
        EXPECT_EQ(Word16(image, 0, y), 0) << y;
        const unsigned q = y % 2;
        EXPECT_EQ(Word16(image, 1, y), Pack555(q, q, q)) << y;
    }
}

TEST(ConvertTo16, MatchesAFloatingPointWalkOfTheRuleAtEveryWidth) {
    // Bright random pixels (so the cap is hit often) at widths that leave
    // every possible remainder after whole 16-byte blocks.
    std::mt19937 random(7);
    // Three bytes per pixel and blocks of 16 share no factor, so widths 1 to 16 already give each
    // remainder once; 17 to 23 repeat some of them behind three or more whole blocks.
    for (uint32_t width = 1; width <= 23; ++width) {
        const uint32_t height = 9;
        std::vector<uint8_t> bytes(size_t(width) * height * 3);
        for (auto& b : bytes) b = uint8_t(200 + random() % 56);
        CMemoryImage image;
        MakeImage(image, width, height, 24, [&](uint32_t x, uint32_t y, uint32_t b) { return bytes[(y * width + x) * 3 + b]; });
        ASSERT_EQ(image.ConvertTo16(nullptr), kImageOk);

        // One carry for each column and channel, zero for the first row and kept from row to row.
        // It is made anew for each width, since a carry must not pass from one image to the next.
        std::vector<double> carry(size_t(width) * 3, 0.0);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                unsigned field[3];
                for (uint32_t c = 0; c < 3; ++c) {
                    const double v = bytes[(y * width + x) * 3 + c] + carry[x * 3 + c];
                    const double q = std::floor(v / 8);
                    field[c] = q > 31 ? 31 : unsigned(q);
                    // The remainder comes from the uncapped q: 258 gives q = 32, 2 left over and a
                    // carry of 1. Taken from the capped 31 it would be 10 left over and a carry of
                    // 4.
                    carry[x * 3 + c] = std::trunc(0.375 * (v - 8 * q) + 0.5);
                }
                // The fields are in memory order, blue first, while Pack555 takes red first.
                ASSERT_EQ(Word16(image, x, y), Pack555(field[2], field[1], field[0])) << width << ": " << x << "," << y;
            }
        }
    }
}

TEST(ConvertTo16, PaddedSourceRowsArePackedAndSkipped) {
    CMemoryImage image;
    // Each source row is 9 bytes of pixels in a stride of 12. Padding taken for pixels would make
    // the result differ from that of the packed twin.
    MakePatternImage(image, 3, 4, 24, 12);
    CMemoryImage packed;
    MakePatternImage(packed, 3, 4, 24);
    ASSERT_EQ(image.ConvertTo16(nullptr), kImageOk);
    ASSERT_EQ(packed.ConvertTo16(nullptr), kImageOk);
    EXPECT_EQ(image.stride, 6u);
    EXPECT_EQ(std::memcmp(image.Pixels(), packed.Pixels(), 24), 0);
}

TEST(ConvertTo16, ReportsProgressPerRow) {
    CMemoryImage image;
    test::MakeSolid24(image, 2, 3, 1, 2, 3);
    test::RecordingProgress progress;
    ASSERT_EQ(image.ConvertTo16(&progress), kImageOk);
    // The steps match y * 100 / 3 rounded down for rows 0 to 2, so 100 is not reported before the
    // end.
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"B1", "S0", "S33", "S66", "E"}));
}

// ---- Repacking and expansion -----------------------------------------------

TEST(ConvertTo24, PaddedRowsBecomePackedWithSamePixels) {
    CMemoryImage image;
    MakePatternImage(image, 5, 3, 24, 16);
    // The 1 says only that 24 is a depth ConvertToDepth knows. The stride going from 16 to 15 is
    // what shows the repacking.
    EXPECT_EQ(image.ConvertToDepth(24, nullptr), 1);
    ASSERT_EQ(image.depth, 24u);
    ASSERT_EQ(image.stride, 15u);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            for (uint32_t b = 0; b < 3; ++b) ASSERT_EQ(test::PixelAt(image, x, y)[b], PatternByte(x, y, b));
}

// Nothing to do counts as success, and ConvertTo24 does not reduce 32 bits, so a caller that needs
// exactly 24 has to look at the depth afterwards.
TEST(ConvertTo24, PackedAndThirtyTwoBitImagesStayAsTheyAre) {
    for (uint32_t depth : {24u, 32u}) {
        CMemoryImage image;
        MakePatternImage(image, 3, 2, depth);
        const auto before = StateOf(image);
        EXPECT_EQ(image.ConvertTo24(nullptr), kImageOk) << depth;
        EXPECT_EQ(StateOf(image), before) << depth;
    }
}

TEST(ConvertTo32, ExpandsToBlueGreenRedOpaque) {
    CMemoryImage image;
    // The padded source stride, 9 + 3, equals the 3 * 4 of the result, so the stride alone cannot
    // show the conversion; the pixel bytes do.
    MakePatternImage(image, 3, 2, 24, 12);
    ASSERT_EQ(image.ConvertTo32(nullptr), kImageOk);
    ASSERT_EQ(image.depth, 32u);
    ASSERT_EQ(image.stride, 12u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(test::PixelBytes(image, x, y),
                      (std::vector<uint8_t>{PatternByte(x, y, 0), PatternByte(x, y, 1), PatternByte(x, y, 2), 255}));
}

// ---- Refusals and failures -------------------------------------------------

enum class Target { k16, k24, k32 };

// Passes on the converter's own status, which ConvertToDepth would hide.
int Convert(CMemoryImage& image, Target target) {
    switch (target) {
    case Target::k16: return image.ConvertTo16(nullptr);
    case Target::k24: return image.ConvertTo24(nullptr);
    default: return image.ConvertTo32(nullptr);
    }
}

TEST(DepthConversion, UnsupportedSourcesAreRefusedUnchanged) {
    struct Case {
        Target target;
        uint32_t sourceDepth;
        int status;
    };
    const Case cases[] = {
        {Target::k16, 8, kImageBadDepth},  {Target::k16, 32, kImageBadDepth}, {Target::k16, 4, kImageBadDepth},
        {Target::k16, 16, kImageOk},       {Target::k24, 8, kImageBadDepth},  {Target::k24, 16, kImageBadDepth},
        {Target::k24, 1, kImageBadDepth},  {Target::k32, 8, kImageBadDepth},  {Target::k32, 16, kImageBadDepth},
        {Target::k32, 32, kImageOk},       {Target::k32, 15, kImageBadDepth},
    };
    for (const Case& c : cases) {
        CMemoryImage image;
        // Two rows of 32 bytes fill the buffer, and a row has room for four pixels even at 32
        // bits, so the depth is the only ground for a refusal.
        image.Adopt(AllocatePixels(64), 4, 2, 32, c.sourceDepth);
        const auto before = StateOf(image);
        EXPECT_EQ(Convert(image, c.target), c.status) << int(c.target) << " from " << c.sourceDepth;
        EXPECT_EQ(StateOf(image), before) << int(c.target) << " from " << c.sourceDepth;
    }
}

TEST(DepthConversion, NoPixelsMeansNothingToDo) {
    for (Target target : {Target::k16, Target::k24, Target::k32}) {
        CMemoryImage image;
        // With pixels present, depth 8 is refused by all three converters. kImageOk here means
        // that the test for an empty image comes before the test of the depth.
        image.depth = 8;
        EXPECT_EQ(Convert(image, target), kImageOk);
        EXPECT_EQ(image.depth, 8u);
    }
}

TEST(DepthConversion, ImpossibleBufferIsOutOfMemoryAndUnchanged) {
    for (Target target : {Target::k16, Target::k24, Target::k32}) {
        // Geometry whose target buffer exceeds the cap; the small stand-in
        // buffer is never read because allocation comes first.
        CMemoryImage image;
        // The stride is 4 more than the 300000 bytes of a row. With packed rows the 24-bit target
        // would have nothing to do and would never try to allocate.
        image.Adopt(AllocatePixels(64), 100000, 100000, 300004, 24);
        const auto before = StateOf(image);
        EXPECT_EQ(Convert(image, target), kImageOutOfMemory) << int(target);
        EXPECT_EQ(StateOf(image), before) << int(target);
    }
}

TEST(DepthConversion, OverlappingRowsAreRefused) {
    for (Target target : {Target::k16, Target::k24, Target::k32}) {
        CMemoryImage image;
        // Four pixels need 12 bytes, but the next row starts after 8. The 24-bit target has to
        // refuse this too rather than take it for padding to remove.
        image.Adopt(AllocatePixels(64), 4, 2, 8, 24);
        const auto before = StateOf(image);
        EXPECT_EQ(Convert(image, target), kImageBadArgument) << int(target);
        EXPECT_EQ(StateOf(image), before) << int(target);
    }
}

// The answer is 1 for a target of 8, 16, 24 or 32 and 2 for the others tried, whatever became of
// the pixels. A target of 8 ends at 16 bits, and 16 to 24 answers 1 with the image still at 16, so
// only the depth tells the outcome.
TEST(ConvertToDepth, AnswersWhetherTheDepthIsKnownNotWhetherItConverted) {
    struct Case {
        uint32_t sourceDepth, target;
        int answer;
        uint32_t depthAfter;
    };
    const Case cases[] = {
        {24, 8, 1, 16},  {24, 16, 1, 16}, {24, 24, 1, 24}, {24, 32, 1, 32},
        {32, 16, 1, 32}, // refused inside, still 1
        {16, 24, 1, 16}, {24, 15, 2, 24}, {24, 0, 2, 24},  {24, 48, 2, 24},
    };
    for (const Case& c : cases) {
        CMemoryImage image;
        MakePatternImage(image, 3, 2, c.sourceDepth);
        EXPECT_EQ(image.ConvertToDepth(c.target, nullptr), c.answer) << c.sourceDepth << " -> " << c.target;
        EXPECT_EQ(image.depth, c.depthAfter) << c.sourceDepth << " -> " << c.target;
    }
}

} // namespace
} // namespace vorlinde
