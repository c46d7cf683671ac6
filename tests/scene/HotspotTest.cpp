/*
 * Checks how hotspot sprites are loaded, blended into a cylinder picture, taken off again,
 * hit-tested and driven by pointer events. The tests load a strip into static storage shared by
 * all hotspots, build a scene, take a byte copy of its picture, then draw or send events and
 * compare the picture with that copy. Erasing must bring the copy back exactly, because a draw
 * saves the background it covers. The strip has to be loaded before drawing and reset afterwards,
 * or it would carry over into the next test.
 */
#include "scene/Hotspot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "scene/LinkHotspot.h"
#include "scene/SceneNode.h"
#include "support/FakeResourceModule.h"
#include "support/FakeSceneOwner.h"
#include "support/RecordingDebugOutput.h"
#include "support/SceneFixtures.h"
#include "support/ScriptedMessageBox.h"

namespace vorlinde {
namespace {

using test::CylinderScene;
using test::PixelValue;
using test::StripPixel;

// A hotspot that counts its clicks and presses.
class CountingHotspot final : public CHotspot {
public:
    // Reached by a release only when an accepted press came before it and the pointer did not
    // leave in between, so clicks counts completed clicks rather than release events.
    int OnUp() override
    {
        ++clicks;
        return 1;
    }
    void OnDown() override { ++presses; }
    int clicks = 0;
    int presses = 0;
};

class SpriteStripTest : public ::testing::Test {
protected:
    // The strip and mask are static and only the first load acts, so a strip left behind would
    // still be in force when the next test starts.
    void TearDown() override { CHotspot::ResetHotspotSprites(); }
};

TEST_F(SpriteStripTest, MaskComesFromTheGreenOfFrameZeroAndTheStripTakesTheDepth)
{
    test::StripSpec spec;
    // Gives each cell a value that depends on row and column, so a swapped or shifted mask shows
    // up. The largest is 23 * 10 + 23 = 253, which fits a byte without wrapping.
    spec.mask = [](int r, int c) { return uint8_t(r * 10 + c); };
    for (int depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        // Each pass relies on LoadSprites replacing the strip of the previous pass, as a plain
        // second LoadHotspotSprites call would be ignored.
        test::LoadSprites(depth, spec);
        EXPECT_EQ(CHotspot::SpriteDepth(), depth);
        EXPECT_EQ(int(CHotspot::SpriteStrip().depth), depth);
        for (int i = 0; i < CHotspot::kSpriteCells; ++i)
            ASSERT_EQ(CHotspot::AlphaMask()[i], uint8_t((i / 24) * 10 + i % 24)) << i;
    }
}

TEST_F(SpriteStripTest, OnlyTheFirstLoadActs)
{
    test::LoadSprites(24);
    test::StripSpec other;
    other.mask = [](int, int) { return uint8_t(7); };
    test::FakeResourceModule module;
    module.AddBitmap(CHotspot::kSpriteStripResource, test::StripResource(other));
    // The second strip differs in both requested depth and mask value, 32 against 24 and 7 against
    // 255, so a load that took over only one of them would also be noticed.
    CHotspot::LoadHotspotSprites(&module, 32, CHotspot::kSpriteStripResource);
    EXPECT_EQ(CHotspot::SpriteDepth(), 24);
    EXPECT_EQ(CHotspot::AlphaMask()[0], 255);
}

TEST_F(SpriteStripTest, AStripThatIsNotTwentyFourBitsIsRefusedWithAMessage)
{
    test::ScriptedMessageBox messages;
    // With a strip already present the load would return without looking at the resource, and no
    // message would appear.
    CHotspot::ResetHotspotSprites();
    test::FakeResourceModule module;
    module.AddBitmap(CHotspot::kSpriteStripResource, test::StripResource(test::StripSpec(), 32));
    CHotspot::LoadHotspotSprites(&module, 32, CHotspot::kSpriteStripResource);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, "Strip MUST be 24 bits");
    EXPECT_EQ(messages.calls[0].caption, "Vor Internal Error");
    EXPECT_EQ(messages.calls[0].style, unsigned(platform::kMbOk));
    for (int i = 0; i < CHotspot::kSpriteCells; ++i)
        ASSERT_EQ(CHotspot::AlphaMask()[i], 0);

