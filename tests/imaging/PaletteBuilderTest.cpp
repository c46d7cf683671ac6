/*
 * Checks how CMemoryImage::BuildPalette turns the pixels of a 16-bit image into a 256-entry
 * palette. MakeRuns builds the input so that a test knows exactly how often each colour occurs,
 * BuildPalette counts and ranks the colours, and ColourOf strips the entries down to plain red,
 * green and blue for comparison. The remaining tests cover refused depths, counter overflow, a
 * second build on the same image and the order of progress calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/MemoryImage.h"
#include "imaging/RasterFixtures.h"

namespace vorlinde {
namespace {

using test::Pack555;

// A one-row 16-bit image made of runs: each run is (count, 5-5-5 word).
void MakeRuns(CMemoryImage& image, const std::vector<std::pair<uint32_t, uint16_t>>& runs) {
    uint32_t total = 0;
    for (const auto& run : runs) total += run.first;
    // Two bytes per pixel and no row padding, which is why the stride passed to Adopt is total *
    // 2.
    auto buffer = AllocatePixels(size_t(total) * 2);
    uint8_t* p = buffer.get();
    for (const auto& [count, word] : runs) {
        for (uint32_t i = 0; i < count; ++i, p += 2) {
            // Low byte first, the order in which test::Word16 puts a word together again.
            p[0] = uint8_t(word);
            p[1] = uint8_t(word >> 8);
        }
    }
    image.Adopt(std::move(buffer), total, 1, total * 2, 16);
}

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

Rgb ColourOf(const CPaletteEntry& e) { return {e.red, e.green, e.blue}; }

TEST(BuildPalette, OnlyForSixteenBitImages) {
    for (uint32_t depth : {8u, 24u, 32u, 0u}) {
        CMemoryImage image;
        // The pattern is built with a real depth, since depth 0 would give pixels of no bytes; the
        // field is overwritten afterwards to fake the bad value.
        test::MakePatternImage(image, 2, 2, depth ? depth : 8);
        image.depth = depth;
        EXPECT_EQ(image.BuildPalette(nullptr), kImageUnsupported) << depth;
        EXPECT_EQ(image.GetPalette(), nullptr);
    }
}

TEST(BuildPalette, FewColoursComeFirstByFrequencyAndTheRestIsBlack) {
    CMemoryImage image;
    // 5-bit channels lose their lowest bit: red 31 -> 15 -> 240, green 9 -> 4 -> 64.
    MakeRuns(image, {{3, Pack555(31, 0, 0)}, {7, Pack555(0, 9, 0)}, {5, Pack555(2, 4, 6)}});
    ASSERT_EQ(image.BuildPalette(nullptr), kImageOk);
    const CPalette* palette = image.GetPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->version, 0x300);
    // The order follows the counts 7, 5, 3 and not the order of the runs.
    EXPECT_EQ(ColourOf(palette->entries[0]), (Rgb{0, 64, 0}));
    EXPECT_EQ(ColourOf(palette->entries[1]), (Rgb{16, 32, 48}));
    EXPECT_EQ(ColourOf(palette->entries[2]), (Rgb{240, 0, 0}));
    for (size_t k = 3; k < 256; ++k) EXPECT_EQ(ColourOf(palette->entries[k]), (Rgb{0, 0, 0})) << k;
    for (const CPaletteEntry& e : palette->entries) EXPECT_EQ(e.flags, 4);
}

TEST(BuildPalette, NeighbouringFiveBitValuesShareOneEntry) {
    CMemoryImage image;
    // Blue 2 and 3 are both 12-bit blue 1; together they outnumber the 4 reds.
    MakeRuns(image, {{3, Pack555(0, 0, 2)}, {4, Pack555(20, 0, 0)}, {2, Pack555(0, 0, 3)}});
    ASSERT_EQ(image.BuildPalette(nullptr), kImageOk);
    EXPECT_EQ(ColourOf(image.GetPalette()->entries[0]), (Rgb{0, 0, 16}));
    EXPECT_EQ(ColourOf(image.GetPalette()->entries[1]), (Rgb{160, 0, 0}));
}

TEST(BuildPalette, CountsWrapAtSixteenBits) {
    CMemoryImage image;
    // 65538 greys count as 2, so the three blues rank first.
    MakeRuns(image, {{65538, Pack555(16, 16, 16)}, {3, Pack555(0, 0, 31)}});
    ASSERT_EQ(image.BuildPalette(nullptr), kImageOk);
    // 65538 - 65536 = 2, which is below 3; with wider counters the grey would take entry 0.
    EXPECT_EQ(ColourOf(image.GetPalette()->entries[0]), (Rgb{0, 0, 240}));
    EXPECT_EQ(ColourOf(image.GetPalette()->entries[1]), (Rgb{128, 128, 128}));
}

TEST(BuildPalette, RebuildReplacesThePalette) {
    CMemoryImage image;
    MakeRuns(image, {{2, Pack555(31, 31, 31)}});
    ASSERT_EQ(image.BuildPalette(nullptr), kImageOk);
    MakeRuns(image, {{2, Pack555(0, 31, 0)}});
    ASSERT_EQ(image.BuildPalette(nullptr), kImageOk);
    // A palette kept from the first build would still show white, 240 in all three channels.
    EXPECT_EQ(ColourOf(image.GetPalette()->entries[0]), (Rgb{0, 240, 0}));
}

TEST(BuildPalette, ProgressPhaseZeroWithHundredthSteps) {
    CMemoryImage image;
    MakeRuns(image, {{200, Pack555(1, 2, 3)}});
    test::RecordingProgress progress;
    ASSERT_EQ(image.BuildPalette(&progress), kImageOk);
    // One begin, a hundred steps and one end: 200 pixels give a step for every second pixel.
    ASSERT_EQ(progress.calls.size(), 102u);
    EXPECT_EQ(progress.calls.front(), "B0");
    EXPECT_EQ(progress.calls[1], "S1");
    EXPECT_EQ(progress.calls[100], "S100");
    EXPECT_EQ(progress.calls.back(), "E");
}

TEST(BuildPalette, TinyImagesStepEveryPixel) {
    CMemoryImage image;
    MakeRuns(image, {{4, Pack555(1, 2, 3)}});
    test::RecordingProgress progress;
    ASSERT_EQ(image.BuildPalette(&progress), kImageOk);
    // Four pixels are fewer than a hundred steps, so each one advances by 25 percent.
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"B0", "S25", "S50", "S75", "S100", "E"}));
}

} // namespace
} // namespace vorlinde
