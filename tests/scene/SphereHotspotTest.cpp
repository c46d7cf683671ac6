// Hotspots of sphere scenes: drawn into the equirectangular picture, found
// under the pointer, hovered, pressed and clicked as on cylinders.
#include "scene/Hotspot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scene/HotspotFocus.h"
#include "scene/HotspotsInView.h"
#include "scene/JumpHotspot.h"
#include "scene/LinkHotspot.h"
#include "scene/Navigator.h"
#include "support/SceneFixtures.h"

namespace vorlinde {
namespace {

using test::SphereScene;

constexpr double kFov = 40;

class SphereHotspotTest : public ::testing::Test {
protected:
    void SetUp() override { test::LoadSprites(32); }
    void TearDown() override { CHotspot::ResetHotspotSprites(); }

    // The view of `node` at (pan, tilt), one 32-bit pixel per value.
    static std::vector<uint32_t> Render(CSceneNode& node, const test::FakeSceneOwner& owner, double pan, double tilt)
    {
        std::vector<uint32_t> pixels(size_t(owner.viewWidth) * owner.viewHeight);
        node.RenderView(reinterpret_cast<uint8_t*>(pixels.data()), owner.viewWidth * 4, pan, tilt, kFov);
        return pixels;
    }

    // Sprite cell (row, column) of each pixel value of a frame.
    static std::map<uint32_t, std::pair<int, int>> FrameCells(int frame)
    {
        std::map<uint32_t, std::pair<int, int>> cells;
        for (int r = 0; r < CHotspot::kSpriteSize; ++r)
            for (int c = 0; c < CHotspot::kSpriteSize; ++c)
                cells[test::StripPixel(frame, r, c)] = {r, c};
        return cells;
    }
};

TEST_F(SphereHotspotTest, TheSpriteShowsWhereTheHotspotIsAndIsFoundThere)
{
    struct Case {
        double pan, tilt;  // of the hotspot
        double viewPan;    // the view looks at the hotspot's tilt
    };
    const Case cases[] = {
        {86.8, -0.3, 86.8}, {200, 2, 200},      {0.3, 0, 0.3},     {359.7, 0, 359.7},
        {359.7, 0, -0.3},   {0.2, 20, 360.2},   {120, 45, 120},    {300, -60, 300},
    };
    const auto frame = FrameCells(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pan) + " " + std::to_string(c.tilt) + " from " + std::to_string(c.viewPan));
        SphereScene shown(720, 360, 32);
        SphereScene hidden(720, 360, 32, false);
        std::vector<CHotspot*> hotspots;
        for (SphereScene* scene : {&shown, &hidden}) {
            hotspots.push_back(scene->node.AddLinkHotspot("h", "hint", c.pan, c.tilt, "www.example.org", 0, -1));
            // Something far off, which must not answer for the centre.
            scene->node.AddLinkHotspot("far", "", c.pan + 180, -c.tilt, "www.example.org", 0, -1);
            scene->node.DrawHotspots();
        }
        const int cx = shown.owner.viewWidth / 2, cy = shown.owner.viewHeight / 2;
        const std::vector<uint32_t> on = Render(shown.node, shown.owner, c.viewPan, c.tilt);
        const std::vector<uint32_t> off = Render(hidden.node, hidden.owner, c.viewPan, c.tilt);
        const size_t centre = size_t(cy) * shown.owner.viewWidth + cx;
        EXPECT_EQ(frame.count(on[centre]), 1u);
        EXPECT_EQ(frame.count(off[centre]), 0u);
        EXPECT_EQ(on[5], off[5]);
        EXPECT_EQ(shown.node.HotspotAt(cx, cy), hotspots[0]);
        EXPECT_EQ(hidden.node.HotspotAt(cx, cy), hotspots[1]);
        // A degree or so to each side, across the seam for hotspots by it.
        for (const auto& [dx, dy] : {std::pair{-8, 0}, std::pair{8, 0}, std::pair{0, -8}, std::pair{0, 8}})
            EXPECT_EQ(shown.node.HotspotAt(cx + dx, cy + dy), hotspots[0]) << dx << "," << dy;
        EXPECT_EQ(shown.node.HotspotAt(5, 5), nullptr);
        EXPECT_EQ(shown.node.HotspotAt(cx + 100, cy), nullptr);
    }
}

