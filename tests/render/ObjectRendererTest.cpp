/*
 * Checks the object renderer, which treats one tall picture as a stack of equally high frames and
 * shows one of them at a time. The frame count splits the picture rows, the output size then
 * decides the destination rectangle, and Draw copies or scales the current frame into it.
 * StepFrame moves the current frame and wraps or stops depending on the pan range. Pixels store
 * their own source column and row, so the drawing tests can tell which frame a pixel came from and
 * whether anything outside the rectangle was touched.
 */
#include "render/ObjectRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "render/RowMajorFixtures.h"

namespace vorlinde {
namespace {

using test::Coordinate;
using test::MakeCoordinateImage;
using test::Raster;

// An object renderer on `image` with `frames` frames in a w x h output.
void Prepare(CObjectRenderer& renderer, const CMemoryImage& image, int frames, int w, int h, double panRange = 360)
{
    // The renderer gets the address of the picture, so the caller must keep it alive for as long
    // as it draws. A failed assertion here leaves only this helper, not the calling test.
    ASSERT_EQ(renderer.Attach(&image, panRange, static_cast<int>(image.depth)), kRenderOk);
    // The count comes before the output size, because SetOutputSize answers kRenderNotReady when
    // the count is not positive.
    renderer.SetParameter(CObjectRenderer::kParamFrameCount, frames);
    ASSERT_EQ(renderer.SetOutputSize(w, h), kRenderOk);
}

// ---- Layout ------------------------------------------------------------------

struct LayoutCase {
    const char* what;
    uint32_t width;
    uint32_t height;
    int frames;
    int outWidth;
    int outHeight;
    // Picture rows divided by frames, rounded down but at least 1: 35 rows in 4 frames give 8, and
    // 10 rows in 20 frames give 1.
    int frameHeight;
    // x1 and y1 lie one past the last pixel, so the width is x1 - x0.
    CObjectRenderer::Rect expected;
};

TEST(ObjectLayout, CentredWhenTheFrameFitsScaledWithItsAspectOtherwise)
{
    // A frame that fits is never enlarged. Otherwise the tighter side fills the window: 320 x 240
    // in 640 x 200 becomes 200 high and 200 x 320 / 240 = 267 wide, starting at (640 - 267) / 2 =
    // 186. The sliver would be 0.01 columns wide and is kept at 1.
    const LayoutCase cases[] = {
        {"36 frames in 640 x 480: centred", 320, 8640, 36, 640, 480, 240, {160, 120, 480, 360}},
        {"36 frames in 200 x 200: scaled to 200 x 150", 320, 8640, 36, 200, 200, 240, {0, 25, 200, 175}},
        {"exact fit", 320, 8640, 36, 320, 240, 240, {0, 0, 320, 240}},
        {"odd leftover rounds down", 321, 8640, 36, 640, 481, 240, {159, 120, 480, 360}},
        {"wide window: full height, width kept in aspect", 320, 8640, 36, 640, 200, 240, {186, 0, 453, 200}},
        {"one frame taller than the window", 320, 8640, 1, 640, 480, 8640, {311, 0, 329, 480}},
        {"more frames than rows: one row each", 4, 10, 20, 8, 8, 1, {2, 3, 6, 4}},
        {"leftover rows are ignored", 10, 35, 4, 10, 8, 8, {0, 0, 10, 8}},
        {"a thin sliver keeps one column", 1, 1000, 1, 400, 10, 1000, {199, 0, 200, 10}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = MakeCoordinateImage(c.width, c.height);
        CObjectRenderer renderer;
        Prepare(renderer, *image, c.frames, c.outWidth, c.outHeight);
        EXPECT_EQ(renderer.FrameHeight(), c.frameHeight);
        const CObjectRenderer::Rect r = renderer.Destination();
        EXPECT_EQ(r.x0, c.expected.x0);
        EXPECT_EQ(r.y0, c.expected.y0);
        EXPECT_EQ(r.x1, c.expected.x1);
        EXPECT_EQ(r.y1, c.expected.y1);
    }
}

TEST(ObjectLayout, FrameCountParameterRedoesTheLayout)
{
    const auto image = MakeCoordinateImage(320, 8640);
    CObjectRenderer renderer;
    Prepare(renderer, *image, 1, 640, 480);
    EXPECT_EQ(renderer.Destination().y1, 480);  // one tall frame, scaled
    // SetOutputSize is not called again: the new count alone must split the picture anew and
    // centre the frame with the size given before.
    EXPECT_EQ(renderer.SetParameter(CObjectRenderer::kParamFrameCount, 36), kRenderOk);
    EXPECT_EQ(renderer.FrameHeight(), 240);
    EXPECT_EQ(renderer.Destination().x0, 160);
    EXPECT_EQ(renderer.Destination().y0, 120);
}

TEST(ObjectLayout, NotReadyWithoutPictureOrFrames)
{
    CObjectRenderer renderer;
    // The frame count is 1 from the start, so only the picture is lacking here.
    EXPECT_EQ(renderer.SetOutputSize(640, 480), kRenderNotReady);
    const auto image = MakeCoordinateImage(320, 8640);
    renderer.Attach(image.get(), 360, 32);
    for (int frames : {0, -4}) {
        renderer.SetParameter(CObjectRenderer::kParamFrameCount, frames);
        EXPECT_EQ(renderer.SetOutputSize(640, 480), kRenderNotReady) << frames;
    }
    // The count is still -4 at this point, so a bad size is reported ahead of the missing frames.
    EXPECT_EQ(renderer.SetOutputSize(-1, 480), kRenderBadArgument);
    EXPECT_EQ(renderer.SetOutputSize(640, 1000001), kRenderBadArgument);
}

// ---- Parameters --------------------------------------------------------------

TEST(ObjectParameters, FrameCountIsKeptEvenBeforeThePictureArrives)
{
    CObjectRenderer renderer;
    int value = 0;
    EXPECT_EQ(renderer.GetParameter(CObjectRenderer::kParamFrameCount, &value), kRenderOk);
    EXPECT_EQ(value, 1);
    // A tour names the frame count while the scene's picture is not loaded.
    EXPECT_EQ(renderer.SetParameter(CObjectRenderer::kParamFrameCount, 36), kRenderNotReady);
    // The status above reports that no layout could be made, yet the count must have been stored.
    EXPECT_EQ(renderer.GetParameter(CObjectRenderer::kParamFrameCount, &value), kRenderOk);
    EXPECT_EQ(value, 36);

    EXPECT_EQ(renderer.SetParameter(CObjectRenderer::kParam3001, 7), kRenderOk);
    EXPECT_EQ(renderer.GetParameter(CObjectRenderer::kParam3001, &value), kRenderOk);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(renderer.CurrentFrame(), 0) << "3001 is stored only";

    EXPECT_EQ(renderer.GetParameter(CObjectRenderer::kParamFrameCount, nullptr), kRenderBadArgument);
    // Other ids are accepted and ignored, and reading them leaves the caller's value alone.
    for (int id : {2000, 0, 2800}) {
        value = -9;
        EXPECT_EQ(renderer.SetParameter(id, 1), kRenderOk) << id;
        EXPECT_EQ(renderer.GetParameter(id, &value), kRenderOk) << id;
        EXPECT_EQ(value, -9) << "no output for " << id;
    }
}

// ---- Stepping ----------------------------------------------------------------

struct StepCase {
    double panRange;
    int frames;
    int start;
    // 1 steps forward; other values step back, 0 and 7 included.
    int direction;
    int frame;
    // 1 when the step was stopped at an end, 0 when it moved or wrapped.
    int result;
};

TEST(ObjectStepFrame, WrapsOnAFullTurnStopsOtherwise)
{
    // A pan range counts as a full turn within a small tolerance: 0.000009 off still wraps, 0.0001
    // off does not. With a single frame a full turn wraps onto the same frame and answers 0, while
    // a partial range answers 1.
    const StepCase cases[] = {
        {360, 36, 35, 1, 0, 0},    // past the last comes frame 0
        {360, 36, 0, -1, 35, 0},   // before frame 0 the last
        {360, 36, 10, 1, 11, 0},
        {360, 36, 10, 7, 9, 0},    // anything but 1 goes back
        {360.000009, 36, 35, 1, 0, 0},
        {359.999991, 36, 35, 1, 0, 0},
        {360.0001, 36, 35, 1, 35, 1},
        {180, 36, 35, 1, 35, 1},   // stays on the last frame
        {180, 36, 0, -1, 0, 1},
        {180, 36, 34, 1, 35, 0},   // reaching the end is not running into it
        {180, 36, 1, 0, 0, 0},
        {180, 1, 0, 1, 0, 1},
        {360, 1, 0, -1, 0, 0},
        {180, 36, 99, 1, 35, 1},   // a frame beyond the movie counts as its last
    };
    for (const StepCase& c : cases) {
        // No picture is attached: stepping needs only the pan range and the frame count, which is
        // kept even though setting it reports not ready.
        CObjectRenderer renderer;
        renderer.SetPanRange(c.panRange);
        renderer.SetParameter(CObjectRenderer::kParamFrameCount, c.frames);
        renderer.SetCurrentFrame(c.start);
        EXPECT_EQ(renderer.StepFrame(c.direction), c.result)
            << "range " << c.panRange << " frames " << c.frames << " from " << c.start << " dir " << c.direction;
        EXPECT_EQ(renderer.CurrentFrame(), c.frame)
            << "range " << c.panRange << " frames " << c.frames << " from " << c.start << " dir " << c.direction;
    }
}

TEST(ObjectStepFrame, NoFramesNothingToStep)
{
    CObjectRenderer renderer;
    renderer.SetParameter(CObjectRenderer::kParamFrameCount, 0);
    // Without frames there is no last frame to wrap to or stop at, so both directions answer 0 and
    // the current frame stays 0.
    EXPECT_EQ(renderer.StepFrame(1), 0);
    EXPECT_EQ(renderer.StepFrame(-1), 0);
    EXPECT_EQ(renderer.CurrentFrame(), 0);
}

// ---- Drawing -----------------------------------------------------------------

TEST(ObjectDraw, CopiesTheCurrentFrameIntoTheRectangleOnly)
{
    for (int depth : {16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << depth << " bits");
        // 12 frames of 10 x 8 (coordinates fit every encoding).
        const auto image = MakeCoordinateImage(10, 96, depth);
        CObjectRenderer renderer;
        Prepare(renderer, *image, 12, 30, 20);
        // Frame 5 starts at picture row 5 x 8 = 40. The last row of the picture is 95, which still
        // fits the 7 row bits of a 16-bit pixel.
        renderer.SetCurrentFrame(5);
        Raster out(30, 20, depth);
        ASSERT_EQ(renderer.Draw(out.Data(), out.stride, 12, 3, 60), kRenderOk);
        // The pan is remembered but does not choose the frame; that comes from SetCurrentFrame.
        EXPECT_EQ(renderer.Pan(), 12);
        // Centred unscaled at (10, 6) - (20, 14).
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                if (x >= 10 && x < 20 && y >= 6 && y < 14) {
                    EXPECT_EQ(out.CoordinateAt(x, y), (Coordinate{uint32_t(x - 10), uint32_t(5 * 8 + y - 6)}))
                        << x << "," << y;
                } else {
                    EXPECT_TRUE(out.Untouched(x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST(ObjectDraw, ScaledFrameFillsItsBandAndKeepsTheRestUntouched)
{
    const auto image = MakeCoordinateImage(320, 8640);
    CObjectRenderer renderer;
    Prepare(renderer, *image, 36, 200, 200);
    // The last frame, rows 8400 to 8639, so sampling too far down would leave the picture and not
    // merely show a neighbouring frame.
    renderer.SetCurrentFrame(35);
    Raster out(200, 200, 32);
    ASSERT_EQ(renderer.Draw(out.Data(), out.stride, 0, 0, 60), kRenderOk);
    for (int y = 0; y < 200; ++y) {
        // The frame is scaled to 200 x 150, which leaves (200 - 150) / 2 = 25 untouched rows above
        // and below.
        const bool inside = y >= 25 && y < 175;
        for (int x = 0; x < 200; x += 13) {
            if (inside) {
                const Coordinate c = out.CoordinateAt(x, y);
                EXPECT_GE(c.row, 35u * 240) << x << "," << y;
                // The upper bounds also catch pixels that were never written, since the marker
                // reads back as row and column 65535.
                EXPECT_LT(c.row, 36u * 240) << x << "," << y;
                EXPECT_LT(c.column, 320u);
            } else {
                EXPECT_TRUE(out.Untouched(x, y)) << x << "," << y;
            }
        }
    }
    // The corners of the band show the corners of the frame.
    EXPECT_EQ(out.CoordinateAt(0, 25), (Coordinate{0, 35 * 240}));
    // Output column 199 corresponds to 199 x 320 / 200 = 318.4, so 318 is the lowest column
    // accepted at the right edge.
    EXPECT_GE(out.CoordinateAt(199, 174).column, 318u);
}

TEST(ObjectDraw, CurrentFrameIsBroughtIntoTheMovie)
{
    // 40 rows in 10 frames give 4 rows each, so frame 9 starts at row 36.
    const auto image = MakeCoordinateImage(4, 40);
    CObjectRenderer renderer;
    Prepare(renderer, *image, 10, 4, 4);
    Raster out(4, 4, 32);
    renderer.SetCurrentFrame(99);
    renderer.Draw(out.Data(), out.stride, 0, 0, 60);
    // After the draw the stored frame is the corrected one too, not just the picture shown.
    EXPECT_EQ(renderer.CurrentFrame(), 9);
    EXPECT_EQ(out.CoordinateAt(0, 0).row, 36u);
    renderer.SetCurrentFrame(-3);
    renderer.Draw(out.Data(), out.stride, 0, 0, 60);
    EXPECT_EQ(renderer.CurrentFrame(), 0);
    EXPECT_EQ(out.CoordinateAt(0, 0).row, 0u);
}

TEST(ObjectDraw, DrawsNothingWhenItCannot)
{
    const auto image = MakeCoordinateImage(8, 16);
    struct Case {
        const char* what;
        int frames;
        int attachDepth;
        bool attach;
        bool freePixels;
        bool reshape;
        bool buffer;
        int expected;
    };
    // A missing picture, missing frames, depth 8 and freed pixels count as nothing to draw and
    // answer kRenderOk. A picture that no longer agrees with the attached depth or the layout
    // answers kRenderNotReady.
    const Case cases[] = {
        {"no picture", 2, 32, false, false, false, true, kRenderOk},
        {"no frames", 0, 32, true, false, false, true, kRenderOk},
        {"negative frame count", -3, 32, true, false, false, true, kRenderOk},
        {"depth 8", 2, 8, true, false, false, true, kRenderOk},
        {"picture freed", 2, 32, true, true, false, true, kRenderOk},
        {"picture depth differs", 2, 16, true, false, false, true, kRenderNotReady},
        {"picture reshaped since the layout", 2, 32, true, false, true, true, kRenderNotReady},
        {"no buffer", 2, 32, true, false, false, false, kRenderBadArgument},
    };
    for (const Case& c : cases) {
        auto picture = MakeCoordinateImage(8, 16);
        CObjectRenderer renderer;
        if (c.attach) {
            renderer.Attach(picture.get(), 360, c.attachDepth);
        }
        renderer.SetParameter(CObjectRenderer::kParamFrameCount, c.frames);
        renderer.SetOutputSize(8, 8);
        // Freed only after the layout was made, so Draw itself must notice that the pixels are
        // gone.
        if (c.freePixels) {
            picture->pixels.reset();
        }
        if (c.reshape) {
            // The layout expects 2 x 8 = 16 rows, so drawing from it would go past the 4 rows the
            // picture now claims.
            picture->height = 4;  // fewer rows than the two frames laid out
        }
        Raster out(8, 8, 32);
        const Raster before = out;
        EXPECT_EQ(renderer.Draw(c.buffer ? out.Data() : nullptr, out.stride, 0, 0, 60), c.expected) << c.what;
        // No case here draws, so the output must stay unchanged whatever the status.
        EXPECT_EQ(out.bytes, before.bytes) << c.what;
    }
}

// ---- The interface's fixed answers ------------------------------------------

TEST(ObjectInterface, FixedAnswers)
{
    CObjectRenderer renderer;
    CViewRenderer& view = renderer;
    EXPECT_EQ(view.GetId(), 1);
    EXPECT_EQ(view.GetVerticalFov(), 0);
    EXPECT_EQ(view.GetMaxVerticalFov(), 0);
    // In order: tilt limit, field of view after SetFov, maximum, minimum and computed maximum
    // field of view, pan margin, pan range. SetFov is asked for 33 and must still report 0.
    test::ExpectFixedAnswers(view, {0, 0, 60, 5, 60, 0, 360});
    test::ExpectConversionsWriteNothing(view);
    EXPECT_EQ(renderer.Attach(nullptr, 360, 32), kRenderBadArgument);
}

} // namespace
} // namespace vorlinde
