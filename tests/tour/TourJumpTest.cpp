// Scene jumps: the glide, the one-second cross-fade, the view the target is
// shown with, and which scenes hold pixels on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "imaging/MemoryImage.h"
#include "scene/JumpHotspot.h"
#include "tour/TourFixtures.h"
#include "tour/TourManager.h"

namespace vorlinde {
namespace {

using test::TourTest;

// -1 keeps that quantity: an approach that is already there.
constexpr double kKeep = -1;

// Puts the tour on scene a and gives the tests two helpers. JumpToB asks for a jump with no
// approach to glide through, and FramesUntilBegin then steps to the start of the fade while the
// fake clock stands still, so a test can measure the fade from a known moment. What the tour does
// is read from the call log of RecordingTour.
class TourJumpTest : public TourTest {
protected:
    // Scene a shown, picture b (a full circle) written but not yet in the tour.
    void SetUp() override
    {
        // The base must go first. It sets the screen depth, the sprites and the view size that
        // opening a scene relies on.
        TourTest::SetUp();
        a = tour.OpenScene(Picture("a.jpg"), 0, true, kProjectionCylinder);
        bPath = Picture("b.jpg");
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->IsLoaded());
    }

    // A jump that starts fading at once.
    void JumpToB(double pan = 100, double tilt = 0, double fov = 60)
    {
        // The three kKeep values leave nothing to approach. The answer is 1 although b is not in
        // the tour yet, because a jump adds an unknown picture itself.
        ASSERT_EQ(tour.JumpTo(bPath, kKeep, kKeep, kKeep, pan, tilt, fov, 0, 20), 1);
    }

    // Frames without time passing until the fade has begun.
    void FramesUntilBegin()
    {
        // The bound of 10 turns a fade that never begins into a failed assertion instead of an
        // endless loop.
        for (int i = 0; i < 10 && !tour.Last("Begin"); ++i)
            Frame(0);
        ASSERT_NE(tour.Last("Begin"), nullptr);
    }