TEST_F(SphereHotspotTest, TheButtonShowsTheSameWayUpAsOnACylinder)
{
    const auto frame = FrameCells(1);
    // The sprite cell drawn a little right of and above the view's centre.
    const auto cells = [&](const std::vector<uint32_t>& pixels, int width, int height) {
        const auto at = [&](int x, int y) { return frame.at(pixels[size_t(y) * width + x]); };
        const std::pair<int, int> centre = at(width / 2, height / 2);
        const std::pair<int, int> right = at(width / 2 + 10, height / 2);
        const std::pair<int, int> up = at(width / 2, height / 2 - 10);
        return std::vector<int>{right.first - centre.first, up.second - centre.second};
    };
    test::CylinderScene cylinder(720, 240, 32, 360);
    CHotspot* onCylinder = cylinder.AddLinkAt(300, 120);
    cylinder.node.DrawHotspots();
    const std::vector<uint32_t> seenOnCylinder =
        Render(cylinder.node, cylinder.owner, onCylinder->Pan(), onCylinder->Tilt());
    SphereScene sphere(720, 360, 32);
    sphere.node.AddLinkHotspot("h", "", 150, 10, "www.example.org", 0, -1);
    sphere.node.DrawHotspots();
    const std::vector<uint32_t> seenOnSphere = Render(sphere.node, sphere.owner, 150, 10);
    const std::vector<int> a = cells(seenOnCylinder, cylinder.owner.viewWidth, cylinder.owner.viewHeight);
    const std::vector<int> b = cells(seenOnSphere, sphere.owner.viewWidth, sphere.owner.viewHeight);
    EXPECT_GT(a[0], 0);
    EXPECT_GT(a[1], 0);
    EXPECT_GT(b[0], 0);
    EXPECT_GT(b[1], 0);
}

TEST_F(SphereHotspotTest, ErasingPutsThePictureBackAcrossTheSeamAndThePoles)
{
    SphereScene scene(720, 360, 32);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    scene.node.AddLinkHotspot("seam", "", 359.9, 0, "www.example.org", 0, -1);
    scene.node.AddLinkHotspot("pole", "", 10, 89, "www.example.org", 0, -1);
    scene.node.AddLinkHotspot("south", "", 100, -90, "www.example.org", 0, -1);
    scene.node.AddLinkHotspot("middle", "", 180, 0, "www.example.org", 0, -1);
    scene.node.DrawHotspots();
    EXPECT_NE(test::Bytes(scene.node.Image()), clean);
    // Drawn again, moved, then erased: the picture is as it was.
    scene.node.DrawHotspots();
    scene.node.Hotspot(3)->SetPosition(181, 1);
    scene.node.Hotspot(3)->Draw();
    scene.node.EraseHotspots();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);

    // Set up again as a sphere (the picture turned and back), the sprites are
    // drawn as before; another projection reads the picture without them.
    scene.node.DrawHotspots();
    const std::vector<uint8_t> drawn = test::Bytes(scene.node.Image());
    scene.node.TurnImage(1);
    scene.node.TurnImage(0);
    EXPECT_EQ(test::Bytes(scene.node.Image()), drawn);
    for (int other : {kProjectionFlat, kProjectionCylinder}) {
        SCOPED_TRACE(other);
        scene.node.SetProjection(other);
        scene.node.SetProjection(kProjectionSphere);
        EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
        scene.node.DrawHotspots();
        EXPECT_EQ(test::Bytes(scene.node.Image()), drawn);
    }
}

TEST_F(SphereHotspotTest, HoverPressAndClickThroughTheNavigationController)
{
    for (bool showHotspots : {true, false}) {
        SCOPED_TRACE(showHotspots);
        SphereScene scene(720, 360, 32, showHotspots);
        const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
        scene.node.AddJumpHotspot("ToHall", "Up to the hall", 14.8, 2, "hall.jpg", 14.8, 2, 40, 195, -3, 90, 360, 2,
                                  20);
        scene.node.DrawHotspots();
        EXPECT_EQ(test::Bytes(scene.node.Image()) == clean, !showHotspots);
        Render(scene.node, scene.owner, 14.8, 2);

        CNavigator navigator;
        navigator.SetNode(&scene.node);
        const int cx = scene.owner.viewWidth / 2, cy = scene.owner.viewHeight / 2;
        navigator.OnMouseMove(0, cx, cy);
        EXPECT_EQ(scene.owner.hintText, "Up to the hall");
        const size_t centre = size_t(cy) * scene.owner.viewWidth + cx;
        EXPECT_EQ(FrameCells(1).count(Render(scene.node, scene.owner, 14.8, 2)[centre]), 1u);
        navigator.OnLButtonDown(0, cx, cy);
        EXPECT_EQ(FrameCells(2).count(Render(scene.node, scene.owner, 14.8, 2)[centre]), 1u);
        navigator.OnLButtonUp(0, cx, cy);
        ASSERT_EQ(scene.owner.jumps.size(), 1u);
        EXPECT_EQ(scene.owner.jumps[0].key, "hall.jpg");
        navigator.OnMouseMove(0, 5, 5);
        EXPECT_EQ(scene.owner.hintText, "");
        // Hidden hotspots leave the picture once the pointer has gone.
        if (!showHotspots) {
            EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
        }
    }
}

