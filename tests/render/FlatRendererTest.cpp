/*
 * Checks how the flat renderer cuts an output window out of a row-major picture: which columns a
 * pan picks, which rows a tilt picks, where a picture smaller than the window lands, and which
 * status a draw returns. The pictures store each pixel's own column and row, and draws go into
 * rasters preset to a marker, so an output pixel reads back as its source position or as
 * unwritten. Attach precedes SetOutputSize wherever a picture is used, because the field of view
 * is derived from the picture width, the pan range and the window width together.
 */
#include "render/FlatRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "render/RowMajorFixtures.h"

namespace vorlinde {
namespace {

using test::Coordinate;
using test::MakeCoordinateImage;
using test::Raster;

Raster DrawFlat(CFlatRenderer& renderer, int w, int h, double pan, double tilt, int depth = 32, int* status = nullptr)
{
    Raster out(w, h, depth);
    const int result = renderer.Draw(out.Data(), out.stride, pan, tilt, 12.5);
    if (status != nullptr) {
        *status = result;
    }
    return out;
}

// ---- Attach and output size --------------------------------------------------

TEST(FlatAttach, TiltLimitIsTwoDegreesPer240Rows)
{
    CFlatRenderer fresh;
    EXPECT_EQ(fresh.TiltLimit(), 20) << "before any picture";
    // Two degrees for each whole 240 rows: 479 / 240 truncates to 1 and gives 2, 1000 / 240
    // truncates to 4 and gives 8. Under 240 rows the limit is 0.
    const struct {
        uint32_t height;
        double limit;
    } cases[] = {{1, 0}, {239, 0}, {240, 2}, {479, 2}, {480, 4}, {1000, 8}, {4000, 32}};
    for (const auto& c : cases) {
        const auto image = MakeCoordinateImage(4, c.height);
        CFlatRenderer renderer;
        ASSERT_EQ(renderer.Attach(image.get(), 360, 32), kRenderOk);
        EXPECT_EQ(renderer.TiltLimit(), c.limit) << c.height;
        // No output size has been set yet, so the field of view still stands at 60 whatever the
        // picture.
        EXPECT_EQ(renderer.Fov(), 60) << c.height;
    }
}

TEST(FlatOutputSize, FovIsTheShareOfThePanRangeTheWindowShows)
{
    // The expected value is outWidth / width x panRange, such as 600 / 3000 x 180 = 36. It is not
    // capped at the pan range: 2000 / 1000 x 360 gives 720.
    const struct {
        uint32_t width;
        double panRange;
        int outWidth;
        double fov;
    } cases[] = {{3000, 360, 600, 72}, {3000, 180, 600, 36}, {1000, 360, 1000, 360}, {1000, 360, 2000, 720}};
    for (const auto& c : cases) {
        const auto image = MakeCoordinateImage(c.width, 2);
        CFlatRenderer renderer;
        renderer.Attach(image.get(), c.panRange, 32);
        ASSERT_EQ(renderer.SetOutputSize(c.outWidth, 300), kRenderOk);
        EXPECT_DOUBLE_EQ(renderer.Fov(), c.fov) << c.width << " " << c.panRange << " " << c.outWidth;
    }
    CFlatRenderer unattached;
    // A size is accepted without a picture; only the field of view has nothing to be derived from.
    EXPECT_EQ(unattached.SetOutputSize(600, 300), kRenderOk);
    EXPECT_EQ(unattached.Fov(), 0) << "no picture, no width to share";
    EXPECT_EQ(unattached.SetOutputSize(-600, 300), kRenderBadArgument);
    EXPECT_EQ(unattached.SetOutputSize(600, 1000001), kRenderBadArgument);
}

// ---- The window: 3000 x 480 at 360 degrees in 600 x 300 ------------------

class FlatWindow : public testing::Test {
protected:
    // Showing 600 of 3000 columns gives a field of view of 72 degrees, and 480 rows give a tilt
    // limit of 4. The expected numbers in the tests below rest on both.
    void SetUp() override
    {
        image = MakeCoordinateImage(3000, 480);
        ASSERT_EQ(renderer.Attach(image.get(), 360, 32), kRenderOk);
        ASSERT_EQ(renderer.SetOutputSize(600, 300), kRenderOk);
    }

