// Which hotspots a cylinder frame shows, where, and in which order the
// keyboard visits them.
#include "scene/HotspotsInView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/RenderStatus.h"
#include "scene/HotspotFocus.h"
#include "scene/LinkHotspot.h"
#include "scene/Navigator.h"
#include "support/SceneFixtures.h"

namespace vorlinde {
namespace {

using test::CylinderScene;

// 400 x 300 pixels, 90 by 60 degrees, a full circle of 1440 picture rows.
CylinderFrame Frame(double pan = 0, double tilt = 0)
{
    CylinderFrame frame;
    frame.pan = pan;
    frame.tilt = tilt;
    frame.fov = 90;
    frame.verticalFov = 60;
    frame.panRange = 360;
    frame.width = 400;
    frame.height = 300;
    // 1440 rows have 1439 steps from first to last; taken as the circumference, they give a radius
    // of about 229.0.
    frame.radius = 1439 / (2 * 3.14159265358979);
    return frame;
}

std::vector<int> Order(const std::vector<HotspotSpot>& spots)
{
    std::vector<int> order;
    for (const HotspotSpot& spot : spots)
        order.push_back(spot.index);
    return order;
}

TEST(HotspotsInView, OrderOfPanAcrossTheFrame)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // order lists indices into places, from left to right as expected on screen; a place that is
    // missing from it must be out of view.
    struct Case {
        std::string what;
        CylinderFrame frame;
        std::vector<HotspotPlace> places;
        std::vector<int> order;
    };
    // Facing 20 with a field of 120, the frame spans -40 to 80. On a full circle a pan of 330
    // would count as -30 and be seen; with a range of 340 it must stay out, while 60 is in.
    CylinderFrame partial = Frame(20);
    partial.panRange = 340;
    partial.fov = 120;
    // Spans 90 to 110, so 89 and 111 miss by one degree.
    CylinderFrame narrow = Frame(100);
    narrow.fov = 20;
    CylinderFrame unusable = Frame();
    unusable.fov = 0;
    CylinderFrame empty = Frame();
    empty.width = 0;
    // Seen from 350, the places at 340, 355 and 10 lie at -10, 5 and 20, hence the order 1, 3, 0,
    // and 180 is out of view. Tilt 20 with a vertical field of 60 covers -10 to 50 at the middle,
    // which keeps 40 and -5 but not -15.
    const Case cases[] = {
        {"left to right", Frame(), {{20, 0}, {-30, 5}, {0, -5}}, {1, 2, 0}},
        {"across the seam of a full circle", Frame(350), {{10, 0}, {340, 0}, {180, 0}, {355, 0}}, {1, 3, 0}},
        {"pans beyond one turn", Frame(5), {{725, 0}, {-360, 0}}, {1, 0}},
        {"outside the field or behind", Frame(), {{50, 0}, {-50, 0}, {120, 0}, {180, 0}, {44, 0}}, {4}},
        {"above or below the frame", Frame(), {{0, 40}, {0, 25}, {0, -35}, {0, -25}}, {1, 3}},
        {"a tilted frame", Frame(0, 20), {{0, 40}, {0, -15}, {0, -5}}, {0, 2}},
        {"one pan goes top to bottom", Frame(), {{10, -10}, {10, 10}, {10, 0}}, {1, 2, 0}},
        {"a partial panorama does not wrap", partial, {{330, 0}, {60, 0}}, {1}},
        {"a narrow field", narrow, {{95, 0}, {111, 0}, {89, 0}, {104, 0}}, {0, 3}},
        {"places that are not numbers", Frame(), {{nan, 0}, {0, nan}, {0, 90}, {5, 0}}, {3}},
        {"a frame without a field", unusable, {{0, 0}}, {}},
        {"a frame without pixels", empty, {{0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Order(HotspotsInView(c.frame, c.places)), c.order);
    }
}

TEST(HotspotsInView, PlacesLandWhereAPerspectiveViewShowsThem)
{
    // Level, the frame is a plain perspective view: the centre in the middle,
    // tan(pan) / tan(fov / 2) of the half width aside.
    const auto spots = HotspotsInView(Frame(), {{0, 0}, {std::atan(0.5) * 180 / 3.14159265358979, 0}});
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_NEAR(spots[0].x, 199.5, 1e-6);
    EXPECT_NEAR(spots[0].y, 150, 1e-6);
    // tan(pan) is 0.5 and tan(45) is 1, so the spot lies half of the 200 pixel half width, 100
    // pixels, right of 199.5, the middle of columns 0 to 399.
    EXPECT_NEAR(spots[1].x, 299.5, 1e-6);
    EXPECT_NEAR(spots[1].y, 150, 1e-6);
    // A sprite of 24 picture pixels at 1440 pixels a turn, 90 degrees over 400 pixels.
    EXPECT_NEAR(spots[0].halfSize, 12 * 400 / (2 * Frame().radius), 0.01);
    // A flat view stretches what lies away from its centre, so the same sprite is larger at about
    // 26.6 degrees.
    EXPECT_GT(spots[1].halfSize, spots[0].halfSize);
}

// The spots agree with the renderer: each lies on its own hotspot in the
// frame drawn, and the centre of a hotspot left out is not on screen.
TEST(HotspotsInView, SpotsLieOnTheHotspotsTheRendererDrew)
{
    constexpr int kEdge = 4;
    test::LoadSprites(32);
    CylinderScene scene(1440, 720, 32, 360);
    const int width = scene.owner.viewWidth, height = scene.owner.viewHeight;
    for (int pan = 0; pan < 360; pan += 15)
        for (int tilt : {-40, -20, 0, 20, 40})
            scene.node.AddLinkHotspot("h", "", pan, tilt, "www.example.org", 0, -1);
    std::vector<uint32_t> pixels(size_t(width) * height);
    struct View {
        double pan, tilt, fov;
    };
    for (const View view : {View{0, 0, 90}, View{200, 25, 60}, View{350, -30, 110}, View{90, 10, 30}}) {
        SCOPED_TRACE(::testing::Message() << view.pan << " " << view.tilt << " " << view.fov);
        double tiltLimit = 0;
        scene.node.TiltLimitForFov(&tiltLimit, view.fov);
        // The overload of HotspotsInView that takes a scene is given no frame, so the view must be
        // rendered first for it to answer.
        ASSERT_EQ(scene.node.RenderView(reinterpret_cast<uint8_t*>(pixels.data()), width * 4, view.pan, view.tilt,
                                        view.fov),
                  1);
        const std::vector<HotspotSpot> spots = HotspotsInView(scene.node);
        ASSERT_GE(spots.size(), 3u);
        std::vector<bool> shown(size_t(scene.node.HotspotCount()), false);
        for (const HotspotSpot& spot : spots) {
            shown[size_t(spot.index)] = true;
            // Rounding can land one past the last pixel: at a width of 400, 399.7 becomes 400 and
            // is held at 399.
            const int x = std::clamp(int(std::lround(spot.x)), 0, width - 1);
            const int y = std::clamp(int(std::lround(spot.y)), 0, height - 1);
            EXPECT_EQ(scene.node.HotspotAt(x, y),
                      scene.node.Hotspot(spot.index))
                << spot.index;
        }
        for (int i = 0; i < scene.node.HotspotCount(); ++i) {
            if (shown[size_t(i)])
                continue;
            const CHotspot* hotspot = scene.node.Hotspot(i);
            const int row = (hotspot->RowMin() + hotspot->RowMax()) / 2;
            const int column = (hotspot->ColMin() + hotspot->ColMax()) / 2;
            // Near the frame's edges a picture pixel spans several screen pixels.
            for (int y = kEdge; y < height - kEdge; y += 2)
                for (int x = kEdge; x < width - kEdge; x += 2) {
                    int r = 0, c = 0;
                    ASSERT_EQ(scene.Renderer().ScreenToSource(&r, &c, x, y), kRenderOk);
                    // Distance around the ring, the shorter way: with 1440 rows, 1439 and 2 are
                    // 1437 apart one way and 3 the other, so a centre near the seam is not missed.
                    const int across = std::abs(r - row) % int(scene.Rows());
                    // A hit is within one picture pixel both ways; asserting stops at the first
                    // one instead of reporting pixel after pixel.
                    ASSERT_FALSE(std::min(across, int(scene.Rows()) - across) <= 1 && std::abs(c - column) <= 1)
                        << i << " at " << x << "," << y;
                }
        }
    }
    CHotspot::ResetHotspotSprites();
}

TEST(HotspotsInView, ScenesThatDrawNoSpritesShowNone)
{
    CylinderScene scene(720, 180, 32, 360);
    scene.node.AddLinkHotspot("h", "", 0, 0, "www.example.org", 0, -1);
    std::vector<uint32_t> pixels(size_t(scene.owner.viewWidth) * scene.owner.viewHeight);
    scene.node.RenderView(reinterpret_cast<uint8_t*>(pixels.data()), scene.owner.viewWidth * 4, 0, 0, 90);
    // Shows that the hotspot is in view to begin with, so the empty results below come from the
    // projection and the hibernation.
    EXPECT_EQ(HotspotsInView(scene.node).size(), 1u);
    scene.node.SetProjection(kProjectionSphere);
    EXPECT_TRUE(HotspotsInView(scene.node).empty());
    scene.node.SetProjection(kProjectionCylinder);
    scene.node.Hibernate();
    EXPECT_TRUE(HotspotsInView(scene.node).empty());
}

// ---- The keyboard focus ----

class HotspotFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::LoadSprites(32);
        // Left to right on screen: 2, 0, 1; 3 is behind the viewer.
        scene.node.AddLinkHotspot("right", "", 20, 0, "www.example.org", 0, -1);
        scene.node.AddJumpHotspot("far right", "", 35, 0, "next.jpg", 35, 0, 60, 0, 0, 60, 360, 0, 20);
        scene.node.AddLinkHotspot("left", "", -20, 0, "mailto:someone@example.org", 3, -1);
        scene.node.AddLinkHotspot("behind", "", 180, 0, "www.example.org", 0, -1);
        // The view has to be rendered before a test can focus, because focus is limited to
        // hotspots in view. It looks along 0 with a field of 90, so the pans 20, 35 and -20 are in
        // and 180 is out.
        Render(0);
        // Puts the sprites into the scene's image, which a test below compares before and after a
        // click.
        scene.node.DrawHotspots();
        navigator.SetNode(&scene.node);
    }
    void TearDown() override { CHotspot::ResetHotspotSprites(); }

