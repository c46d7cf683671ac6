/*
 * Pins down how a loaded picture is made ready for display: a grey band at its end is trimmed, its
 * depth follows the screen, and a cylinder picture is turned on its side and given a pan range.
 * The helpers TrimGreyBand and DerivePanRange are first tested alone with tables of limits, then
 * through PreparePicture, and finally from a file on disk through ReadPreparedPicture. Pictures
 * are generated in memory, mostly from a byte pattern, so the expected sizes follow from the
 * numbers in each case. A last test covers the path marker for memory images.
 */
#include "imaging/ScenePicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/RasterFixtures.h"
#include "support/BmpWriter.h"
#include "support/RecordingDebugOutput.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempFolder.h"

namespace vorlinde {
namespace {

// ---- The grey band ----

// A 24-bit picture whose 8 x 8 block at the start of memory rows height - 9 ..
// height - 2 is `grey`, with byte `oddByte` of that block (row-major within
// the block, -1 for none) one higher; every other byte is a pattern.
void MakeBanded(CMemoryImage& image, uint32_t width, uint32_t height, uint8_t grey, int oddByte = -1)
{
    test::MakeImage(image, width, height, 24, [&](uint32_t x, uint32_t y, uint32_t b) -> uint8_t {
        // Written as sums because height - 9 would wrap for the short pictures in the table. At
        // height 60 the block covers rows 51 to 58.
        if (x < 8 && y + 9 >= height && y + 2 <= height) {
            // A block row is 8 pixels of 3 bytes, hence 24. The unsigned difference stays right
            // even when height - 9 wraps: at height 8, row 0 gives 1 * 24.
            const int index = int((y - (height - 9)) * 24 + x * 3 + b);
            return index == oddByte ? uint8_t(grey + 1) : grey;
        }
        return test::PatternByte(x, y, b);
    });
}

// One picture and the expected answer; oddByte is an index into the 192 bytes of the block, or -1
// for a uniform one.
struct BandCase {
    const char* name;
    uint32_t width, height;
    uint8_t grey;
    int oddByte;
    bool trimmed;
};

class GreyBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(GreyBandTest, OnlyAUniformLightGreyBlockTrimsTheLast24Rows)
{
    const BandCase& c = GetParam();
    CMemoryImage image;
    MakeBanded(image, c.width, c.height, c.grey, c.oddByte);
    // Taken before the trim, so that the last check can tell a lowered height from a reallocation.
    const uint8_t* pixels = image.Pixels();
    EXPECT_EQ(TrimGreyBand(image), c.trimmed);
    EXPECT_EQ(image.height, c.trimmed ? c.height - 24 : c.height);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.Pixels(), pixels);   // the rows stay allocated
}

// The grey limits 170 and 190 are both inclusive. Byte 13 lies in the block's first row and byte
// 191 is its last, so a single deviation at either place must prevent the trim. A picture of 24
// rows would have nothing left and is kept, while 25 rows leave one.
INSTANTIATE_TEST_SUITE_P(
    Cases, GreyBandTest,
    ::testing::Values(BandCase{"Grey180", 40, 60, 180, -1, true}, BandCase{"Grey170", 40, 60, 170, -1, true},
                      BandCase{"Grey190", 40, 60, 190, -1, true}, BandCase{"Grey169", 40, 60, 169, -1, false},
                      BandCase{"Grey191", 40, 60, 191, -1, false}, BandCase{"OddFirstByte", 40, 60, 180, 0, false},
                      BandCase{"OddByteInTheSampleRow", 40, 60, 180, 13, false},
                      BandCase{"OddLastByte", 40, 60, 180, 8 * 24 - 1, false},
                      BandCase{"JustWideEnough", 8, 60, 180, -1, true}, BandCase{"TooNarrow", 7, 60, 180, -1, false},
                      BandCase{"SevenRows", 40, 7, 180, -1, false}, BandCase{"EightRows", 40, 8, 180, -1, false},
                      BandCase{"TwentyFourRows", 40, 24, 180, -1, false},
                      BandCase{"TwentyFiveRows", 40, 25, 180, -1, true}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

TEST(GreyBand, NoPixelsOrShortRowsAreNeverTrimmed)
{
    // Has a size that would qualify but no pixel memory behind it.
    CMemoryImage empty;
    empty.width = 40;
    empty.height = 60;
    EXPECT_FALSE(TrimGreyBand(empty));

    CMemoryImage narrowRows;
    MakeBanded(narrowRows, 40, 60, 180);
    // A 24-bit row of 40 pixels needs 120 bytes, so this stride contradicts the width although the
    // picture holds a valid grey block.
    narrowRows.stride = 39;
    EXPECT_FALSE(TrimGreyBand(narrowRows));
}

// ---- The derived pan range ----

struct RangeCase {
    uint32_t length, height;
    double range;
    bool derived;
};

class DerivedRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(DerivedRangeTest, CylinderPicturesWithoutARangeGetOneFromTheirShape)
{
    const RangeCase& c = GetParam();
    test::RecordingDebugOutput debug;
    // Must be in place before PreparePicture runs, because the debug line is the only sign that
    // tells a derived range from a preset 360.
    test::ScopedDebugOutput scoped(debug);
    CMemoryImage image;
    test::MakePatternImage(image, c.length, c.height, 24);
    PictureSetup setup;
    setup.screenDepth = 24;
    PreparePicture(image, setup, nullptr);
    // The picture has been turned, so its former length is now the height.
    EXPECT_EQ(image.width, c.height);
    EXPECT_EQ(image.height, c.length);
    // The table holds rounded values, hence the wide tolerance.
    EXPECT_NEAR(setup.panRange, c.range, 0.05);
    EXPECT_EQ(debug.Contains("Pass0\n"), c.derived);
}

// For 2000 x 500 the distance is 250 / tan(30°) = 433.0, and 2000 / 433.0 = 4.619 radians, or
// 264.6 degrees. 100 x 1000 works out at about 6.6 degrees and is raised to 10. 3000 x 500 gets
// 360 without the derivation's debug line.
INSTANTIATE_TEST_SUITE_P(Shapes, DerivedRangeTest,
                         ::testing::Values(RangeCase{3000, 500, 360, false}, RangeCase{2000, 500, 264.6, true},
                                           RangeCase{1000, 500, 132.3, true}, RangeCase{100, 1000, 10, true},
                                           RangeCase{2499, 500, 330.67, true}));

TEST(DerivedRange, FollowsTheSixtyDegreeFormulaWithinTenAnd360)
{
    struct Case {
        uint32_t width, height;
        double range;
    };
    // DerivePanRange expects a picture already turned, so the height is the length along the pan.
    // 500 x 20000 would come to about 2646 degrees and is capped at 360; 1000 x 10 comes to less
    // than one and is raised to 10.
    for (Case c : {Case{500, 2000, 2000 / (250 / std::tan(M_PI / 6)) * 180 / M_PI}, Case{500, 20000, 360},
                   Case{1000, 10, 10}}) {
        CMemoryImage image;
        image.width = c.width;
        image.height = c.height;
        // An impossible start value, so a range left unwritten would show.
        double range = -1;
        DerivePanRange(image, range);
        EXPECT_NEAR(range, c.range, 1e-9) << c.width << "x" << c.height;
    }
    // Without a width there is nothing to divide by, and the caller's range must survive.
    CMemoryImage noWidth;
    noWidth.height = 100;
    double kept = 77;
    DerivePanRange(noWidth, kept);
    EXPECT_EQ(kept, 77);
}

TEST(PreparePicture, AGivenRangeIsKeptAndOtherProjectionsStayUpright)
{
    CMemoryImage cylinder;
    test::MakePatternImage(cylinder, 200, 50, 24);
    PictureSetup given;
    given.screenDepth = 24;
    // A range already set suppresses the derivation but not the turn: 200 x 50 still ends up 50
    // wide.
    given.panRange = 90;
    PreparePicture(cylinder, given, nullptr);
    EXPECT_EQ(given.panRange, 90);
    EXPECT_EQ(cylinder.width, 50u);

    CMemoryImage sphere;
    test::MakePatternImage(sphere, 200, 50, 24);
    PictureSetup upright;
    upright.screenDepth = 24;
    upright.projection = 3;
    PreparePicture(sphere, upright, nullptr);
    EXPECT_EQ(upright.panRange, 0);
    EXPECT_EQ(sphere.width, 200u);
    EXPECT_EQ(sphere.height, 50u);
}

TEST(PreparePicture, ConvertsToTheScreenDepthAndTrimsFirst)
{
    struct Case {
        int screenDepth;
        uint32_t depth;
    };
    // An 8-bit screen gets 16-bit pixels, and the unsupported depth 12 falls back to 24.
    for (Case c : {Case{8, 16}, Case{16, 16}, Case{24, 24}, Case{32, 32}, Case{12, 24}}) {
        SCOPED_TRACE(c.screenDepth);
        CMemoryImage image;
        MakeBanded(image, 40, 60, 180);
        PictureSetup setup;
        setup.screenDepth = c.screenDepth;
        // This projection is not turned, so 60 - 24 = 36 can be read straight from the height; a
        // turned picture would show 40 there.
        setup.projection = 1;
        PreparePicture(image, setup, nullptr);
        EXPECT_EQ(image.depth, c.depth);
        EXPECT_EQ(image.height, 36u);
    }
}

TEST(PreparePicture, EightBitScreensGetAPalette)
{
    CMemoryImage image;
    test::MakePatternImage(image, 40, 30, 24);
    PictureSetup setup;
    setup.screenDepth = 8;
    setup.needsPalette = true;
    setup.projection = 1;
    PreparePicture(image, setup, nullptr);
    // The palette comes in addition to the 16-bit pixels; the picture itself does not become
    // 8-bit.
    EXPECT_EQ(image.depth, 16u);
    EXPECT_NE(image.GetPalette(), nullptr);
}

TEST(ReadPreparedPicture, ReadsAFileAndAnswersTheLoaderStatus)
{
    test::ScriptedMessageBox messages;
    test::TempFolder files;
    test::BmpSpec bmp;
    bmp.width = 300;
    bmp.height = 50;
    bmp.bits = test::PackRows(300, 50, 24, [](uint32_t x, uint32_t y) { return x * 3 + y * 0x100; });
    const std::string path = files.Write("pano.bmp", test::BmpFile(bmp));

    CMemoryImage image;
    PictureSetup setup;
    setup.screenDepth = 32;
    EXPECT_EQ(ReadPreparedPicture(image, path, setup, nullptr), kImageOk);
    EXPECT_EQ(image.depth, 32u);
    EXPECT_EQ(image.width, 50u);
    EXPECT_EQ(image.height, 300u);
    // The 300 x 50 picture is six times as long as high, so it gets the full circle, like 3000 x
    // 500 above.
    EXPECT_EQ(setup.panRange, 360);

    CMemoryImage missing;
    PictureSetup other;
    // Which error status comes back is left open; only success is ruled out.
    EXPECT_NE(ReadPreparedPicture(missing, (files.Root() / "gone.bmp").string(), other, nullptr), kImageOk);
    EXPECT_FALSE(missing.HasPixels());
}

TEST(MemoryImagePath, OnlyTheMarkerAtTheStartCounts)
{
    // A case-sensitive prefix test: text may follow the marker, but a folder before it or a
    // missing final underscore rules it out.
    EXPECT_TRUE(IsMemoryImagePath("_VorMemoryImage_"));
    EXPECT_TRUE(IsMemoryImagePath("_VorMemoryImage_print"));
    EXPECT_FALSE(IsMemoryImagePath("scenes/_VorMemoryImage_"));
    EXPECT_FALSE(IsMemoryImagePath("_vormemoryimage_"));
    EXPECT_FALSE(IsMemoryImagePath("_VorMemoryImage"));
    EXPECT_FALSE(IsMemoryImagePath(""));
}

} // namespace
} // namespace vorlinde