    // Attach receives a raw pointer to this picture. Members are destroyed in reverse order, so
    // declaring it first keeps it alive until the renderer is gone.
    std::unique_ptr<CMemoryImage> image;
    CFlatRenderer renderer;
};

TEST_F(FlatWindow, GeometryAnswers)
{
    double value = 0;
    EXPECT_DOUBLE_EQ(renderer.Fov(), 72);
    EXPECT_EQ(renderer.GetTiltLimit(&value), kRenderOk);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(renderer.GetVerticalFov(), 4);
    EXPECT_EQ(renderer.SetFov(&value, 100), kRenderOk);
    EXPECT_EQ(value, 4);
    EXPECT_DOUBLE_EQ(renderer.Fov(), 72) << "the fov argument is not stored";
    // Maximum and minimum both equal the current field of view: the window size fixes it, which
    // leaves no zoom range.
    EXPECT_EQ(renderer.GetMaxFov(&value), kRenderOk);
    EXPECT_DOUBLE_EQ(value, 72);
    EXPECT_EQ(renderer.GetMinFov(&value), kRenderOk);
    EXPECT_DOUBLE_EQ(value, 72);
    // A 1 x 1 window would show 1 / 3000 x 360 = 0.12 degrees, yet the answer expected is still
    // that of the real window.
    EXPECT_EQ(renderer.ComputeMaxFov(&value, 1, 1), kRenderOk);
    EXPECT_DOUBLE_EQ(value, 72);
    EXPECT_EQ(renderer.GetPanMargin(&value), kRenderOk);
    // Half the field of view. Pan names the middle of the window, so at pan 36 its left edge
    // stands on column 0.
    EXPECT_DOUBLE_EQ(value, 36);
}

TEST_F(FlatWindow, TiltChoosesTheRows)
{
    // The first row is 89 - trunc(tilt / 4 x 89), with tilt first held to -4 to 4. Tilt -2 gives
    // 89 + 44 = 133. NaN counts as the middle.
    const struct {
        double tilt;
        uint32_t firstRow;
    } cases[] = {
        {4, 0},      // +tiltLimit: the first rows
        {-4, 178},   // -tiltLimit: rows 178 - 477
        {0, 89},     // middle: c = (480 - 300 - 1) / 2
        {2, 45},     // 89 - trunc(0.5 x 89)
        {-2, 133},
        {30, 0},     // beyond the limit counts as the limit
        {-30, 178},
        {std::numeric_limits<double>::quiet_NaN(), 89},
    };
    for (const auto& c : cases) {
        const Raster out = DrawFlat(renderer, 600, 300, 36, c.tilt);
        // Tilt shifts whole rows, so one column is enough to check them; each row must follow its
        // predecessor without scaling.
        for (int y = 0; y < 300; y += 1) {
            ASSERT_EQ(out.CoordinateAt(17, y).row, c.firstRow + y) << "tilt " << c.tilt << " row " << y;
        }
    }
}

TEST_F(FlatWindow, PanMovesTheWindowAndWrapsAtThePictureEnds)
{
    // The first column is trunc((pan - 36) / 360 x 3000), wrapped into 0 to 2999. Pan -360 gives
    // -3300, which needs two turns of 3000 added to reach 2700.
    const struct {
        double pan;
        uint32_t firstColumn;
    } cases[] = {
        {36, 0},        // (36 - 36) / 360 x 3000
        {180, 1200},
        {0, 2700},      // starts 300 columns before the left end
        {359, 2691},    // runs 291 columns past the right end
        {-360, 2700},   // far outside a turn, still brought into the picture
        {1000, 2033},   // trunc(964 / 360 x 3000) = 8033
    };
    for (const auto& c : cases) {
        const Raster out = DrawFlat(renderer, 600, 300, c.pan, 4);
        for (int x = 0; x < 600; ++x) {
            ASSERT_EQ(out.CoordinateAt(x, 0).column, (c.firstColumn + x) % 3000) << "pan " << c.pan << " x " << x;
            // Tilt 4 starts at row 0, so the last output row shows row 299, also where the columns
            // wrap.
            ASSERT_EQ(out.CoordinateAt(x, 299).row, 299u);
        }
    }
}

TEST_F(FlatWindow, HostilePansStayInsideThePicture)
{
    // These pans have no usable column number, so only the bounds are checked, not which columns
    // appear.
    for (double pan : {1e300, -1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        const Raster out = DrawFlat(renderer, 600, 300, pan, 1);
        for (int x = 0; x < 600; x += 7) {
            // The marker reads back as column 65535, so this bound fails for a pixel left
            // unwritten as well as for one read from outside.
            EXPECT_LT(out.CoordinateAt(x, 150).column, 3000u) << pan;
        }
    }
    // With a pan range of 0 there is no scale from degrees to columns, and the draw must still
    // pick a column inside the picture.
    renderer.SetPanRange(0);
    const Raster out = DrawFlat(renderer, 600, 300, 10, 0);
    EXPECT_LT(out.CoordinateAt(0, 0).column, 3000u);
}

// ---- A picture smaller than the window is centred ----------------------------

TEST(FlatDraw, SmallPictureIsCentredAndTheRestUntouched)
{
    for (int depth : {16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << depth << " bits");
        const auto image = MakeCoordinateImage(20, 10, depth);
        CFlatRenderer renderer;
        renderer.Attach(image.get(), 360, depth);
        renderer.SetOutputSize(31, 17);
        // Starts at a value other than kRenderOk, so the check below passes only if the status was
        // really stored.
        int status = -1;
        const Raster out = DrawFlat(renderer, 31, 17, 123, 3, depth, &status);
        ASSERT_EQ(status, kRenderOk);
        // left = (31 - 20) / 2 = 5, top = (17 - 10) / 2 = 3; pan and tilt do not matter.
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 31; ++x) {
                if (x >= 5 && x < 25 && y >= 3 && y < 13) {
                    EXPECT_EQ(out.CoordinateAt(x, y), (Coordinate{uint32_t(x - 5), uint32_t(y - 3)})) << x << "," << y;
                } else {
                    // The marker has every bit set, while 16-bit coordinates leave bit 15 clear,
                    // so a drawn pixel cannot pass for an untouched one.
                    EXPECT_TRUE(out.Untouched(x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST(FlatDraw, NarrowWindowOverATallPictureUsesBothRules)
{
    // Wider than the picture, shorter than it: columns centred, rows by tilt.
    const auto image = MakeCoordinateImage(10, 500);
    CFlatRenderer renderer;
    renderer.Attach(image.get(), 360, 32);
    renderer.SetOutputSize(14, 100);
    // The left margin is (14 - 10) / 2 = 2, so columns 2 to 11 are drawn. A picture of 500 rows
    // has a tilt limit of 4, so tilt 4 starts at row 0.
    const Raster out = DrawFlat(renderer, 14, 100, 0, 4);
    EXPECT_TRUE(out.Untouched(1, 0));
    EXPECT_EQ(out.CoordinateAt(2, 0), (Coordinate{0, 0}));
    EXPECT_EQ(out.CoordinateAt(11, 99), (Coordinate{9, 99}));
    EXPECT_TRUE(out.Untouched(12, 99));
}

TEST(FlatDraw, StatusesWithoutAUsablePictureOrOutput)
{
    struct Case {
        const char* what;
        bool attach;
        int attachDepth;
        int outWidth;
        int outHeight;
        bool freePixels;
        bool reshape;
        bool buffer;
        int expected;
    };
    // The picture is 32 bits deep in each case. Attaching it at depth 8 still answers kRenderOk
    // while depth 24 is not ready, so depth 8 is settled before the depths are compared.
    const Case cases[] = {
        {"ready", true, 32, 8, 8, false, false, true, kRenderOk},
        {"depth 8 draws nothing", true, 8, 8, 8, false, false, true, kRenderOk},
        {"never attached", false, 32, 8, 8, false, false, true, kRenderOk},
        {"no output size", true, 32, 0, 0, false, false, true, kRenderNotReady},
        {"no output height", true, 32, 8, 0, false, false, true, kRenderNotReady},
        {"pixels freed", true, 32, 8, 8, true, false, true, kRenderNotReady},
        {"picture reshaped since Attach", true, 32, 8, 8, false, true, true, kRenderNotReady},
        {"picture depth differs", true, 24, 8, 8, false, false, true, kRenderNotReady},
        {"no buffer", true, 32, 8, 8, false, false, false, kRenderBadArgument},
    };
    for (const Case& c : cases) {
        auto image = MakeCoordinateImage(16, 16);
        CFlatRenderer renderer;
        if (c.attach) {
            renderer.Attach(image.get(), 360, c.attachDepth);
        }
        renderer.SetOutputSize(c.outWidth, c.outHeight);
        // Both changes happen after Attach and SetOutputSize, so Draw has to look at the picture
        // again instead of relying on what it saw earlier.
        if (c.freePixels) {
            image->pixels.reset();
        }
        if (c.reshape) {
            image->width = 15;
        }
        Raster out(8, 8, 32);
        const Raster before = out;
        EXPECT_EQ(renderer.Draw(c.buffer ? out.Data() : nullptr, out.stride, 0, 0, 60), c.expected) << c.what;
        // Only the ready case may change the output; the others must leave it byte for byte,
        // including those that answer kRenderOk.
        if (c.expected != kRenderOk || c.attachDepth != 32 || !c.attach) {
            EXPECT_EQ(out.bytes, before.bytes) << c.what;
        }
    }
}

// ---- The interface's fixed answers ------------------------------------------

TEST(FlatInterface, FixedAnswers)
{
    CFlatRenderer renderer;
    CViewRenderer& view = renderer;
    EXPECT_EQ(view.GetId(), 0);
    EXPECT_EQ(view.GetMaxVerticalFov(), 0);
    // Parameters are accepted but have no effect: the getter answers kRenderOk and leaves the
    // caller's value as it was.
    EXPECT_EQ(view.SetParameter(3000, 5), kRenderOk);
    int value = -9;
    EXPECT_EQ(view.GetParameter(3000, &value), kRenderOk);
    EXPECT_EQ(value, -9);
    double range = 0;
    EXPECT_EQ(view.SetPanRange(90), kRenderOk);
    EXPECT_EQ(view.GetPanRange(&range), kRenderOk);
    EXPECT_EQ(range, 90);
    EXPECT_EQ(view.GetPanRange(nullptr), kRenderBadArgument);
    EXPECT_EQ(view.GetTiltLimit(nullptr), kRenderBadArgument);
    test::ExpectConversionsWriteNothing(view);
    EXPECT_EQ(renderer.Attach(nullptr, 360, 32), kRenderBadArgument);
}

} // namespace
} // namespace vorlinde