    // Such hotspots draw nothing but still work as buttons.
    CylinderScene scene(400, 60, 32, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    CHotspot* hotspot = scene.AddLinkAt(100, 30);
    scene.node.DrawHotspots();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    // The hit test works from the hotspot's rectangle alone, so it needs no sprite.
    EXPECT_TRUE(hotspot->HitTest(100, 30));
}

TEST_F(SpriteStripTest, AMissingStripLeavesTheMaskEmpty)
{
    test::ScriptedMessageBox messages;
    CHotspot::ResetHotspotSprites();
    test::FakeResourceModule empty;
    CHotspot::LoadHotspotSprites(&empty, 24, CHotspot::kSpriteStripResource);
    // A resource that cannot be found leaves both results of a load, the strip and the mask, in
    // their reset state.
    EXPECT_FALSE(CHotspot::SpriteStrip().HasPixels());
    EXPECT_EQ(CHotspot::AlphaMask()[100], 0);
}

// ---- Drawing ----

class HotspotDrawTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { CHotspot::ResetHotspotSprites(); }
};

// (s * a + d * (255 - a)) / 256 per channel, written out for each depth.
uint32_t ExpectedMix(uint32_t s, uint32_t d, uint32_t a, int depth)
{
    if (depth == 16) {
        uint32_t out = 0;
        // Sixteen-bit pixels hold three five-bit channels. Division binds tighter than the shift,
        // so each channel is reduced to its final value before it moves back into place.
        for (int shift : {0, 5, 10})
            out |= (((s >> shift) & 31) * a + ((d >> shift) & 31) * (255 - a)) / 256 << shift;
        return out;
    }
    uint32_t out = 0;
    // The weights add up to 255 while the divisor is 256, so the result rounds down. With s = 200,
    // d = 100 and a = 128 the sum is 25600 + 12700 = 38300, which gives 149.
    for (int shift : {0, 8, 16})
        out |= (((s >> shift) & 255) * a + ((d >> shift) & 255) * (255 - a)) / 256 << shift;
    // The top byte of a 32-bit pixel is set to 255 instead of being blended.
    return depth == 32 ? out | 0xFF000000u : out;
}

TEST_P(HotspotDrawTest, AHalfMaskBlendsSpriteAndSavedBackgroundAndRedrawingChangesNothing)
{
    const int depth = GetParam();
    test::StripSpec spec;
    spec.mask = [](int, int) { return uint8_t(128); };
    test::LoadSprites(depth, spec);
    CylinderScene scene(400, 60, depth, 360);
    const CMemoryImage& picture = scene.node.Image();
    const std::vector<uint8_t> clean = test::Bytes(picture);
    CHotspot* hotspot = scene.AddLinkAt(100, 30);
    scene.node.DrawHotspots();

    const std::vector<uint8_t> afterOne = test::Bytes(picture);
    ASSERT_NE(afterOne, clean);
    const CHotspot::BlitRecord& blit = hotspot->LastBlit();
    // The 24 by 24 sprite is centred on the hotspot, so its corner lies 12 before it each way: 100
    // - 12 = 88 and 30 - 12 = 18.
    EXPECT_EQ(blit.destRow, 88);
    EXPECT_EQ(blit.destColumn, 18);
    EXPECT_EQ(blit.x1, 24);
    EXPECT_EQ(blit.y1, 24);

    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 24; ++c)
            ASSERT_EQ(PixelValue(picture, 88 + r, 18 + c),
                      ExpectedMix(StripPixel(1, r, c), PixelValue(clean, picture, 88 + r, 18 + c), 128, depth))
                << r << "," << c;

    // Blended against the saved copy, not the picture: no accumulation.
    hotspot->Draw();
    // Blending equal values already loses one step, since 100 mixed with 100 gives 25500 / 256 =
    // 99. Reading the background from the picture would therefore darken it with every redraw.
    hotspot->Draw();
    EXPECT_EQ(test::Bytes(picture), afterOne);