    void Render(double pan)
    {
        // The pixels themselves are not examined; the call serves to set the view the focus works
        // in.
        pixels.resize(size_t(scene.owner.viewWidth) * scene.owner.viewHeight);
        scene.node.RenderView(reinterpret_cast<uint8_t*>(pixels.data()), scene.owner.viewWidth * 4, pan, 0, 90);
    }
    std::vector<int> Walk(bool forward, int steps)
    {
        std::vector<int> visited;
        for (int i = 0; i < steps; ++i) {
            // The step's result is ignored: a step that finds nothing shows up as -1.
            focus.Step(&scene.node, forward);
            visited.push_back(focus.FocusedIndex(&scene.node));
        }
        return visited;
    }

    CylinderScene scene{1440, 360, 32, 360};
    std::vector<uint32_t> pixels;
    CNavigator navigator;
    CHotspotFocus focus;
};

TEST_F(HotspotFocusTest, StepsGoLeftToRightOrBackAndWrapAround)
{
    EXPECT_EQ(Walk(true, 4), (std::vector<int>{2, 0, 1, 2}));
    focus.Clear();
    EXPECT_EQ(Walk(false, 4), (std::vector<int>{1, 0, 2, 1}));
}

TEST_F(HotspotFocusTest, AFocusOutOfViewShowsNothingAndTheNextStepStartsAgain)
{
    ASSERT_TRUE(focus.Focus(&scene.node, 1));
    EXPECT_FALSE(focus.Focus(&scene.node, 3));
    // Spans -105 to -15, which leaves out the focused hotspot at 35.
    Render(-60);
    EXPECT_FALSE(focus.FocusedSpot(&scene.node));
    EXPECT_FALSE(focus.Activate(&scene.node, navigator));
    // Only the left one is still in view.
    EXPECT_EQ(Walk(true, 2), (std::vector<int>{2, 2}));
    Render(180);
    EXPECT_EQ(Walk(true, 1), (std::vector<int>{3}));
    // Spans 45 to 135, where there is no hotspot, so the step fails and the focus is dropped.
    Render(90);
    EXPECT_FALSE(focus.Step(&scene.node, true));
    EXPECT_EQ(focus.FocusedIndex(&scene.node), -1);
}

TEST_F(HotspotFocusTest, TheFocusBelongsToItsScene)
{
    CylinderScene other(1440, 360, 32, 360);
    ASSERT_TRUE(focus.Focus(&scene.node, 0));
    EXPECT_EQ(focus.FocusedIndex(&other.node), -1);
    EXPECT_FALSE(focus.Activate(&other.node, navigator));
    EXPECT_EQ(focus.FocusedIndex(nullptr), -1);
    // Asking about another scene or none leaves the focus where it was.
    EXPECT_EQ(focus.FocusedIndex(&scene.node), 0);
    focus.Clear();
    EXPECT_EQ(focus.FocusedIndex(&scene.node), -1);
}

TEST_F(HotspotFocusTest, ActivatingRunsTheClickAndPutsTheSpriteBack)
{
    // Taken before the click; the image must hold the same bytes afterwards, with the sprite drawn
    // at rest again.
    const std::vector<uint8_t> drawn = test::Bytes(scene.node.Image());
    // The mail link asks first (the fake tour answers No).
    ASSERT_TRUE(focus.Focus(&scene.node, 2));
    // true says the click was carried out, not that the link was followed: the question was
    // answered No.
    EXPECT_TRUE(focus.Activate(&scene.node, navigator));
    ASSERT_EQ(scene.owner.reports.size(), 1u);
    EXPECT_EQ(scene.owner.reports[0].index, CLinkHotspot::kSafetyQuestionIndex);
    EXPECT_EQ(scene.owner.reports[0].argument, "mailto:someone@example.org");
    EXPECT_EQ(test::Bytes(scene.node.Image()), drawn);
    EXPECT_EQ(scene.node.Hotspot(2)->State(), CHotspot::kStateAtRest);

    ASSERT_TRUE(focus.Focus(&scene.node, 1));
    EXPECT_TRUE(focus.Activate(&scene.node, navigator));
    ASSERT_EQ(scene.owner.jumps.size(), 1u);
    EXPECT_EQ(scene.owner.jumps[0].key, "next.jpg");
}

TEST_F(HotspotFocusTest, NothingIsFollowedWhileAJumpIsUnderWay)
{
    ASSERT_TRUE(focus.Focus(&scene.node, 0));
    // Starts a move that ends in a jump and runs no frames, so it is still under way at the next
    // line. The focus itself is valid, so the refusal comes from the navigator.
    navigator.MoveThenTransit(10, 0, 60, 20, nullptr);
    EXPECT_FALSE(focus.Activate(&scene.node, navigator));
    EXPECT_TRUE(scene.owner.reports.empty());
}

} // namespace
} // namespace vorlinde