// The keyboard's list: the spots lie on the hotspots the renderer drew, left
// to right, and following the focus clicks.
TEST_F(SphereHotspotTest, TheKeyboardVisitsTheHotspotsInViewLeftToRight)
{
    SphereScene scene(1440, 720, 32);
    for (int pan = 0; pan < 360; pan += 20)
        for (int tilt : {-50, -10, 30, 70})
            scene.node.AddLinkHotspot("h", "", pan, tilt, "www.example.org", 0, -1);
    scene.node.DrawHotspots();
    EXPECT_TRUE(HotspotsInView(scene.node).empty());
    struct View {
        double pan, tilt, fov;
    };
    for (const View view : {View{0, 0, 90}, View{185, 35, 60}, View{350, -40, 100}, View{90, 80, 70}}) {
        SCOPED_TRACE(::testing::Message() << view.pan << " " << view.tilt << " " << view.fov);
        std::vector<uint32_t> pixels(size_t(scene.owner.viewWidth) * scene.owner.viewHeight);
        scene.node.RenderView(reinterpret_cast<uint8_t*>(pixels.data()), scene.owner.viewWidth * 4, view.pan,
                              view.tilt, view.fov);
        const std::vector<HotspotSpot> spots = HotspotsInView(scene.node);
        ASSERT_GE(spots.size(), 3u);
        for (size_t i = 0; i < spots.size(); ++i) {
            const HotspotSpot& spot = spots[i];
            EXPECT_EQ(scene.node.HotspotAt(int(std::lround(spot.x)), int(std::lround(spot.y))),
                      scene.node.Hotspot(spot.index))
                << spot.index;
            EXPECT_GT(spot.halfSize, 1);
            if (i > 0) {
                EXPECT_LE(spots[i - 1].x, spot.x);
            }
        }
    }

    SphereScene jumps(720, 360, 32);
    jumps.node.AddJumpHotspot("right", "", 12, 0, "right.jpg", 12, 0, 60, 0, 0, 60, 360, 0, 20);
    jumps.node.AddJumpHotspot("left", "", -12, 5, "left.jpg", -12, 5, 60, 0, 0, 60, 360, 0, 20);
    jumps.node.AddJumpHotspot("behind", "", 180, 0, "behind.jpg", 180, 0, 60, 0, 0, 60, 360, 0, 20);
    Render(jumps.node, jumps.owner, 0, 0);
    CHotspotFocus focus;
    CNavigator navigator;
    navigator.SetNode(&jumps.node);
    ASSERT_TRUE(focus.Step(&jumps.node, true));
    EXPECT_EQ(focus.FocusedIndex(&jumps.node), 1);
    ASSERT_TRUE(focus.Step(&jumps.node, true));
    EXPECT_EQ(focus.FocusedIndex(&jumps.node), 0);
    EXPECT_FALSE(focus.Focus(&jumps.node, 2));
    EXPECT_TRUE(focus.Activate(&jumps.node, navigator));
    ASSERT_EQ(jumps.owner.jumps.size(), 1u);
    EXPECT_EQ(jumps.owner.jumps[0].key, "right.jpg");
}

TEST(SphereHotspotsInView, PlacesLandWhereAPerspectiveViewShowsThem)
{
    const double nan = std::nan("");
    const double degrees = 180 / 3.14159265358979;
    SphereView frame;
    frame.width = 400;
    frame.height = 300;
    frame.poleRows = 720;
    // Level: the centre in the middle, tan(pan) / tan(fov / 2) of the half width aside.
    std::vector<HotspotSpot> spots = HotspotsInView(frame, {{0, 0}, {std::atan(0.5) * degrees, 0}});
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_NEAR(spots[0].x, 200, 1e-9);
    EXPECT_NEAR(spots[0].y, 150, 1e-9);
    EXPECT_NEAR(spots[1].x, 300, 1e-6);
    // 12 of the 719 rows from pole to pole, 200 pixels a unit of the view plane.
    EXPECT_NEAR(spots[0].halfSize, 12 * 3.14159265358979 / 719 * 200, 1e-6);
    EXPECT_GT(spots[1].halfSize, spots[0].halfSize);
    // Looking up 30 degrees, a place at the horizon is below the centre.
    frame.tilt = 30;
    spots = HotspotsInView(frame, {{0, 0}});
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_NEAR(spots[0].y, 150 + 200 * std::tan(30 / degrees), 1e-6);
    // Behind, off the frame, not numbers, past a pole.
    EXPECT_TRUE(HotspotsInView(frame, {{180, 0}, {70, 30}, {nan, 0}, {0, nan}, {0, 120}}).empty());
    // A frame that cannot be drawn shows nothing.
    frame.fov = 0;
    EXPECT_TRUE(HotspotsInView(frame, {{0, 30}}).empty());

    // Across the seam, left to right, one column top to bottom.
    SphereView seam;
    seam.pan = 355;
    seam.width = 400;
    seam.height = 300;
    std::vector<int> order;
    for (const HotspotSpot& spot : HotspotsInView(seam, {{10, 0}, {340, 0}, {180, 0}, {0, -5}, {0, 5}}))
        order.push_back(spot.index);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 0}));
}

} // namespace
} // namespace vorlinde
