/*
 * Checks what a click on a link or jump hotspot leads to. A link's target is sorted into open, ask
 * or refuse, and what passes reaches a recording shell opener; a jump hands its view values to the
 * fake scene owner, which also records hints and message boxes. Most tests build a small cylinder
 * scene, send pointer events to a hotspot and then read those records. Copies of the picture's
 * bytes taken before and after show whether the sprite is drawn into it.
 */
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

// The sprites are shared by all hotspots and not held by one of them, so they are loaded before
// each test and reset after it. The opener is declared before the scoped object that refers to it.
class HotspotKindsTest : public ::testing::Test {
protected:
    void SetUp() override { test::LoadSprites(24); }
    void TearDown() override { CHotspot::ResetHotspotSprites(); }

    // Enter, press and release: one click.
    static void Click(CHotspot* hotspot)
    {
        // The order is that of a real pointer: entering brings up the hint, and the action follows
        // the release. No leave is sent, so afterwards the pointer still counts as over the
        // hotspot.
        hotspot->OnEvent(kHotspotEnter);
        hotspot->OnEvent(kHotspotPress);
        hotspot->OnEvent(kHotspotRelease);
    }

    test::RecordingShellOpener opener;
    test::ScopedShellOpener scopedOpener{opener};
};

// ---- The safety check ----

using Rule = CLinkHotspot::TargetRule;

struct SafetyCase {
    const char* target;
    Rule rule;
};

class LinkSafetyTest : public HotspotKindsTest, public ::testing::WithParamInterface<SafetyCase> {};