    EXPECT_TRUE(hotspot->Erase());
    EXPECT_EQ(test::Bytes(picture), clean);
    // Once erased, the saved background is spent, and the next draw must take a new copy from
    // wherever the sprite then lies.
    EXPECT_TRUE(hotspot->NeedsSave());
}

TEST_P(HotspotDrawTest, OpaqueCellsTakeTheSpriteAndClearCellsKeepThePicture)
{
    const int depth = GetParam();
    test::StripSpec spec;
    spec.mask = [](int r, int) { return uint8_t(r < 12 ? 255 : 0); };
    test::LoadSprites(depth, spec);
    CylinderScene scene(400, 60, depth, 360);
    const CMemoryImage& picture = scene.node.Image();
    const std::vector<uint8_t> clean = test::Bytes(picture);
    scene.AddLinkAt(100, 30);
    scene.node.DrawHotspots();
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 24; ++c) {
            // The opaque half must equal the sprite exactly. The blend formula would not do that:
            // a channel of 255 over black at mask 255 gives 65025 / 256 = 254, so 255 needs its
            // own case.
            const uint32_t expected = r < 12 ? StripPixel(1, r, c) : PixelValue(clean, picture, 88 + r, 18 + c);
            ASSERT_EQ(PixelValue(scene.node.Image(), 88 + r, 18 + c), expected) << r << "," << c;
        }
}

INSTANTIATE_TEST_SUITE_P(Depths, HotspotDrawTest, ::testing::Values(16, 24, 32));

class HotspotPlacementTest : public ::testing::Test {
protected:
    void SetUp() override { test::LoadSprites(24); }
    void TearDown() override { CHotspot::ResetHotspotSprites(); }

    // The picture rows (0 .. Rows() - 1) a drawing changed.
    static std::vector<int> ChangedRows(const CMemoryImage& picture, const std::vector<uint8_t>& clean)
    {
        std::vector<int> rows;
        // Whole strides are compared, so a write into the padding at the end of a row counts as a
        // change too. The copy must come from the same picture, as its offsets use this picture's
        // stride.
        for (uint32_t row = 0; row < picture.height; ++row)
            if (std::memcmp(picture.Pixels() + size_t(row) * picture.stride, clean.data() + size_t(row) * picture.stride,
                            picture.stride) != 0)
                rows.push_back(int(row));
        return rows;
    }
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> out;
        // Both ends are included, so Range(88, 111) gives the 24 rows of one sprite.
        for (int i = first; i <= last; ++i)
            out.push_back(i);
        return out;
    }
};

TEST_F(HotspotPlacementTest, TwoOverlappingSpritesErasedInReverseOrderRestoreThePanorama)
{
    test::StripSpec spec;
    // The 576 cells run through all 256 mask values, so opaque, clear and blended cells all fall
    // into the overlap tests.
    spec.mask = [](int r, int c) { return uint8_t((r * 24 + c) % 256); };
    test::LoadSprites(24, spec);
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    scene.AddLinkAt(100, 30);
    scene.AddLinkAt(110, 36);
    scene.node.DrawHotspots();
    ASSERT_NE(test::Bytes(scene.node.Image()), clean);
    // The sprites share rows 98 to 111 and columns 24 to 41. The second one saved a background
    // that already held part of the first, so it has to come off first. In the other order its
    // copy would put pieces of the first sprite back.
    scene.node.EraseHotspots();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    EXPECT_EQ(scene.owner.hintText, "");
}

TEST_F(HotspotPlacementTest, FullCircleSeamIsTriedFromBothSides)
{
    CylinderScene full(400, 60, 24, 360);
    const int rows = int(full.Rows());
    CHotspot* nearStart = full.AddLinkAt(3, 30);
    ASSERT_EQ(nearStart->RowMin(), -9);
    // The rectangle runs from row -9 to row 15. Row rows - 5 lies outside it as given, but one
    // full circle lower it becomes -5 and hits. The row rows - 40 becomes -40 and still misses.
    EXPECT_TRUE(nearStart->HitTest(rows - 5, 30));
    EXPECT_TRUE(nearStart->HitTest(2, 30));
    EXPECT_FALSE(nearStart->HitTest(rows - 5, 10));
    EXPECT_FALSE(nearStart->HitTest(rows - 40, 30));

    CHotspot* nearEnd = full.AddLinkAt(rows - 3, 30);
    // Here the rectangle reaches past the end, from rows - 15 to rows + 9, so row 4 has to be
    // tried as rows + 4.
    EXPECT_TRUE(nearEnd->HitTest(4, 30));
    EXPECT_FALSE(nearEnd->HitTest(30, 30));
}