    // The node belongs to the tour. After Reset this pointer is no longer valid and must be set
    // again.
    CSceneNode* a = nullptr;
    std::string bPath;
};

// With the current scene as the target there is nothing to fade to. The jump becomes a plain
// glide, and none of the four transition operations is called.
TEST_F(TourJumpTest, AJumpToTheCurrentSceneOnlyGlides)
{
    ASSERT_EQ(tour.JumpTo(a->Key(), 10, 0, 60, 45, 0, kKeep, 0, 90), 1);
    // A jump to another scene would show kMovingBeforeJump here instead.
    EXPECT_EQ(tour.Controller()->GetState(), CNavigator::kMoving);
    for (int i = 0; i < 40 && tour.Controller()->GetState() != CNavigator::kIdle; ++i) {
        Frame();
        tour.RenderFrame();
        EXPECT_EQ(tour.TransitionSurface(), nullptr);
        EXPECT_FALSE(tour.IsBlending());
    }
    EXPECT_EQ(tour.Controller()->GetState(), CNavigator::kIdle);
    EXPECT_TRUE(tour.calls.empty());
    EXPECT_EQ(tour.CurrentScene(), a);
    EXPECT_FALSE(tour.HasHistory());
    EXPECT_EQ(tour.PendingTarget(), nullptr);
    EXPECT_EQ(tour.SceneCount(), 1);
    // The glide ends at the destination pan 45, not at the approach pan 10. It may miss by one
    // step: speed 90 times the nominal frame of 0.03 is 2.7 degrees.
    EXPECT_NEAR(tour.CurrentPan(), 45, 90 * 0.03);
}

TEST_F(TourJumpTest, AJumpHotspotToANewPictureCreatesACylinderWithItsPanRangeDerived)
{
    // 256 x 64 is too short for a full circle.
    const std::string partial = Picture("partial.jpg", 256, 64);
    ASSERT_EQ(tour.AddJumpHotspot(a->Key(), "to partial", "Partial", partial, 30, 0, 0, kKeep, kKeep, kKeep, 50, 0,
                                  60),
              1);
    auto* hotspot = dynamic_cast<CJumpHotspot*>(a->Hotspot(0));
    ASSERT_NE(hotspot, nullptr);
    // Opening scene a may already have restarted the timing, so only the difference made by the
    // click is counted.
    const int restarts = host.timingRestarts;
    // Releasing the button on the hotspot is what starts the jump, with the target and views
    // stored in it.
    EXPECT_EQ(hotspot->OnUp(), 1);

    CSceneNode* target = tour.FindScene(partial);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(tour.SceneCount(), 2);
    // The hotspot carries only a path, so the projection of the new scene is the default for
    // jumps.
    EXPECT_EQ(target->GetProjection(), kProjectionCylinder);
    // 256 / (32 / tan 30 degrees) radians.
    EXPECT_NEAR(target->GetPanRange(), 264.64, 0.01);
    // Loaded now, while the old scene is still shown; the load is not timed.
    EXPECT_TRUE(target->IsLoaded());
    EXPECT_EQ(tour.CurrentScene(), a);
    EXPECT_EQ(tour.PendingTarget(), target);
    EXPECT_EQ(tour.PendingTargetName(), partial);
    EXPECT_EQ(host.timingRestarts, restarts + 1);
    EXPECT_EQ(tour.Controller()->GetState(), CNavigator::kMovingBeforeJump);
    EXPECT_TRUE(OnlyCurrentAndTargetHoldPixels());
}

// The factor is the share of the old scene and falls over one second. However long the frames are,
// the last fade must be exactly 0, so that the target alone is on the screen before the scenes are
// switched.
TEST_F(TourJumpTest, TheFadeFallsToExactlyZeroAndTheSwitchComesOneFrameLater)
{
    // The lengths cover a second divided evenly (100, 1000), unevenly (70, 333) and passed in a
    // single frame (2500).
    for (uint32_t msPerFrame : {100u, 70u, 333u, 1000u, 2500u}) {
        SCOPED_TRACE(msPerFrame);
        // The log is cleared after Reset, so calls that Reset itself may cause do not count. Reset
        // also removed scene a, which is why it is opened again.
        tour.Reset();
        tour.calls.clear();
        a = tour.OpenScene(Picture("a.jpg"), 0, true, kProjectionCylinder);
        JumpToB();
        RunJump(msPerFrame);

        std::vector<double> factors;
        for (const auto& call : tour.calls)
            if (call.name == "Fade")
                factors.push_back(call.factor);
        ASSERT_FALSE(factors.empty());
        // This is 1000 / msPerFrame rounded up: 10 fades for 100 ms, 15 for 70, 4 for 333 and 1
        // for both 1000 and 2500.
        const size_t expectedFades = (1000 + msPerFrame - 1) / msPerFrame;
        EXPECT_EQ(factors.size(), expectedFades);
        // At 70 ms the 15th fade comes after 1050 ms, so the factor has to be held at 0 and must
        // not go below it.
        EXPECT_EQ(factors.back(), 0.0);
        // The last factor is left out because it is 0. With a single fade the loop does not run at
        // all.
        for (size_t i = 0; i + 1 < factors.size(); ++i) {
            EXPECT_GT(factors[i], 0.0);
            EXPECT_LE(factors[i], 1.0);
            EXPECT_GT(factors[i], factors[i + 1]);
        }
        std::vector<std::string> expected{"Begin"};
        expected.insert(expected.end(), factors.size(), "Fade");
        expected.push_back("Switch");
        expected.push_back("End");
        EXPECT_EQ(tour.Names(), expected);
        // Fade, switch and end each take a step of their own, so the picture at factor 0 is drawn
        // once before the old scene goes.
        EXPECT_EQ(tour.Last("Switch")->frame, tour.Last("Fade")->frame + 1);
        EXPECT_EQ(tour.Last("End")->frame, tour.Last("Switch")->frame + 1);
    }
}

TEST_F(TourJumpTest, AfterTheSwitchTheTargetIsCurrentWithTheDestinationView)
{
    JumpToB(100, 1, 60);
    FramesUntilBegin();
    // The fade is in the frames between Begin and Switch.
    for (;;) {
        Frame();
        // Tested before the expectations below, because in the frame of the switch the current
        // scene is already b.
        if (tour.Last("Switch"))
            break;
        tour.RenderFrame();
        EXPECT_TRUE(tour.IsBlending());
        EXPECT_NE(tour.TransitionSurface(), nullptr);
        EXPECT_EQ(tour.CurrentScene(), a);
    }
    CSceneNode* b = tour.FindScene(bPath);
    EXPECT_EQ(tour.CurrentScene(), b);
    EXPECT_EQ(tour.History(), std::vector<CSceneNode*>{a});
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_DOUBLE_EQ(tour.CurrentPan(), 100);
    // The tilt is compared with the fitted value, as the target may allow less than the 1 degree
    // asked for. That value can still be read here because the pending target is cleared only at
    // the end of the transition.
    EXPECT_DOUBLE_EQ(tour.CurrentTilt(), tour.PendingTilt());
    EXPECT_DOUBLE_EQ(tour.CurrentFov(), 60);
    EXPECT_TRUE(debug.Contains("TransitSwitch\n"));

    Frame();
    ASSERT_NE(tour.Last("End"), nullptr);
    EXPECT_TRUE(debug.Contains("TransitDone\n"));
    EXPECT_EQ(tour.TransitionSurface(), nullptr);
    EXPECT_FALSE(tour.IsBlending());
    EXPECT_EQ(tour.PendingTarget(), nullptr);
    EXPECT_TRUE(tour.PendingTargetName().empty());
    // The end of the transition clears the pending target but must not unload it, since it is now
    // the current scene.
    EXPECT_TRUE(b->IsLoaded());
    EXPECT_TRUE(OnlyCurrentAndTargetHoldPixels());
}

TEST_F(TourJumpTest, EachFadeFrameMixesTheLiveOldSceneWithTheFixedTargetPicture)
{
    JumpToB(200, 0, 60);
    FramesUntilBegin();
    ASSERT_NE(tour.TransitionSurface(), nullptr);
    // Copied as soon as the fade has begun, so that the later comparison would notice the target
    // being drawn again.
    const std::vector<uint8_t> target = test::SurfaceBytes(*tour.TransitionSurface());
    tour.RenderFrame();
    const std::vector<uint8_t> oldOnly = test::SurfaceBytes(tour.Surface());
    // Both files hold the same pixels, so only the destination pan of 200 makes the two views
    // differ. If they were equal, the checks below would show nothing.
    ASSERT_NE(oldOnly, target);

    Frame(0);   // factor 1: only the old scene
    ASSERT_EQ(tour.Last("Fade")->factor, 1.0);
    tour.RenderFrame();
    EXPECT_EQ(test::SurfaceBytes(tour.Surface()), oldOnly);

    // Half of the second has passed, so the factor is 0.5 and the frame can match neither picture.
    Frame(500);
    tour.RenderFrame();
    const std::vector<uint8_t> half = test::SurfaceBytes(tour.Surface());
    EXPECT_NE(half, oldOnly);
    EXPECT_NE(half, target);
    EXPECT_EQ(test::SurfaceBytes(*tour.TransitionSurface()), target) << "the target is rendered once";

    Frame(500);   // factor 0: only the target
    ASSERT_EQ(tour.Last("Fade")->factor, 0.0);
    tour.RenderFrame();
    EXPECT_EQ(test::SurfaceBytes(tour.Surface()), target);
}

// The view a full-circle target is shown with.
TEST_F(TourJumpTest, TheDestinationViewIsFittedToAFullCircleTarget)
{
    // This value and the next only mark a row. The real limits depend on the target and are asked
    // of it inside the loop.
    constexpr double kMax = std::numeric_limits<double>::infinity();   // the target's largest fov
    constexpr double kLimit = std::numeric_limits<double>::max();      // the target's tilt limit
    struct Case {
        double pan, tilt, fov;
        double expectedPan, expectedTilt, expectedFov;
    };
    // Pans outside 0 to 360 are brought in by whole turns: -30 + 360 = 330, 735 - 720 = 15, -725 +
    // 1080 = 355. 360 itself stays. A fov below 1 or not a number becomes 1.
    const Case cases[] = {
        {-30, 0, 60, 330, 0, 60},
        {400, 0, 60, 40, 0, 60},
        {735, 0, 60, 15, 0, 60},
        {-725, 0, 60, 355, 0, 60},
        {360, 0, 60, 360, 0, 60},
        {0, 0, 0, 0, 0, 1},
        {0, 0, -5, 0, 0, 1},
        {0, 0, std::nan(""), 0, 0, 1},
        {0, 0, 1000, 0, 0, kMax},
        {0, 80, 60, 0, kLimit, 60},
        {0, -80, 60, 0, -kLimit, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pan << " " << c.tilt << " " << c.fov);
        // Forgets the target of the row before, so each row starts its own jump.
        tour.DropPendingTarget();
        JumpToB(c.pan, c.tilt, c.fov);
        // Called directly instead of stepping frames, because this is where the requested view is
        // fitted and the target is drawn.
        tour.BeginTransition();
        CSceneNode* b = tour.PendingTarget();
        ASSERT_NE(b, nullptr);
        double maxFov = 0, tiltLimit = 0;
        b->GetMaxFov(&maxFov);
        // The tilt limit depends on the fov, so it is asked for with the fitted fov and not with
        // the one from the table.
        b->TiltLimitForFov(&tiltLimit, tour.PendingFov());
        EXPECT_DOUBLE_EQ(tour.PendingPan(), c.expectedPan);
        EXPECT_DOUBLE_EQ(tour.PendingFov(), c.expectedFov == kMax ? maxFov : c.expectedFov);
        const double tilt = c.expectedTilt == kLimit ? tiltLimit : c.expectedTilt == -kLimit ? -tiltLimit : 0;
        EXPECT_DOUBLE_EQ(tour.PendingTilt(), tilt);
        EXPECT_NE(tour.TransitionSurface(), nullptr);
    }
}

// A partial target: a flat picture of 120 degrees, twice as wide as the view,
// shows 60 degrees and keeps its pan 30 degrees clear of each end.
TEST_F(TourJumpTest, TheDestinationPanOfAPartialTargetKeepsClearOfItsEnds)
{
    // The margin depends on how much of the picture the view shows, so the view size is set before
    // any jump.
    tour.SetViewSize(nullptr, 128, 48);
    const std::string flat = Picture("flat.jpg", 256, 64);
    ASSERT_EQ(tour.AddScene(kProjectionFlat, "flat", "Flat", flat, 120, 0, 0, 60, "", -1), 1);
    struct Case {
        double pan, expectedPan;
    };
    // Pans from 30 to 90 pass unchanged and others stop at the nearer end. -200 gives 30, which
    // shows that a partial picture is not wrapped: -200 + 360 = 160 would have ended at 90.
    const Case cases[] = {{100, 90}, {90, 90}, {10, 30}, {-200, 30}, {60, 60}, {500, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        ASSERT_EQ(tour.JumpTo(flat, kKeep, kKeep, kKeep, c.pan, 5, 60, 0, 20), 1);
        tour.BeginTransition();
        double margin = 0;
        tour.PendingTarget()->GetPanMargin(&margin);
        // The expected pans hold only for this margin, so the test stops here if it is another.
        ASSERT_DOUBLE_EQ(margin, 30);
        EXPECT_DOUBLE_EQ(tour.PendingPan(), c.expectedPan);
        EXPECT_DOUBLE_EQ(tour.PendingTilt(), 0) << "the flat picture has no room to tilt";
    }
}

TEST_F(TourJumpTest, AClickDuringTheApproachDropsTheTarget)
{
    // The approach to pan 180 at speed 20 moves at most 0.6 degrees in a nominal frame, so after
    // two frames it is still far from the fade.
    ASSERT_EQ(tour.JumpTo(bPath, 180, 0, 60, 0, 0, 60, 0, 20), 1);
    CSceneNode* b = tour.PendingTarget();
    ASSERT_TRUE(b->IsLoaded());
    Frame();
    Frame();
    EXPECT_EQ(tour.OnLButtonDown(0, 5, 5), 1);
    EXPECT_EQ(tour.PendingTarget(), nullptr);
    // Dropping the target must also give up its pixels, which the jump had loaded in advance.
    EXPECT_FALSE(b->IsLoaded());
    tour.OnLButtonUp(0, 5, 5);
    // Ten seconds of fake time give a jump that was only delayed the chance to show up in the log.
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_TRUE(tour.calls.empty());
    EXPECT_EQ(tour.CurrentScene(), a);
    EXPECT_FALSE(tour.HasHistory());
}

TEST_F(TourJumpTest, ResetDuringTheFadeEndsIt)
{
    JumpToB();
    FramesUntilBegin();
    Frame();
    ASSERT_TRUE(tour.IsBlending());
    // Set only so that the check after Reset has a text to see cleared.
    tour.SetHintText("Tower");

    EXPECT_EQ(tour.Reset(), 1);
    EXPECT_TRUE(tour.HintText().empty());
    EXPECT_EQ(tour.SceneCount(), 0);
    EXPECT_FALSE(tour.HasScene());
    EXPECT_FALSE(tour.HasHistory());
    EXPECT_FALSE(tour.IsBlending());
    EXPECT_EQ(tour.TransitionSurface(), nullptr);
    EXPECT_EQ(tour.PendingTarget(), nullptr);
    EXPECT_TRUE(tour.PendingTargetName().empty());

    // The controller does not know that the scenes are gone and may still ask for the rest of the
    // fade. Without a target these calls must change nothing.
    tour.SetFadeFactor(0.5);
    EXPECT_FALSE(tour.IsBlending()) << "no target to fade to";
    tour.SwitchToTarget();
    EXPECT_FALSE(tour.HasScene()) << "no scene to switch to";
    EXPECT_EQ(tour.Step(0.03), 0);
    EXPECT_EQ(tour.RenderFrame(), 1);

    // The controller's unfinished fade does not disturb the next tour.
    CSceneNode* c = tour.OpenScene(Picture("c.jpg"), 0, true, kProjectionCylinder);
    // The 15 frames that follow last 1.5 seconds, longer than a whole fade, and an old fade that
    // carried on would replace this pan or the scene.
    tour.Controller()->pan = 77;
    for (int i = 0; i < 15; ++i) {
        Frame();
        tour.RenderFrame();
    }
    EXPECT_EQ(tour.CurrentScene(), c);
    EXPECT_FALSE(tour.HasHistory());
    EXPECT_FALSE(tour.IsBlending());
    EXPECT_DOUBLE_EQ(tour.CurrentPan(), 77);
}

// A picture that fails to load does not stop the jump. The transition runs to its end, the old
// scene is unloaded all the same, and the view is drawn black.
TEST_F(TourJumpTest, ATargetWhosePictureCannotBeReadStillBecomesCurrentWithoutPixels)
{
    const std::string missing = (folder.Root() / "missing.jpg").string();
    ASSERT_EQ(tour.JumpTo(missing, kKeep, kKeep, kKeep, 0, 0, 60, 0, 20), 1);
    ASSERT_NE(tour.PendingTarget(), nullptr);
    EXPECT_FALSE(tour.PendingTarget()->IsLoaded());
    RunJump();
    ASSERT_NE(tour.Last("End"), nullptr);
    EXPECT_EQ(tour.CurrentScene()->Key(), missing);
    EXPECT_FALSE(tour.CurrentScene()->IsLoaded());
    EXPECT_FALSE(a->IsLoaded());
    tour.RenderFrame();
    const std::vector<uint8_t> bytes = test::SurfaceBytes(tour.Surface());
    // The count of zero bytes equals the size, so nothing of the old scene is left on the surface.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(bytes.size()));
}

// Every step of a long sequence of switches and jumps: only the current scene
// and a running jump's target hold pixels.
TEST_F(TourJumpTest, OnlyTheCurrentSceneAndAJumpsTargetHoldPixels)
{
    const std::string c = Picture("c.jpg"), d = Picture("d.jpg", 256, 64), e = Picture("e.jpg");
    tour.AddScene(0, "b", "B", bPath, 0, 0, 0, 60, "", -1);
    tour.AddScene(0, "c", "C", c, 0, 0, 0, 60, "", -1);
    tour.AddScene(1, "d", "D", d, 0, 0, 0, 60, "", -1);
    EXPECT_TRUE(OnlyCurrentAndTargetHoldPixels());

    // The rule is checked after every frame, so pixels held too long for just one frame are
    // noticed too.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
            tour.RenderFrame();
            ASSERT_TRUE(OnlyCurrentAndTargetHoldPixels()) << "frame " << tour.frame;
        }
    };
    // Adds the other half of the rule: the current scene and a pending target must really be
    // loaded, not merely be allowed to be.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(OnlyCurrentAndTargetHoldPixels());
        ASSERT_TRUE(tour.CurrentScene() && tour.CurrentScene()->IsLoaded());
        if (tour.PendingTarget()) {
            EXPECT_TRUE(tour.PendingTarget()->IsLoaded());
        }
    };

    tour.GoToScene(bPath, true);
    check("go to b");
    tour.GoToScene(c, false);
    check("go to c");
    tour.Back();
    check("back");
    tour.JumpTo(d, kKeep, kKeep, kKeep, 10, 0, 60, 0, 20);
    check("jump to d");
    // 20 frames are two seconds, enough for the one-second fade and the single steps around it.
    frames(20);
    check("after the jump to d");
    EXPECT_EQ(tour.CurrentScene()->Key(), d);

    // A click gives the approach up.
    tour.JumpTo(c, 90, 0, 60, 0, 0, 60, 0, 20);
    check("jump to c");
    frames(2);
    tour.OnLButtonDown(0, 3, 3);
    tour.OnLButtonUp(0, 3, 3);
    check("click");
    frames(5);

    // A new jump during the approach replaces the old one.
    tour.JumpTo(a->Key(), 90, 0, 60, 0, 0, 60, 0, 20);
    frames(2);
    tour.JumpTo(bPath, kKeep, kKeep, kKeep, 0, 0, 60, 0, 20);
    check("second jump");
    // The replaced target is unloaded by the second jump itself, not only when that jump ends.
    EXPECT_FALSE(a->IsLoaded());
    frames(20);
    EXPECT_EQ(tour.CurrentScene()->Key(), bPath);

    // A jump to the current scene abandons a pending one.
    tour.JumpTo(c, 90, 0, 60, 0, 0, 60, 0, 20);
    frames(1);
    tour.JumpTo(bPath, kKeep, kKeep, kKeep, 50, 0, 60, 0, 20);
    check("glide instead");
    EXPECT_EQ(tour.PendingTarget(), nullptr);
    frames(5);

    // A new jump while one is fading.
    tour.JumpTo(c, kKeep, kKeep, kKeep, 0, 0, 60, 0, 20);
    // Four frames are 400 ms, so the fade has begun but cannot be over.
    frames(4);
    ASSERT_TRUE(tour.IsBlending());
    tour.JumpTo(a->Key(), kKeep, kKeep, kKeep, 0, 0, 60, 0, 20);
    check("jump while fading");
    // The running fade is cut off without switching to c, and the new jump starts its own.
    EXPECT_FALSE(tour.IsBlending());
    frames(20);
    EXPECT_EQ(tour.CurrentScene(), a);

    tour.StartAt(c);
    check("start at c");
    tour.OpenScene(e, 0, true, kProjectionCylinder);
    check("open e");
    tour.Back();
    check("back to c");
    tour.Back();
    check("back again");

    int loaded = 0;
    for (CSceneNode* scene = tour.FirstScene(); scene; scene = tour.NextScene(scene))
        loaded += scene->IsLoaded();
    // The helper would also accept a tour with no pixels at all. The count shows that exactly one
    // scene of the whole list is loaded.
    EXPECT_EQ(loaded, 1);
}

} // namespace
} // namespace vorlinde