TEST_P(LinkSafetyTest, OnlyListedWebAndLocalTargetsOpenWithoutAQuestion)
{
    const SafetyCase& c = GetParam();
    EXPECT_EQ(CLinkHotspot::RuleFor(c.target), c.rule);
    // IsSafeTarget is true for kOpen alone; a target that asks and one that is refused both give
    // false.
    EXPECT_EQ(CLinkHotspot::IsSafeTarget(c.target), c.rule == Rule::kOpen);

    // Asked and refused (No, then Cancel), then asked and agreed.
    for (int answer : {int(platform::kIdNo), int(platform::kIdCancel), int(platform::kIdYes)}) {
        SCOPED_TRACE(answer);
        // A new scene for each answer starts with no reports. The opener belongs to the fixture
        // and lives through all three rounds, so its calls are cleared by hand.
        CylinderScene scene(400, 60, 24, 360);
        // Must be set before the click, because the question is put and answered while the release
        // is handled.
        scene.owner.reportAnswer = answer;
        opener.calls.clear();
        CLinkHotspot* link = scene.AddLinkAt(100, 30, c.target);
        Click(link);
        const bool opens = c.rule == Rule::kOpen || (c.rule == Rule::kAsk && answer == platform::kIdYes);
        ASSERT_EQ(opener.calls.size(), opens ? 1u : 0u);
        // calls[0] exists only if something was opened.
        if (opens) {
            EXPECT_EQ(opener.calls[0].target, c.target);
        }
        if (c.rule == Rule::kOpen) {
            EXPECT_TRUE(scene.owner.reports.empty());
        } else if (c.rule == Rule::kAsk) {
            ASSERT_EQ(scene.owner.reports.size(), 1u);
            // 52 is 4 for the Yes and No buttons plus 48 for the warning icon. The next check
            // builds the same number from the named constants, so a change to either constant
            // shows up here.
            EXPECT_EQ(scene.owner.reports[0].style, 52);
            EXPECT_EQ(scene.owner.reports[0].style, int(platform::kMbYesNo | platform::kMbIconWarning));
            EXPECT_EQ(scene.owner.reports[0].index, 0);
            EXPECT_EQ(scene.owner.reports[0].argument, c.target);
        } else {
            // Refused with a notice, whatever the user would answer.
            ASSERT_EQ(scene.owner.reports.size(), 1u);
            // The notice has only an OK button, so the Yes set as the answer in the last round
            // must have no effect.
            EXPECT_EQ(scene.owner.reports[0].style, int(platform::kMbOk | platform::kMbIconError));
            EXPECT_EQ(scene.owner.reports[0].index, CLinkHotspot::kRefusedIndex);
            EXPECT_EQ(scene.owner.reports[0].argument, c.target);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LinkSafetyTest,
    ::testing::Values(
        // Web addresses and local paths by prefix or extension.
        SafetyCase{"www.example.org", Rule::kOpen}, SafetyCase{"http://example.org/setup.exe", Rule::kOpen},
        SafetyCase{"https://example.org", Rule::kOpen}, SafetyCase{"https://example.org/tour.htm", Rule::kOpen},
        SafetyCase{"HTTP://example.org/page.htm", Rule::kOpen}, SafetyCase{"clips/Walk.AVI", Rule::kOpen},
        SafetyCase{"clips/walk.avi", Rule::kOpen}, SafetyCase{"C:\\sounds\\bell.Wav", Rule::kOpen},
        SafetyCase{"C:/pages/x.htm", Rule::kOpen}, SafetyCase{"page.HTML", Rule::kOpen},
        SafetyCase{"intro.swf", Rule::kOpen}, SafetyCase{"../up/index.htm", Rule::kOpen},
        // Neither listed nor web: the question.
        SafetyCase{"setup.exe", Rule::kAsk}, SafetyCase{"README", Rule::kAsk}, SafetyCase{"http:example", Rule::kAsk},
        SafetyCase{"http:/example.org", Rule::kAsk}, SafetyCase{"HTTP://example.org", Rule::kAsk},
        SafetyCase{"WWW.example.org", Rule::kAsk}, SafetyCase{"movie.avi.exe", Rule::kAsk},
        SafetyCase{"folder.html/run.sh", Rule::kAsk}, SafetyCase{"clip.avi ", Rule::kAsk}, SafetyCase{".", Rule::kAsk},
        SafetyCase{"x.", Rule::kAsk},
        // Other schemes ask, whatever they end in.
        SafetyCase{"ftp://files.example.org/pano.zip", Rule::kAsk}, SafetyCase{"ftp://files.example.org/a.htm", Rule::kAsk},
        SafetyCase{"mailto:someone@example.org", Rule::kAsk},
        SafetyCase{"mailto:a@b.example?attach=/etc/passwd&x=.htm", Rule::kAsk},
        SafetyCase{"file:///etc/passwd#.htm", Rule::kAsk}, SafetyCase{"FILE:///tmp/a.wav", Rule::kAsk},
        SafetyCase{"smb://host/x.htm", Rule::kAsk}, SafetyCase{"ms-settings:x.htm", Rule::kAsk},
        SafetyCase{"\\\\host\\share\\x.htm", Rule::kAsk}, SafetyCase{"//host/share/x.mp3", Rule::kAsk},
        // Addresses that run code: refused.
        SafetyCase{"javascript:alert(1)//.htm", Rule::kRefuse}, SafetyCase{"JavaScript:alert(1)", Rule::kRefuse},
        SafetyCase{" javascript:alert(1)//x.htm", Rule::kRefuse}, SafetyCase{"java\tscript:alert(1)//.avi", Rule::kRefuse},
        SafetyCase{"java\nscript:x.htm", Rule::kRefuse}, SafetyCase{"data:text/html,<b>x</b>#.htm", Rule::kRefuse},
        SafetyCase{"vbscript:msgbox(1)'.wav", Rule::kRefuse}, SafetyCase{"\x01vbscript:x.mp3", Rule::kRefuse}));

// ---- Link clicks ----

TEST_F(HotspotKindsTest, AClickTakesTheSpriteOffUntilThePointerLeaves)
{
    CylinderScene scene(400, 60, 24, 360);
    // Taken before any sprite is drawn, so a later match means that the pixels under the sprite
    // were put back exactly.
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    CLinkHotspot* link = scene.AddLinkAt(100, 30, "http://example.org/");
    scene.node.DrawHotspots();
    const std::vector<uint8_t> atRest = test::Bytes(scene.node.Image());
    Click(link);
    EXPECT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    // The click clears the hint although the pointer has not left.
    EXPECT_EQ(scene.owner.hintText, "");
    link->OnEvent(kHotspotLeave);
    // Leaving draws the sprite again in its resting look, so the picture matches the copy taken
    // before the click.
    EXPECT_EQ(test::Bytes(scene.node.Image()), atRest);
}

TEST_F(HotspotKindsTest, ALabelShowsItsHintAndAClickOnlyTakesItsSpriteOff)
{
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    // As an ordinary link this target would bring up the question, so the empty reports below show
    // that a label never gets as far as the target check.
    CLinkHotspot* label = scene.AddLinkAt(100, 30, "setup.exe", CLinkHotspot::kLinkLabel);
    scene.node.DrawHotspots();
    label->OnEvent(kHotspotEnter);
    EXPECT_EQ(scene.owner.hintText, "hint");
    label->OnEvent(kHotspotPress);
    label->OnEvent(kHotspotRelease);
    EXPECT_TRUE(opener.calls.empty());
    EXPECT_TRUE(scene.owner.reports.empty());
    // Unlike an ordinary link, a label keeps its hint after the click, until the pointer leaves.
    EXPECT_EQ(scene.owner.hintText, "hint");
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    label->OnEvent(kHotspotLeave);
    EXPECT_NE(test::Bytes(scene.node.Image()), clean);
    EXPECT_EQ(scene.owner.hintText, "");
}

TEST_F(HotspotKindsTest, EveryLinkTypeShowsItsHintWhileThePointerIsOver)
{
    // Enter and leave are sent without a press, so the target "x" is never opened and only the
    // hint is at stake.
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
    // The click must end with neither a question nor a call to the opener; it still clears the
    // hint that entering had shown.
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
    // The working folder is the target up to its last slash, without the slash itself.
    EXPECT_EQ(opener.calls[0].workingFolder, "/media/tour/clips");
}

TEST_F(HotspotKindsTest, ThroughTheNavigationControllerAClickOnALinkOpensIt)
{
    CylinderScene scene(400, 60, 24, 360);
    // Three bytes for each pixel, matching the line length of viewWidth * 3 passed to RenderView.
    // The cast makes the whole product size_t.
    std::vector<uint8_t> frame(size_t(scene.owner.viewWidth) * scene.owner.viewHeight * 3);
    double tiltLimit = 0;
    scene.node.TiltLimitForFov(&tiltLimit, 60);
    // The view is rendered first, at pan 90, tilt 0 and field of view 60, so that a screen point
    // can then be traced back to the picture.
    scene.node.RenderView(frame.data(), scene.owner.viewWidth * 3, 90, 0, 60);
    int row = 0, column = 0;
    // Finds the place in the picture that shows at view point 160, 120, and the link goes there,
    // so the pointer events below land on it. The assert stops the test if the point has no match,
    // since row and column would then mean nothing.
    ASSERT_EQ(scene.Renderer().ScreenToSource(&row, &column, 160, 120), kRenderOk);
    scene.AddLinkAt(row, column, "www.example.org");

    CNavigator navigator;
    navigator.SetNode(&scene.node);
    // The move comes first because it makes the navigator enter the hotspot; the hint proves that
    // before any button is pressed.
    navigator.OnMouseMove(0, 160, 120);
    EXPECT_EQ(scene.owner.hintText, "hint");
    navigator.OnLButtonDown(0, 160, 120);
    navigator.OnLButtonUp(0, 160, 120);
    ASSERT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(opener.calls[0].target, "www.example.org");
    // A point well away from the link, so the navigator sends the leave that clears the hint.
    navigator.OnMouseMove(0, 5, 5);
    EXPECT_EQ(scene.owner.hintText, "");
}

TEST_F(HotspotKindsTest, WithoutAnOwnerALinkDoesNothing)
{
    // Built on its own and not through a scene, so it has no owner. The target is one that would
    // open without a question, so the missing owner is the only reason nothing happens.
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
    // A negative speed stands for the default of 20, while 0 is a real value and passes through
    // unchanged.
    for (Case c : {Case{-1, 20}, Case{35, 35}, Case{0, 0}}) {
        SCOPED_TRACE(c.speed);
        CylinderScene scene(400, 60, 24, 360);
        const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
        double pan = 0, tilt = 0;
        // AddJumpHotspot takes angles, not a place in the picture, so the place 100, 30 is
        // converted first.
        scene.AnglesFor(100, 30, &pan, &tilt);
        CJumpHotspot* jump =
            scene.node.AddJumpHotspot("door", "to the hall", pan, tilt, "hall.jpg", 10, 5, 50, 200, -1, -1, 0, 3, c.speed);
        scene.node.DrawHotspots();
        Click(jump);
        // The assert guards jumps[0] and also shows that one click asks for one jump, not two.
        ASSERT_EQ(scene.owner.jumps.size(), 1u);
        const test::FakeSceneOwner::JumpCall& call = scene.owner.jumps[0];
        EXPECT_EQ(call.key, "hall.jpg");
        EXPECT_EQ(call.approachPan, 10);
        EXPECT_EQ(call.approachTilt, 5);
        EXPECT_EQ(call.approachFov, 50);
        EXPECT_EQ(call.destinationPan, 200);
        // The -1 given for tilt and field of view reaches the owner as it is; only the speed is
        // replaced by its default on the way.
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
    // The jump was added through the scene, so its owner is taken away here to leave only the work
    // on the sprite.
    jump->SetOwner(nullptr);
    // Without this the picture would already equal the clean copy, and the check below would pass
    // even if OnUp did nothing.
    jump->Draw();
    // Returns 1 even without an owner, where a link in the same position returns 0.
    EXPECT_EQ(jump->OnUp(), 1);
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    EXPECT_TRUE(scene.owner.jumps.empty());
}

} // namespace
} // namespace vorlinde