TEST_F(HotspotPlacementTest, PartialPanoramaTriesNoSeam)
{
    CylinderScene partial(400, 60, 24, 180);
    CHotspot* nearStart = partial.AddLinkAt(3, 30);
    // With a range of 180 degrees the two ends of the picture are not neighbours, so the rows that
    // the sprite would have before row 0 must not match at the far end.
    EXPECT_FALSE(nearStart->HitTest(int(partial.Rows()) - 5, 30));
    EXPECT_TRUE(nearStart->HitTest(0, 30));
}

TEST_F(HotspotPlacementTest, HitRectangleIsStrictOnAllFourSides)
{
    CylinderScene scene(400, 60, 24, 360);
    CHotspot* hotspot = scene.AddLinkAt(100, 30);
    int hits = 0;
    for (int row = 80; row < 120; ++row)
        for (int column = 10; column < 50; ++column)
            hits += hotspot->HitTest(row, column) ? 1 : 0;
    // Rows 88 and 112 and columns 18 and 42 are the borders and do not count, which leaves rows 89
    // to 111 and columns 19 to 41, 23 of each.
    EXPECT_EQ(hits, 23 * 23);
    EXPECT_TRUE(hotspot->HitTest(89, 19));
    EXPECT_FALSE(hotspot->HitTest(88, 30));
    EXPECT_FALSE(hotspot->HitTest(112, 30));
    EXPECT_FALSE(hotspot->HitTest(100, 42));
}

TEST_F(HotspotPlacementTest, SpriteStraddlingTheSeamIsDrawnAcrossIt)
{
    CylinderScene scene(400, 60, 24, 360);
    const int rows = int(scene.Rows());
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    scene.AddLinkAt(3, 30);
    scene.node.DrawHotspots();
    // Sprite rows 0 to 8 fall on the last nine picture rows and rows 9 to 23 on picture rows 0 to
    // 14. The low rows come first because ChangedRows lists rows in ascending order.
    std::vector<int> expected = Range(0, 14);
    for (int row : Range(rows - 9, rows - 1))
        expected.push_back(row);
    EXPECT_EQ(ChangedRows(scene.node.Image(), clean), expected);
    // Sprite row 0 lands in the last rows of the picture.
    EXPECT_EQ(PixelValue(scene.node.Image(), uint32_t(rows - 9), 18), StripPixel(1, 0, 0));
    EXPECT_EQ(PixelValue(scene.node.Image(), 0, 18), StripPixel(1, 9, 0));
    scene.node.EraseHotspots();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
}

TEST_F(HotspotPlacementTest, PansBeyondTheCircleLandInsideThePicture)
{
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    // These are 2 turns, 4 turns plus 60 degrees, and 100 turns. Taking off a single turn would
    // leave the row far outside the picture.
    for (double pan : {720.0, 1500.0, 36000.0}) {
        SCOPED_TRACE(pan);
        CHotspot* hotspot = scene.node.AddLinkHotspot("far", "", pan, 0, "", 0, -1);
        EXPECT_EQ(hotspot->Draw(), 1);
        EXPECT_EQ(ChangedRows(scene.node.Image(), clean).size(), 24u);
        // Earlier hotspots stay in the node, so each must be off the picture before the next pass
        // counts its changed rows.
        hotspot->Erase();
        EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    }
}

