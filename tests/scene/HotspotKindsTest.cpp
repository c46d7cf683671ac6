#include "scene/JumpHotspot.h"
#include "scene/LinkHotspot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "scene/Navigator.h"
#include "support/FakeSceneOwner.h"
#include "support/RecordingShellOpener.h"
#include "support/SceneFixtures.h"

namespace vorlinde {
namespace {

using test::CylinderScene;

class HotspotKindsTest : public ::testing::Test {
protected:
    void SetUp() override { test::LoadSprites(24); }
    void TearDown() override { CHotspot::ResetHotspotSprites(); }

    // Enter, press and release: one click.
    static void Click(CHotspot* hotspot)
    {
        hotspot->OnEvent(kHotspotEnter);
        hotspot->OnEvent(kHotspotPress);
        hotspot->OnEvent(kHotspotRelease);
    }

    test::RecordingShellOpener opener;
    test::ScopedShellOpener scopedOpener{opener};
};

// ---- The safety check ----

struct SafetyCase {
    const char* target;
    bool safe;
};

class LinkSafetyTest : public HotspotKindsTest, public ::testing::WithParamInterface<SafetyCase> {};

TEST_P(LinkSafetyTest, OnlyListedTargetsOpenWithoutAQuestion)
{
    const SafetyCase& c = GetParam();
    EXPECT_EQ(CLinkHotspot::IsSafeTarget(c.target), c.safe);

    // Asked and refused (No, then Cancel), then asked and agreed.
    for (int answer : {int(platform::kIdNo), int(platform::kIdCancel), int(platform::kIdYes)}) {
        SCOPED_TRACE(answer);
        CylinderScene scene(400, 60, 24, 360);
        scene.owner.reportAnswer = answer;
        opener.calls.clear();
        CLinkHotspot* link = scene.AddLinkAt(100, 30, c.target);
        Click(link);
        const bool opens = c.safe || answer == platform::kIdYes;
        ASSERT_EQ(opener.calls.size(), opens ? 1u : 0u);
        if (opens) {
            EXPECT_EQ(opener.calls[0].target, c.target);
        }
        if (c.safe) {
            EXPECT_TRUE(scene.owner.reports.empty());
        } else {
            ASSERT_EQ(scene.owner.reports.size(), 1u);
            EXPECT_EQ(scene.owner.reports[0].style, 52);
            EXPECT_EQ(scene.owner.reports[0].style, int(platform::kMbYesNo | platform::kMbIconWarning));
            EXPECT_EQ(scene.owner.reports[0].index, 0);
            EXPECT_EQ(scene.owner.reports[0].argument, c.target);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LinkSafetyTest,
    ::testing::Values(SafetyCase{"www.example.org", true}, SafetyCase{"ftp://files.example.org/pano.zip", true},
                      SafetyCase{"http://example.org/setup.exe", true}, SafetyCase{"clips/Walk.AVI", true},
                      SafetyCase{"clips/walk.avi", true}, SafetyCase{"C:\\sounds\\bell.Wav", true},
                      SafetyCase{"page.HTML", true}, SafetyCase{"intro.swf", true},
                      SafetyCase{"setup.exe", false}, SafetyCase{"README", false},
                      SafetyCase{"http:example", false}, SafetyCase{"http:/example.org", false},
                      SafetyCase{"HTTP://example.org", false}, SafetyCase{"https://example.org", false},
                      SafetyCase{"WWW.example.org", false}, SafetyCase{"mailto:someone@example.org", false},
                      SafetyCase{"movie.avi.exe", false}, SafetyCase{"folder.html/run.sh", false},
                      SafetyCase{"clip.avi ", false}, SafetyCase{".", false}, SafetyCase{"x.", false}));

// ---- Link clicks ----

TEST_F(HotspotKindsTest, AClickTakesTheSpriteOffUntilThePointerLeaves)
{
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    CLinkHotspot* link = scene.AddLinkAt(100, 30, "http://example.org/");
    scene.node.DrawHotspots();
    const std::vector<uint8_t> atRest = test::Bytes(scene.node.Image());
    Click(link);
    EXPECT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    EXPECT_EQ(scene.owner.hintText, "");
    link->OnEvent(kHotspotLeave);
    EXPECT_EQ(test::Bytes(scene.node.Image()), atRest);
}

TEST_F(HotspotKindsTest, ALabelShowsItsHintAndAClickOnlyTakesItsSpriteOff)
{
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    CLinkHotspot* label = scene.AddLinkAt(100, 30, "setup.exe", CLinkHotspot::kLinkLabel);
    scene.node.DrawHotspots();
    label->OnEvent(kHotspotEnter);
    EXPECT_EQ(scene.owner.hintText, "hint");
    label->OnEvent(kHotspotPress);
    label->OnEvent(kHotspotRelease);
    EXPECT_TRUE(opener.calls.empty());
    EXPECT_TRUE(scene.owner.reports.empty());
    EXPECT_EQ(scene.owner.hintText, "hint");
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    label->OnEvent(kHotspotLeave);
    EXPECT_NE(test::Bytes(scene.node.Image()), clean);
    EXPECT_EQ(scene.owner.hintText, "");
}

TEST_F(HotspotKindsTest, EveryLinkTypeShowsItsHintWhileThePointerIsOver)
{
    for (int type = 0; type <= 4; ++type) {
        CylinderScene scene(400, 60, 24, 360);
        CLinkHotspot* link = scene.AddLinkAt(100, 30, "x", type);
        link->OnEvent(kHotspotEnter);
        EXPECT_EQ(scene.owner.hintText, "hint") << type;
        link->OnEvent(kHotspotLeave);
        EXPECT_EQ(scene.owner.hintText, "") << type;
    }
}

TEST_F(HotspotKindsTest, AnEmptyTargetClearsTheHintAndOpensNothing)
{
    CylinderScene scene(400, 60, 24, 360);
    CLinkHotspot* link = scene.AddLinkAt(100, 30, "");
    Click(link);
    EXPECT_TRUE(opener.calls.empty());
    EXPECT_TRUE(scene.owner.reports.empty());
    EXPECT_EQ(scene.owner.hintText, "");
}

TEST_F(HotspotKindsTest, TheTargetOpensInItsOwnFolder)
{
    CylinderScene scene(400, 60, 24, 360);
    Click(scene.AddLinkAt(100, 30, "/media/tour/clips/walk.mpg"));
    ASSERT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(opener.calls[0].parameters, "");
    EXPECT_EQ(opener.calls[0].workingFolder, "/media/tour/clips");
}

TEST_F(HotspotKindsTest, ThroughTheNavigationControllerAClickOnALinkOpensIt)
{
    CylinderScene scene(400, 60, 24, 360);
    std::vector<uint8_t> frame(size_t(scene.owner.viewWidth) * scene.owner.viewHeight * 3);
    double tiltLimit = 0;
    scene.node.TiltLimitForFov(&tiltLimit, 60);
    scene.node.RenderView(frame.data(), scene.owner.viewWidth * 3, 90, 0, 60);
    int row = 0, column = 0;
    ASSERT_EQ(scene.Renderer().ScreenToSource(&row, &column, 160, 120), kRenderOk);
    scene.AddLinkAt(row, column, "www.example.org");

    CNavigator navigator;
    navigator.SetNode(&scene.node);
    navigator.OnMouseMove(0, 160, 120);
    EXPECT_EQ(scene.owner.hintText, "hint");
    navigator.OnLButtonDown(0, 160, 120);
    navigator.OnLButtonUp(0, 160, 120);
    ASSERT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(opener.calls[0].target, "www.example.org");
    navigator.OnMouseMove(0, 5, 5);
    EXPECT_EQ(scene.owner.hintText, "");
}

TEST_F(HotspotKindsTest, WithoutAnOwnerALinkDoesNothing)
{
    CLinkHotspot link;
    link.target = "www.example.org";
    EXPECT_EQ(link.OnUp(), 0);
    EXPECT_TRUE(opener.calls.empty());
}

// ---- Jumps ----

TEST_F(HotspotKindsTest, JumpDefaults)
{
    CJumpHotspot jump;
    EXPECT_EQ(jump.target, "noname.jpg");
    EXPECT_EQ(jump.approachFov, 60);
    EXPECT_EQ(jump.destinationFov, 60);
    EXPECT_EQ(jump.targetPanRange, 360);
    EXPECT_EQ(jump.speed, 20);
    EXPECT_EQ(jump.tag, 0);
    EXPECT_EQ(jump.NormalFrame(), 1);
    EXPECT_EQ(jump.PressedFrame(), 2);
    EXPECT_EQ(jump.State(), CHotspot::kStateAtRest);
    EXPECT_EQ(jump.HintText(), "...");
}

TEST_F(HotspotKindsTest, AJumpClickAsksTheOwnerToJumpAndTakesItsSpriteOff)
{
    struct Case {
        double speed;
        double expected;
    };
    for (Case c : {Case{-1, 20}, Case{35, 35}, Case{0, 0}}) {
        SCOPED_TRACE(c.speed);
        CylinderScene scene(400, 60, 24, 360);
        const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
        double pan = 0, tilt = 0;
        scene.AnglesFor(100, 30, &pan, &tilt);
        CJumpHotspot* jump =
            scene.node.AddJumpHotspot("door", "to the hall", pan, tilt, "hall.jpg", 10, 5, 50, 200, -1, -1, 0, 3, c.speed);
        scene.node.DrawHotspots();
        Click(jump);
        ASSERT_EQ(scene.owner.jumps.size(), 1u);
        const test::FakeSceneOwner::JumpCall& call = scene.owner.jumps[0];
        EXPECT_EQ(call.key, "hall.jpg");
        EXPECT_EQ(call.approachPan, 10);
        EXPECT_EQ(call.approachTilt, 5);
        EXPECT_EQ(call.approachFov, 50);
        EXPECT_EQ(call.destinationPan, 200);
        EXPECT_EQ(call.destinationTilt, -1);
        EXPECT_EQ(call.destinationFov, -1);
        EXPECT_EQ(call.targetPanRange, 0);
        EXPECT_EQ(call.speed, c.expected);
        EXPECT_EQ(scene.owner.hintText, "");
        EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    }
}

TEST_F(HotspotKindsTest, WithoutAnOwnerAJumpOnlyTakesItsSpriteOff)
{
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    double pan = 0, tilt = 0;
    scene.AnglesFor(100, 30, &pan, &tilt);
    CJumpHotspot* jump = scene.node.AddJumpHotspot("door", "", pan, tilt, "hall.jpg", 0, 0, 60, 0, 0, 60, 0, 0, -1);
    jump->SetOwner(nullptr);
    jump->Draw();
    EXPECT_EQ(jump->OnUp(), 1);
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    EXPECT_TRUE(scene.owner.jumps.empty());
}

} // namespace
} // namespace vorlinde