TEST_F(HotspotPlacementTest, ColumnNearTheTopDrawsOnlyTheColumnsThatExist)
{
    CylinderScene scene(400, 60, 24, 360);
    const int width = int(scene.Columns());
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    CHotspot* hotspot = scene.AddLinkAt(100, width - 5);
    scene.node.DrawHotspots();
    // The sprite starts at width - 17, so 17 of its 24 columns fit. The blit record's x1 holds the
    // columns really drawn, not the sprite's full width.
    EXPECT_EQ(hotspot->LastBlit().x1, 17);
    EXPECT_EQ(hotspot->LastBlit().destColumn, width - 17);
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 17; ++c)
            ASSERT_EQ(PixelValue(scene.node.Image(), uint32_t(88 + r), uint32_t(width - 17 + c)), StripPixel(1, r, c));
    }
    // Nothing beyond the last column: the rows below and above the sprite are untouched.
    EXPECT_EQ(ChangedRows(scene.node.Image(), clean), Range(88, 111));
    scene.node.EraseHotspots();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
}

TEST_F(HotspotPlacementTest, SteepTiltsStayInsideThePictureAndBelowItTheSpriteMovesToColumnZero)
{
    test::RecordingDebugOutput debug;
    test::ScopedDebugOutput scoped(debug);
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());

    // The renderer keeps the source column below the last one.
    CHotspot* steep = scene.node.AddLinkHotspot("steep", "", 90, 89, "", 0, -1);
    EXPECT_EQ(steep->Draw(), 1);
    // The blit ends exactly at the picture's last column, however few sprite columns are left
    // there.
    EXPECT_EQ(steep->LastBlit().destColumn + steep->LastBlit().x1, int(scene.Columns()));
    steep->Erase();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);

    CHotspot* low = scene.AddLinkAt(100, 4);
    EXPECT_EQ(low->Draw(), 1);
    EXPECT_TRUE(debug.Contains("Should not happen. Destination x0 = 0"));
    // Centred on column 4 the sprite would begin at -8. At this edge it is moved rather than cut:
    // all 24 columns are drawn, and sprite column 0 lands on picture column 0.
    EXPECT_EQ(low->LastBlit().destColumn, 0);
    EXPECT_EQ(low->LastBlit().x1, 24);
    EXPECT_EQ(PixelValue(scene.node.Image(), 88, 0), StripPixel(1, 0, 0));
    low->Erase();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
}

TEST_F(HotspotPlacementTest, MovingADrawnHotspotTakesTheOldSpriteOff)
{
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    CHotspot* hotspot = scene.AddLinkAt(100, 30);
    scene.node.DrawHotspots();
    double pan = 0, tilt = 0;
    scene.AnglesFor(200, 30, &pan, &tilt);
    hotspot->SetPan(pan);
    hotspot->Draw();
    // Only the rows around 200 may differ. Rows 88 to 111 must have been restored from the
    // background saved at the old place, before a new one was saved.
    EXPECT_EQ(ChangedRows(scene.node.Image(), clean), Range(188, 211));
    hotspot->Erase();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    // A second erase has nothing left to put back.
    hotspot->Erase();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
}

TEST_F(HotspotPlacementTest, SpritesOfAnotherDepthThanThePictureAreNotBlitted)
{
    test::RecordingDebugOutput debug;
    test::ScopedDebugOutput scoped(debug);
    test::LoadSprites(32);
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    CHotspot* hotspot = scene.AddLinkAt(100, 30);
    // Draw and Erase still report success although no pixel changes; only the debug line tells
    // that the blit was skipped.
    EXPECT_EQ(hotspot->Draw(), 1);
    EXPECT_TRUE(hotspot->Erase());
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    EXPECT_TRUE(debug.Contains("Unsupported format for blitting sprites"));
}

TEST_F(HotspotPlacementTest, AnyPlacementOnAnyPictureStaysInsideItAndErasesCleanly)
{
    // A fixed seed makes a failure repeatable. The generator's own sequence is set by the
    // standard, but the distributions may give other values with another standard library.
    std::mt19937 random(20240611);
    const double special[] = {std::nan(""), INFINITY, -INFINITY, 1e300, -1e300, 359.999, -0.001};
    struct Shape {
        uint32_t length, height;
        double range;
    };
    for (int depth : {16, 24, 32}) {
        test::StripSpec spec;
        spec.mask = [](int r, int c) { return uint8_t((r * 37 + c * 11) % 256); };
        test::LoadSprites(depth, spec);
        // Three of the shapes are smaller than the 24 by 24 sprite in one or both directions, so
        // clipping at both ends and going round the seam can meet in a single draw.
        for (Shape shape : {Shape{400, 60, 360}, Shape{10, 5, 360}, Shape{30, 2, 360}, Shape{2, 40, 360},
                            Shape{300, 30, 120}}) {
            SCOPED_TRACE(::testing::Message() << depth << " bits, " << shape.length << "x" << shape.height);
            CylinderScene scene(shape.length, shape.height, depth, shape.range);
            const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
            std::uniform_real_distribution<double> pan(-800, 800), tilt(-95, 95);
            for (int i = 0; i < 12; ++i) {
                // Every fourth pan and every fifth tilt is a special value, such as a NaN, an
                // infinity or a number too large for an integer. The ordinary ones go past two
                // turns and past straight up or down.
                const double p = i % 4 == 3 ? special[random() % 7] : pan(random);
                const double t = i % 5 == 4 ? special[random() % 7] : tilt(random);
                scene.node.AddLinkHotspot("h", "", p, t, "", 0, -1);
            }
            for (int round = 0; round < 3; ++round) {
                scene.node.DrawHotspots();
                // Random press, release, enter and leave events redraw single sprites in the
                // middle of overlapping ones, out of the drawing order. States carry over into the
                // next round, yet every round must end with the clean picture.
                for (int i = 0; i < 6; ++i)
                    scene.node.Hotspot(int(random() % 12))->OnEvent(int(random() % 4) * 10);
                scene.node.EraseHotspots();
                ASSERT_EQ(test::Bytes(scene.node.Image()), clean) << round;
            }
        }
    }
}

TEST_F(HotspotPlacementTest, WithoutANodeOrPixelsNothingIsDrawn)
{
    CountingHotspot lone;
    EXPECT_EQ(lone.Draw(), 0);
    EXPECT_FALSE(lone.Erase());
    EXPECT_FALSE(lone.HitTest(0, 0));
    // A position is kept even while there is no node to turn it into rows and columns.
    lone.SetPosition(10, 20);
    EXPECT_EQ(lone.Pan(), 10);
    EXPECT_EQ(lone.Tilt(), 20);

    CSceneNode empty;
    lone.SetNode(&empty);
    // A node without a picture gives the same result as no node at all.
    EXPECT_EQ(lone.Draw(), 0);
    EXPECT_FALSE(lone.Erase());
}

// ---- Events ----

struct EventCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<int> events;
    // State after the last event. The numbers overlap with the event codes but differ in meaning:
    // 10 is a release as an event and pressed as a state.
    int state;
    int clicks;
    int presses;
    // Sprite frame: 1 while not pressed, 2 while pressed.
    int frame;
    bool drawn;       // sprite in the picture afterwards (hotspots shown)
    std::string hint;
};

class HotspotEventTest : public ::testing::TestWithParam<EventCase> {
protected:
    void SetUp() override { test::LoadSprites(24); }
    void TearDown() override { CHotspot::ResetHotspotSprites(); }
};

TEST_P(HotspotEventTest, StateMachine)
{
    const EventCase& c = GetParam();
    // With hotspots hidden, a sprite in the picture can only come from the events sent below.
    CylinderScene scene(400, 60, 24, 360, /*showHotspots=*/false);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    // Declared after the scene, so it is destroyed first, while the node and owner it points to
    // still exist.
    CountingHotspot hotspot;
    hotspot.SetNode(&scene.node);
    hotspot.SetOwner(&scene.owner);
    hotspot.SetHintText("the hint");
    double pan = 0, tilt = 0;
    scene.AnglesFor(100, 30, &pan, &tilt);
    hotspot.SetPosition(pan, tilt);

    // An event that the current state ignores also returns 1, so the counters and the state have
    // to show the difference.
    for (int event : c.events)
        EXPECT_EQ(hotspot.OnEvent(event), 1);
    EXPECT_EQ(hotspot.State(), c.state);
    EXPECT_EQ(hotspot.clicks, c.clicks);
    EXPECT_EQ(hotspot.presses, c.presses);
    EXPECT_EQ(hotspot.CurrentFrame(), c.frame);
    EXPECT_EQ(test::Bytes(scene.node.Image()) != clean, c.drawn);
    EXPECT_EQ(scene.owner.hintText, c.hint);
}

// Events are 0 press, 10 release, 20 enter and 30 leave. A click such as {20, 0, 10} goes from
// state 20 to 10 and back to 20, counting one press and one click. In {20, 0, 30, 10} the leave
// sets state 30, so the release finds no press to complete.
INSTANTIATE_TEST_SUITE_P(
    Sequences, HotspotEventTest,
    ::testing::Values(
        EventCase{"EnterShowsSpriteAndHint", {20}, 20, 0, 0, 1, true, "the hint"},
        EventCase{"EnterLeaveHidesBoth", {20, 30}, 30, 0, 0, 1, false, ""},
        EventCase{"PressShowsThePressedFrame", {20, 0}, 10, 0, 1, 2, true, "the hint"},
        EventCase{"ClickRunsTheActionOnce", {20, 0, 10}, 20, 1, 1, 1, true, "the hint"},
        EventCase{"PressMoveOffReleaseRunsNothing", {20, 0, 30, 10}, 30, 0, 1, 1, false, ""},
        EventCase{"ReleaseWithoutPressIsIgnored", {20, 10}, 20, 0, 0, 1, true, "the hint"},
        EventCase{"PressAtRestIsIgnored", {0, 10}, 30, 0, 0, 1, false, ""},
        EventCase{"TwoClicks", {20, 0, 10, 0, 10}, 20, 2, 2, 1, true, "the hint"},
        EventCase{"SecondEnterChangesNothing", {20, 20}, 20, 0, 0, 1, true, "the hint"}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST_F(HotspotPlacementTest, HiddenHotspotsShowOnlyWhileThePointerIsOver)
{
    CylinderScene scene(400, 60, 24, 360, /*showHotspots=*/false);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    CHotspot* hotspot = scene.AddLinkAt(100, 30);
    scene.node.DrawHotspots();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    // Enter puts the sprite into the picture at once, without another DrawHotspots call.
    hotspot->OnEvent(kHotspotEnter);
    EXPECT_NE(test::Bytes(scene.node.Image()), clean);
    EXPECT_EQ(scene.owner.hintText, "hint");
    hotspot->OnEvent(kHotspotLeave);
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    EXPECT_EQ(scene.owner.hintText, "");
}

TEST_F(HotspotPlacementTest, ShownHotspotsStayDrawnAfterThePointerLeaves)
{
    CylinderScene scene(400, 60, 24, 360);
    CHotspot* hotspot = scene.AddLinkAt(100, 30);
    scene.node.DrawHotspots();
    const std::vector<uint8_t> atRest = test::Bytes(scene.node.Image());
    hotspot->OnEvent(kHotspotEnter);
    hotspot->OnEvent(kHotspotPress);
    EXPECT_NE(test::Bytes(scene.node.Image()), atRest);   // the pressed frame
    // Leaving from the pressed state puts the resting frame back. Erasing the sprite, as a hidden
    // hotspot does, would not match atRest.
    hotspot->OnEvent(kHotspotLeave);
    EXPECT_EQ(test::Bytes(scene.node.Image()), atRest);
}

TEST_F(HotspotPlacementTest, BaseClickAndPressWriteTraceLines)
{
    test::RecordingDebugOutput debug;
    test::ScopedDebugOutput scoped(debug);
    // Has neither node nor owner, so the events must get through to the press and click handlers
    // without a picture or a place for the hint.
    CHotspot plain;
    plain.name = "door";
    plain.OnEvent(kHotspotEnter);
    plain.OnEvent(kHotspotPress);
    plain.OnEvent(kHotspotRelease);
    EXPECT_TRUE(debug.Contains("door OnDown\n"));
    EXPECT_TRUE(debug.Contains("door OnUp\n"));
}

} // namespace
} // namespace vorlinde
