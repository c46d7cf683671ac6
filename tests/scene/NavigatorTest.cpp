/*
 * Pins down CNavigator's behaviour step by step against the fakes bundled in NavigatorRig, among
 * them a scene, a tour, a clock and a listener. Mouse calls change the state machine at once,
 * while drags, coasts and glides move the view in the frame steps, whose snapshots in rig.trace
 * the checks index. The table-driven part plays scripts of input and frames; the separate tests
 * cover the cross-fade, hotspot events, parameters, spinning, resting and view limits. Time has
 * two sources that tests move apart: the dt passed to Step drives glides and coasting, and the
 * fake clock drives the fade.
 */
#include "scene/Navigator.h"

#include <gtest/gtest.h>

#include <cmath>

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "scene/ViewLimits.h"
#include "support/NavigatorRig.h"

namespace vorlinde {
namespace {

using test::FakeHotspot;
using test::FakeScene;
using R = test::NavigatorRig;
using N = CNavigator;

// ---- Scripted motion -------------------------------------------------------------
//
// Each case sets the rig up, plays a script of mouse events and frame steps,
// and checks the recorded steps. Frame times of 0.125 s keep the arithmetic
// exact: at the rig's unscaled rates a pan drag of 90 pixels moves 4.5 degrees
// per step and friction takes 25 units off each coasting velocity per step.

struct ScriptCase {
    const char* name;
    std::function<void(R&)> setup;
    std::vector<R::Op> script;
    // Runs after the whole script, so rig.trace is indexed by frame step alone: mouse events add
    // no snapshot. In CoastingCase trace[0] is the drag step and trace[1] the first step after the
    // release.
    std::function<void(const R&)> check;
};

// Works only for a dx of 90 or -90, because the expected speeds are written out for that distance;
// the sign mirrors them.
ScriptCase CoastingCase(const char* name, int dx)
{
    return {name, nullptr,
            {R::LDown(100, 100), R::Move(100 + dx, 100), R::Frames(1, 0.125), R::LUp(100 + dx, 100),
             R::Frames(8, 0.125)},
            [dx](const R& rig) {
                const double sign = dx > 0 ? 1.0 : -1.0;
                // The drag step, then 200 units per second off, held at 0 rather than crossing it.
                const double speeds[] = {90, 65, 40, 15, 0};
                // Each step moves with the velocity it starts with and then applies the friction:
                // the first coasting step still moves 4.5 degrees with 90 and ends at 65.
                for (int i = 0; i < 5; ++i) {
                    EXPECT_EQ(rig.trace[i].panVelocity, sign * speeds[i]) << "step " << i;
                    EXPECT_EQ(rig.trace[i].state, i == 0 ? N::kPanning : N::kCoasting) << "step " << i;
                }
                // 0.4 x velocity x 0.125 per step: 4.5 + 4.5 + 3.25 + 2 + 0.75.
                EXPECT_EQ(rig.trace[4].pan, WrapFullCircle(sign * 15.0));
                for (size_t i = 5; i < rig.trace.size(); ++i) {
                    EXPECT_EQ(rig.trace[i].pan, rig.trace[4].pan) << "step " << i;
                    EXPECT_EQ(rig.trace[i].panVelocity, 0.0) << "step " << i;
                }
                EXPECT_EQ(rig.trace[5].state, N::kSettling);
                EXPECT_EQ(rig.trace[6].state, N::kIdle);
                EXPECT_EQ(rig.trace[6].result, 1);   // the step that came to rest still asks for a frame
                EXPECT_EQ(rig.trace[7].result, 0);
            }};
}

// One step without input is enough, because the limit check in that step does the wrapping. A pan
// of 360 is kept as it is, so the range is closed at both ends.
ScriptCase WrapCase(const char* name, double pan, double wrapped)
{
    return {name, [pan](R& rig) { rig.nav.pan = pan; }, {R::Frames(1, 0.125)},
            [wrapped](const R& rig) { EXPECT_EQ(rig.trace[0].pan, wrapped); }};
}

// At the rig's fov of 100 the pan may run from 25 to 155, which is 180 less the margin at each
// end. The scene is changed without the navigator being told, so the limits are taken again before
// pan is set.
void PartialPanorama(R& rig, double pan)
{
    rig.scene.panRange = 180.0;
    rig.scene.panMarginAt = [](double fov) { return fov / 4.0; };   // 25 at fov 100
    rig.nav.UpdateLimits();
    rig.nav.pan = pan;
}

std::vector<ScriptCase> ScriptCases()
{
    return {
        CoastingCase("CoastingToTheRightFallsToExactlyZero", 90),
        CoastingCase("CoastingToTheLeftRisesToExactlyZero", -90),
        {"TiltLimitStopsACoastWithoutPanVelocity",
         [](R& rig) {
             rig.scene.tiltLimitAt = [](double) { return 5.0; };
             rig.nav.UpdateLimits();
         },
         {R::LDown(100, 100), R::Move(100, 0), R::Frames(1, 0.125), R::LUp(100, 0), R::Frames(3, 0.125)},
         [](const R& rig) {
             // 100 pixels at a tilt factor of 0.3 for 0.125 s give 3.75; the next step would reach
             // 7.5 and is held at 5. With no pan velocity left to spend, the coast ends there.
             EXPECT_EQ(rig.trace[0].tilt, 3.75);
             EXPECT_EQ(rig.trace[1].tilt, 5.0);
             EXPECT_EQ(rig.trace[1].state, N::kSettling);
             EXPECT_EQ(rig.trace[2].state, N::kIdle);
             EXPECT_EQ(rig.trace[3].tilt, 5.0);
         }},
        {"TiltLimitLetsACoastWithPanVelocityGoOn",
         [](R& rig) {
             rig.scene.tiltLimitAt = [](double) { return 5.0; };
             rig.nav.UpdateLimits();
         },
         {R::LDown(100, 100), R::Move(200, 0), R::Frames(1, 0.125), R::LUp(200, 0), R::Frames(6, 0.125)},
         [](const R& rig) {
             // The drag is diagonal here, so hitting the tilt limit must not end the coast while
             // the pan velocity falls from 100 through 75 and 50 to 25.
             for (int i = 1; i <= 3; ++i) {
                 EXPECT_EQ(rig.trace[i].state, N::kCoasting) << "step " << i;
                 EXPECT_EQ(rig.trace[i].tilt, 5.0) << "step " << i;
             }
             EXPECT_EQ(rig.trace[1].pan, 10.0);
             // The pan velocity runs out on the fourth coasting step; the limit then stops it.
             EXPECT_EQ(rig.trace[4].pan, 17.5);   // 5 + 5 + 3.75 + 2.5 + 1.25
             EXPECT_EQ(rig.trace[4].tilt, 5.0);
             EXPECT_EQ(rig.trace[4].state, N::kSettling);
         }},
        {"ZoomDragIsHeldAtTheMinimum", [](R& rig) { rig.nav.SetFov(10.0); },
         {R::RDown(100, 100), R::Move(100, 0), R::Frames(3, 0.125), R::RUp(100, 0), R::Frames(2, 0.125)},
         [](const R& rig) {
             // 100 pixels up zoom in by 6.25 per step, so the first step would already give 3.75
             // and is held at 5. While the button is down the state stays kZooming at the bound.
             for (int i = 0; i < 3; ++i) {
                 EXPECT_EQ(rig.trace[i].fov, 5.0) << "step " << i;
                 EXPECT_EQ(rig.trace[i].state, N::kZooming) << "step " << i;
             }
             // The released zoom coasts into the bound and stops there.
             EXPECT_EQ(rig.trace[3].fov, 5.0);
             EXPECT_EQ(rig.trace[3].state, N::kSettling);
         }},
        {"ShiftDragIsHeldAtTheMaximum", [](R& rig) { rig.nav.SetFov(90.0); },
         {R::LDown(100, 100, CInputHandler::kInputShift), R::Move(100, 200), R::Frames(3, 0.125),
          R::LUp(100, 200), R::Frames(2, 0.125)},
         [](const R& rig) {
             EXPECT_EQ(rig.trace[0].fov, 96.25);
             EXPECT_EQ(rig.trace[1].fov, 100.0);
             EXPECT_EQ(rig.trace[2].fov, 100.0);
             EXPECT_EQ(rig.trace[2].state, N::kZooming);
             EXPECT_EQ(rig.trace[3].fov, 100.0);
             EXPECT_EQ(rig.trace[3].state, N::kSettling);
         }},
        WrapCase("MinusTenWrapsTo350", -10.0, 350.0),
        WrapCase("ThreeSeventyWrapsToTen", 370.0, 10.0),
        WrapCase("ThreeSixtyStays", 360.0, 360.0),
        {"PartialPanoramaSpinSwingsBetweenTheEnds",
         [](R& rig) {
             PartialPanorama(rig, 100.0);
             rig.nav.SetAutoSpin(50.0);   // 20 degrees per one-second step
         },
         {R::Frames(30, 1.0)},
         [](const R& rig) {
             // A snapshot holds the direction after the step, so the step that hits an end shows
             // both that end's pan and the turned direction: 140 + 20 is held at 155 and the
             // direction becomes -1. From there seven steps of 20 degrees lead to the other end at
             // 25.
             int direction = 1;
             int reversals = 0;
             for (size_t i = 0; i < rig.trace.size(); ++i) {
                 const R::Snapshot& s = rig.trace[i];
                 EXPECT_EQ(s.state, N::kSpinning);
                 EXPECT_GE(s.pan, 25.0) << "step " << i;
                 EXPECT_LE(s.pan, 155.0) << "step " << i;
                 if (s.spinDirection != direction) {
                     ++reversals;
                     EXPECT_EQ(s.pan, s.spinDirection < 0 ? 155.0 : 25.0) << "step " << i;
                     direction = s.spinDirection;
                 }
             }
             EXPECT_EQ(rig.trace[2].pan, 155.0);   // 120, 140, then the end
             EXPECT_EQ(rig.trace[2].spinDirection, -1);
             EXPECT_GE(reversals, 3);
         }},
        {"PartialPanoramaStopsACoastAtItsEnd", [](R& rig) { PartialPanorama(rig, 145.0); },
         {R::LDown(100, 100), R::Move(190, 100), R::Frames(1, 0.125), R::LUp(190, 100), R::Frames(4, 0.125)},
         [](const R& rig) {
             // 145 + 4.5 + 4.5 is 154; the next 3.25 would give 157.25, so the pan is held at 155
             // and the coast stops, unlike a spin, which turns round.
             EXPECT_EQ(rig.trace[1].pan, 154.0);
             EXPECT_EQ(rig.trace[1].state, N::kCoasting);
             EXPECT_EQ(rig.trace[2].pan, 155.0);
             EXPECT_EQ(rig.trace[2].state, N::kSettling);
             EXPECT_EQ(rig.trace[4].pan, 155.0);
         }},
        {"MoveFrom350To10TurnsPlus20",
         [](R& rig) {
             rig.nav.pan = 350.0;
             // -1 leaves tilt and fov as they are. The pan takes the short way over 0, 20 degrees
             // and not 340, so at speed 20 the glide lasts 1 s.
             rig.nav.MoveTo(10.0, -1.0, -1.0, 20.0);
         },
         {R::Frames(10, 0.125)},
         [](const R& rig) {
             EXPECT_EQ(rig.nav.GetMoveDuration(), 1.0);
             for (int i = 0; i < 8; ++i) {
                 EXPECT_EQ(rig.trace[i].pan, WrapFullCircle(350.0 + 2.5 * (i + 1))) << "step " << i;
                 EXPECT_EQ(rig.trace[i].state, N::kMoving) << "step " << i;
             }
             EXPECT_EQ(rig.trace[7].pan, 10.0);
             EXPECT_EQ(rig.trace[8].state, N::kMoveDone);
             EXPECT_EQ(rig.trace[8].pan, 10.0);
             EXPECT_EQ(rig.trace[9].state, N::kSettling);
             // Hotspots leave the picture for the glide and come back after it.
             EXPECT_EQ(rig.scene.eraseHotspots, 1);
             EXPECT_EQ(rig.scene.drawHotspots, 1);
         }},
        {"MoveToTwentyTwentyAtSpeedTwentyTakesOneSecond",
         [](R& rig) { rig.nav.MoveTo(20.0, 20.0, -1.0, 20.0); },
         {R::Frames(10, 0.125)},
         [](const R& rig) {
             // Both axes turn 20 degrees together in that second; a duration taken from the
             // diagonal of 28.3 degrees would leave them short after eight steps.
             EXPECT_EQ(rig.trace[7].pan, 20.0);
             EXPECT_EQ(rig.trace[7].tilt, 20.0);
             EXPECT_EQ(rig.trace[7].fov, 100.0);
             EXPECT_EQ(rig.trace[7].state, N::kMoving);   // 1.0 s elapsed: not yet past the duration
             EXPECT_EQ(rig.trace[8].state, N::kMoveDone);
             EXPECT_EQ(rig.trace[8].pan, 20.0);
             EXPECT_EQ(rig.trace[8].tilt, 20.0);
         }},
        {"ClickDuringTheApproachAbandonsTheJump",
         [](R& rig) { rig.nav.MoveThenTransit(90.0, 0.0, -1.0, 20.0, &rig.tour); },
         {R::Frames(4, 0.125), R::LDown(50, 50), R::Frames(1, 0.125), R::LUp(50, 50), R::Frames(12, 0.125)},
         [](const R& rig) {
             // 90 degrees at speed 20 need 4.5 s, so the glide is still under way after four steps
             // of 2.5 degrees. The press drops the tour's pending jump and starts an ordinary
             // drag, here of length 0.
             EXPECT_EQ(rig.trace[3].state, N::kMovingBeforeJump);
             EXPECT_EQ(rig.trace[4].state, N::kPanning);
             EXPECT_EQ(rig.tour.calls, std::vector<std::string>{"Drop"});
             EXPECT_EQ(rig.scene.drawHotspots, 1);
             EXPECT_TRUE(rig.debug.Contains("Interrupted\n"));
             EXPECT_EQ(rig.trace.back().state, N::kIdle);
             EXPECT_EQ(rig.trace.back().pan, 10.0);   // four steps of the approach, then nothing
         }},
        {"ObjectMovieDragStepsAFrameEvery28Pixels",
         [](R& rig) { rig.scene.projection = kProjectionObjectMovie; },
         {R::LDown(100, 50), R::Move(127, 50), R::Move(128, 50), R::Move(150, 50), R::Move(100, 50),
          R::Move(73, 50), R::Frames(2, 0.125), R::LUp(73, 50), R::Frames(2, 0.125)},
         [](const R& rig) {
             // 27 x 0.4 truncates to 10, not beyond the threshold; 28 gives 11. Each step
             // measures again from where it happened: 128 -> 150 is 8, 128 -> 100 is -11.
             EXPECT_EQ(rig.scene.frameSteps, (std::vector<int>{1, -1}));
             // The last move, from 100 to 73, gave -10.8, cut to -10, so no third frame step came,
             // yet the state stays kDraggingFrames until the release.
             EXPECT_EQ(rig.trace[0].state, N::kDraggingFrames);
             EXPECT_EQ(rig.trace[0].result, 1);
             // The drag works on frames rather than angles, so these steps skip the limit checks
             // and pan stays at 0.
             EXPECT_FALSE(rig.trace[0].limitsChecked);
             EXPECT_EQ(rig.trace[2].state, N::kSettling);
             EXPECT_EQ(rig.trace[2].pan, 0.0);
         }},
        {"WithoutCoolPhysicsTheViewStopsOnRelease",
         [](R& rig) { EXPECT_EQ(rig.nav.SetIntParameter(N::kParamStopOnRelease, 1), 0); },
         {R::LDown(100, 100), R::Move(190, 100), R::Frames(1, 0.125), R::LUp(190, 100), R::Frames(3, 0.125)},
         [](const R& rig) {
             EXPECT_EQ(rig.trace[0].pan, 4.5);
             EXPECT_EQ(rig.trace[1].state, N::kIdle);   // released straight into settling
             EXPECT_EQ(rig.trace[3].pan, 4.5);
             EXPECT_EQ(rig.trace[2].result, 0);
         }},
    };
}

class NavigatorScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(NavigatorScript, Plays)
{
    const ScriptCase& c = GetParam();
    R rig;
    if (c.setup)
        c.setup(rig);
    rig.Run(c.script);
    c.check(rig);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigatorScript, ::testing::ValuesIn(ScriptCases()),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });

// ---- The cross-fade of a scene jump -------------------------------------------------

struct FadeCase {
    std::uint32_t frameMs;   // fake time between two steps
    std::uint32_t startMs;   // fake clock reading when the jump starts
};

class NavigatorFade : public ::testing::TestWithParam<FadeCase> {};

TEST_P(NavigatorFade, FallsFromOneToExactlyZeroThenSwitches)
{
    const FadeCase c = GetParam();
    R rig;
    rig.clock.Advance(c.startMs);
    // dt stays 0.125 in each case and drives the approach; the fade reads the fake clock, which
    // moves by frameMs after each step.
    rig.nav.MoveThenTransit(10.0, -1.0, -1.0, 20.0, &rig.tour);   // half a second of approach

    // Holds the total number of tour calls after each step, so the difference of two neighbours is
    // what one step called.
    std::vector<size_t> callsAfterStep;
    // 2000 is a stop for a jump that does not end; even 16 ms frames need fewer than a hundred
    // steps.
    for (int i = 0; i < 2000 && rig.tour.Count("End") == 0; ++i) {
        rig.Step(0.125);
        rig.clock.Advance(c.frameMs);
        callsAfterStep.push_back(rig.tour.calls.size());
    }
    ASSERT_EQ(rig.tour.Count("End"), 1);

    const std::vector<test::FakeTour::Fade>& fades = rig.tour.fades;
    ASSERT_FALSE(fades.empty());
    for (size_t i = 0; i < fades.size(); ++i) {
        // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
        const std::uint32_t elapsed = fades[i].atMs - rig.tour.beginMs;
        EXPECT_EQ(fades[i].factor, FadeFactorAt(elapsed)) << "fade " << i;
        EXPECT_LE(fades[i].factor, 1.0);
        if (i + 1 < fades.size()) {
            EXPECT_GT(fades[i].factor, 0.0) << "fade " << i;
            EXPECT_GT(fades[i].factor, fades[i + 1].factor) << "fade " << i;
        }
    }
    EXPECT_EQ(fades.back().factor, 0.0);
    // 1000 ms divided by the frame time, rounded up: 16 ms gives 63 fades, 333 ms gives 4 because
    // 999 ms is still short, and 1500 ms gives one. The step that begins the fade draws none.
    EXPECT_EQ(fades.size(), (1000 + c.frameMs - 1) / c.frameMs);

    // Begin, every fade, then Switch and End on one step each.
    std::vector<std::string> expected{"Begin"};
    expected.insert(expected.end(), fades.size(), "Fade");
    expected.push_back("Switch");
    expected.push_back("End");
    EXPECT_EQ(rig.tour.calls, expected);
    const size_t n = callsAfterStep.size();
    ASSERT_GE(n, 3u);
    EXPECT_EQ(callsAfterStep[n - 1] - callsAfterStep[n - 2], 1u);   // End
    EXPECT_EQ(callsAfterStep[n - 2] - callsAfterStep[n - 3], 1u);   // Switch, the step after the last fade
    EXPECT_EQ(rig.nav.GetState(), N::kSettling);
}

// 1000 and 1500 ms cover the fade in a single frame. The last two cases start 256 and 501 ms
// before the 32-bit clock wraps, so the wrap falls inside the fade.
INSTANTIATE_TEST_SUITE_P(ClockSteps, NavigatorFade,
                         ::testing::Values(FadeCase{16, 0}, FadeCase{70, 0}, FadeCase{333, 0},
                                           FadeCase{1000, 0}, FadeCase{1500, 0}, FadeCase{16, 0xFFFFFF00u},
                                           FadeCase{70, 0xFFFFFFFFu - 500u}),
                         [](const ::testing::TestParamInfo<FadeCase>& info) {
                             return "Every" + std::to_string(info.param.frameMs) + "MsFrom" +
                                    std::to_string(info.param.startMs);
                         });

// Positions come in view pixels; with a pointer scale of 2 (a display scaled
// by 2) a drag covers twice the view pixels for the same offset, and an
// object movie steps a frame after twice the distance.
TEST(NavigatorPointerScale, DragsAreMeasuredInPointerUnits)
{
    for (double scale : {1.0, 2.0}) {
        R rig;
        rig.nav.SetPointerScale(scale);
        rig.nav.OnLButtonDown(0, 100, 100);
        // Scale 2 moves the pointer by 60 and -24 pixels and expects the same 30 and 12 as scale
        // 1. Moving up counts as positive drag y.
        rig.nav.OnMouseMove(1, int(100 + 30 * scale), int(100 - 12 * scale));
        EXPECT_DOUBLE_EQ(rig.nav.GetDragX(), 30) << scale;
        EXPECT_DOUBLE_EQ(rig.nav.GetDragY(), 12) << scale;
    }
    R rig;
    // Nonsense keeps the scale it had.
    for (double bad : {0.0, -1.0, std::nan("")})
        rig.nav.SetPointerScale(bad);
    EXPECT_DOUBLE_EQ(rig.nav.GetPointerScale(), 1.0);

    R movie;
    movie.scene.projection = kProjectionObjectMovie;
    movie.nav.SetPointerScale(2.0);
    movie.nav.OnLButtonDown(0, 100, 100);
    // Frames step once the drag passes the threshold of 10 units: at scale 2
    // that is past 20 view pixels divided by the pan factor.
    const double factor = movie.nav.GetPanFactor();
    // With a pan factor of 0.4 this is 50 pixels: 50 / 2 x 0.4 is 10, not past the threshold. The
    // next move is 61 pixels from the press, giving 12.2 and one frame.
    movie.nav.OnMouseMove(1, 100 + int(20 / factor), 100);
    EXPECT_EQ(movie.scene.frame, 0);
    movie.nav.OnMouseMove(1, 100 + int(24 / factor) + 1, 100);
    EXPECT_EQ(movie.scene.frame, 1);
}

TEST(NavigatorTransition, RunsItsTimingAloneWithoutATarget)
{
    R rig;
    // A null tour and -1 for each axis leave only the timing: no glide and no calls. The first
    // step ends the empty approach, and the second starts the fade at the clock's current reading.
    rig.nav.MoveThenTransit(-1.0, -1.0, -1.0, 20.0, nullptr);
    rig.Step(0.125);
    EXPECT_EQ(rig.nav.GetState(), N::kFadeBegins);
    rig.Step(0.125);
    EXPECT_EQ(rig.nav.GetState(), N::kFading);
    // One millisecond short of the full second, to show that the fade ends at 1000 and not before.
    rig.clock.Advance(999);
    rig.Step(0.125);
    EXPECT_EQ(rig.nav.GetState(), N::kFading);
    rig.clock.Advance(1);
    rig.Steps(1, 0.125);
    EXPECT_EQ(rig.nav.GetState(), N::kSwitching);
    rig.Steps(2, 0.125);
    EXPECT_EQ(rig.nav.GetState(), N::kSettling);
    EXPECT_TRUE(rig.tour.calls.empty());
}

TEST(NavigatorTransition, ClicksDuringTheFadeChangeNothing)
{
    R rig;
    rig.nav.MoveThenTransit(-1.0, -1.0, -1.0, 20.0, &rig.tour);
    // Two steps bring the state to kFading without moving the clock, so the fade cannot run out
    // during the clicks.
    rig.Steps(2, 0.125);
    ASSERT_EQ(rig.nav.GetState(), N::kFading);
    rig.nav.OnLButtonDown(0, 10, 10);
    rig.nav.OnRButtonDown(0, 10, 10);
    rig.nav.OnMouseMove(0, 30, 30);
    EXPECT_EQ(rig.nav.GetState(), N::kFading);
    EXPECT_EQ(rig.tour.Count("Drop"), 0);
}

TEST(NavigatorTransition, TheSwitchedSceneSetsTheLimitsOfThatStep)
{
    R rig;
    FakeScene target;
    target.maxFov = 60.0;
    target.tiltLimitAt = [](double) { return 2.0; };
    // The callback runs inside the step that switches, before that step's limit checks; the fov of
    // 90 and the tilt of 10 therefore come out as the new scene's 60 and 2 in the same snapshot.
    rig.tour.onSwitch = [&] {
        rig.nav.SetNode(&target);
        rig.nav.tilt = 10.0;
        rig.nav.SetFov(90.0);
    };
    rig.nav.MoveThenTransit(-1.0, -1.0, -1.0, 20.0, &rig.tour);
    rig.Steps(2, 0.125);
    rig.clock.Advance(1000);
    rig.Steps(2, 0.125);
    ASSERT_EQ(rig.tour.Count("Switch"), 1);
    EXPECT_EQ(rig.trace.back().fov, 60.0);
    EXPECT_EQ(rig.trace.back().tilt, 2.0);
}

// ---- Hotspot tracking -----------------------------------------------------------------

class NavigatorHover : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two squares 20 pixels wide with a gap of 40 between them; points such as (10, 10) lie on
        // neither.
        rig.scene.hotspots = {{40, 40, 60, 60, &first}, {100, 40, 120, 60, &second}};
    }
    R rig;
    FakeHotspot first, second;
};

TEST_F(NavigatorHover, EnterPressReleaseLeave)
{
    rig.nav.OnMouseMove(0, 50, 50);
    EXPECT_EQ(rig.nav.GetState(), N::kOverHotspot);
    EXPECT_EQ(rig.listener.needFrames, 1);
    // Resting on a hotspot keeps the frame loop running.
    rig.Steps(3, 0.125);
    for (const R::Snapshot& s : rig.trace)
        EXPECT_EQ(s.result, 1);
    rig.nav.OnMouseMove(0, 52, 51);   // same hotspot: nothing new
    rig.nav.OnLButtonDown(0, 52, 51);
    rig.nav.OnLButtonUp(0, 52, 51);
    rig.nav.OnMouseMove(0, 10, 10);
    EXPECT_EQ(first.events, (std::vector<int>{kHotspotEnter, kHotspotPress, kHotspotRelease, kHotspotLeave}));
    EXPECT_EQ(rig.nav.GetState(), N::kSettling);
    rig.Steps(2, 0.125);
    EXPECT_EQ(rig.trace.back().result, 0);
    EXPECT_TRUE(second.events.empty());
}

TEST_F(NavigatorHover, APressTheMomentThePointerLeftAHotspotDrags)
{
    rig.nav.OnMouseMove(0, 50, 50);
    rig.nav.OnMouseMove(0, 10, 10);
    ASSERT_EQ(rig.nav.GetState(), N::kSettling);
    // No step in between: the press still starts the drag.
    rig.nav.OnLButtonDown(0, 10, 10);
    EXPECT_EQ(rig.nav.GetState(), N::kPanning);
    rig.nav.OnMouseMove(1, 40, 10);
    rig.Steps(3, 0.125);
    EXPECT_NE(rig.trace.back().pan, 0.0);
    EXPECT_EQ(first.events, (std::vector<int>{kHotspotEnter, kHotspotLeave}));
}

TEST_F(NavigatorHover, PressThenMovingOffRunsNoRelease)
{
    rig.nav.OnMouseMove(0, 50, 50);
    rig.nav.OnLButtonDown(0, 50, 50);
    // Leaving ends the press for this hotspot, so the button coming up over empty view is not
    // delivered to it.
    rig.nav.OnMouseMove(0, 10, 10);
    rig.nav.OnLButtonUp(0, 10, 10);
    EXPECT_EQ(first.events, (std::vector<int>{kHotspotEnter, kHotspotPress, kHotspotLeave}));
}

TEST_F(NavigatorHover, MovingStraightOntoAnotherHotspotLeavesTheFirst)
{
    rig.nav.OnMouseMove(0, 50, 50);
    rig.nav.OnMouseMove(0, 110, 50);
    EXPECT_EQ(first.events, (std::vector<int>{kHotspotEnter, kHotspotLeave}));
    EXPECT_EQ(second.events, (std::vector<int>{kHotspotEnter}));
    // The state must stay kOverHotspot across the change. The event lists are kept per hotspot, so
    // they do not show in which order the two were told.
    EXPECT_EQ(rig.nav.GetState(), N::kOverHotspot);
    EXPECT_EQ(rig.nav.GetHoverHotspot(), &second);
}

TEST_F(NavigatorHover, AClickThatStartsAMoveKeepsIt)
{
    first.onEvent = [&](int code) {
        // MoveTo is called from inside OnLButtonUp, so the navigator must not set a state of its
        // own after the handler returns, or the move would be lost. 90 degrees at speed 180 take
        // 0.5 s.
        if (code == kHotspotRelease)
            rig.nav.MoveTo(90.0, -1.0, -1.0, 180.0);
    };
    rig.nav.OnMouseMove(0, 50, 50);
    rig.nav.OnLButtonDown(0, 50, 50);
    rig.nav.OnLButtonUp(0, 50, 50);
    EXPECT_EQ(rig.nav.GetState(), N::kMoving);
    rig.nav.OnMouseMove(0, 52, 52);   // not tracked while moving
    rig.Steps(8, 0.125);
    EXPECT_EQ(rig.nav.GetState(), N::kIdle);
    EXPECT_EQ(rig.nav.pan, 90.0);
    // Once at rest, leaving the clicked hotspot still reaches it.
    rig.nav.OnMouseMove(0, 10, 10);
    EXPECT_EQ(first.events, (std::vector<int>{kHotspotEnter, kHotspotPress, kHotspotRelease, kHotspotLeave}));
}

TEST_F(NavigatorHover, NotTrackedWhileTheViewMoves)
{
    // The drag starts on empty view and crosses the first hotspot, so the states tried are
    // panning, coasting and spinning in turn.
    rig.nav.OnLButtonDown(0, 0, 0);
    rig.nav.OnMouseMove(0, 50, 50);
    rig.nav.OnLButtonUp(0, 50, 50);
    rig.nav.OnMouseMove(0, 50, 50);   // coasting
    rig.nav.SetAutoSpin(3.0);
    rig.nav.OnMouseMove(0, 110, 50);
    EXPECT_TRUE(first.events.empty());
    EXPECT_TRUE(second.events.empty());
}

TEST_F(NavigatorHover, AnotherSceneForgetsTheHotspotAndStopsWaitingOnIt)
{
    rig.nav.OnMouseMove(0, 50, 50);
    FakeScene other;
    // The hotspot belongs to the old scene and is dropped without a leave event: the list checked
    // at the end holds the enter alone.
    rig.nav.SetNode(&other);
    EXPECT_EQ(rig.nav.GetHoverHotspot(), nullptr);
    EXPECT_EQ(rig.nav.GetState(), N::kSettling);
    rig.Steps(2, 0.125);
    EXPECT_EQ(rig.trace.back().result, 0);
    rig.nav.SetNode(&other);   // the same scene: nothing forgotten
    rig.nav.OnMouseMove(0, 50, 50);
    EXPECT_EQ(first.events, (std::vector<int>{kHotspotEnter}));
}

TEST_F(NavigatorHover, WithoutASceneNothingIsTracked)
{
    rig.nav.SetNode(nullptr);
    rig.nav.OnMouseMove(0, 50, 50);
    EXPECT_EQ(rig.nav.GetState(), N::kIdle);
    EXPECT_EQ(rig.nav.Step(0.125), 0);
    // Buttons still drive the state machine.
    rig.nav.OnLButtonDown(0, 50, 50);
    // Drag offsets need no scene, as the pointer's distance from the press is enough: 70 - 50
    // across and, upward, 50 - 40.
    rig.nav.OnMouseMove(0, 70, 40);
    EXPECT_EQ(rig.nav.GetState(), N::kPanning);
    EXPECT_EQ(rig.nav.GetDragX(), 20.0);
    EXPECT_EQ(rig.nav.GetDragY(), 10.0);
    EXPECT_TRUE(first.events.empty());
}

// ---- Smoothing, parameters, spinning ------------------------------------------------

TEST(NavigatorSmoothing, SwitchesTheRendererByMode)
{
    struct Case {
        int mode;
        // The values sent during the four steps run together in one list, so its length is not the
        // step count: kSmoothAtRest sends seven and kSmoothAlways two.
        std::vector<int> values;   // parameter 2000 over: idle, pan, settle, idle
    };
    const Case cases[] = {
        {N::kSmoothNever, {0, 0, 0, 0}},
        {N::kSmoothAtRest, {0, 1, 0, 0, 1, 0, 1}},
        {N::kSmoothAlways, {1, 1}},
    };
    for (const Case& c : cases) {
        R rig;
        EXPECT_EQ(rig.nav.SetIntParameter(N::kParamSmoothingMode, c.mode), 0);
        // Without this the release would add a coasting step before settling and shift the
        // sequence.
        rig.nav.SetIntParameter(N::kParamStopOnRelease, 1);
        rig.Step(0.125);
        rig.nav.OnLButtonDown(0, 0, 0);
        rig.nav.OnMouseMove(0, 10, 0);
        rig.Step(0.125);
        rig.nav.OnLButtonUp(0, 10, 0);
        rig.Steps(2, 0.125);
        std::vector<int> values;
        for (const auto& [code, value] : rig.scene.rendererParameters) {
            EXPECT_EQ(code, kRendererParamSmoothing);
            values.push_back(value);
        }
        EXPECT_EQ(values, c.values) << "mode " << c.mode;
    }
}

TEST(NavigatorParameters, KnownCodesAnswerZeroAndOthers1000)
{
    R rig;
    EXPECT_EQ(rig.nav.SetIntParameter(N::kParamStopOnRelease, 1), 0);
    EXPECT_TRUE(rig.nav.StopsOnRelease());
    EXPECT_EQ(rig.nav.SetIntParameter(N::kParamSmoothingMode, 2), 0);
    EXPECT_EQ(rig.nav.GetSmoothingMode(), 2);
    EXPECT_EQ(rig.nav.SetDoubleParameter(N::kParamPanFactor, 0.7), 0);
    EXPECT_EQ(rig.nav.SetDoubleParameter(N::kParamTiltFactor, 0.2), 0);
    EXPECT_EQ(rig.nav.SetDoubleParameter(N::kParamZoomFactor, 0.9), 0);
    EXPECT_EQ(rig.nav.GetPanFactor(), 0.7);
    EXPECT_EQ(rig.nav.GetTiltFactor(), 0.2);
    EXPECT_EQ(rig.nav.GetZoomFactor(), 0.9);

    // Each setter knows only its own codes.
    const int unknownInt[] = {N::kParamPanFactor, N::kParamZoomFactor, 0, -1, 2001, 9999};
    for (const int code : unknownInt)
        EXPECT_EQ(rig.nav.SetIntParameter(code, 0), N::kUnknownParameter) << code;
    // The int setter's own codes are refused here, just as the pan and zoom factor codes were
    // refused by the int setter above.
    const int unknownDouble[] = {N::kParamSmoothingMode, N::kParamStopOnRelease, 0, 2051};
    for (const int code : unknownDouble)
        EXPECT_EQ(rig.nav.SetDoubleParameter(code, 0.0), N::kUnknownParameter) << code;
    EXPECT_TRUE(rig.nav.StopsOnRelease());
    EXPECT_EQ(rig.nav.GetSmoothingMode(), 2);
    EXPECT_EQ(rig.nav.GetPanFactor(), 0.7);
    EXPECT_EQ(rig.nav.GetZoomFactor(), 0.9);
}

TEST(NavigatorSpin, SpinsAtTheTruncatedSpeedAndStopsOnZero)
{
    R rig;
    EXPECT_EQ(rig.nav.SetAutoSpin(2.9), 1);
    EXPECT_EQ(rig.nav.GetSpinSpeed(), 2);
    EXPECT_EQ(rig.nav.GetState(), N::kSpinning);
    rig.Steps(2, 0.125);
    EXPECT_DOUBLE_EQ(rig.nav.pan, 0.2);   // 0.4 x 2 x 0.125 per step
    EXPECT_EQ(rig.nav.SetAutoSpin(0.0), 1);
    EXPECT_EQ(rig.nav.GetState(), N::kSettling);
    EXPECT_EQ(rig.nav.GetDragX(), 0.0);
    rig.Steps(2, 0.125);
    EXPECT_DOUBLE_EQ(rig.nav.pan, 0.2);
}

TEST(NavigatorSpin, AClickInterruptsTheSpin)
{
    R rig;
    rig.nav.SetAutoSpin(5.0);
    rig.Steps(2, 0.125);
    rig.nav.OnLButtonDown(0, 30, 30);
    EXPECT_EQ(rig.nav.GetState(), N::kPanning);
    EXPECT_TRUE(rig.debug.Contains("Interrupted\n"));
    // Nothing steps after the press, so the hotspots have to be drawn again by the time it
    // returns.
    EXPECT_EQ(rig.scene.drawHotspots, 1);
}

TEST(NavigatorSpin, ObjectMovieStepsFramesAndTurnsAtTheEnds)
{
    struct Case {
        double panFactor;
        std::uint32_t delayMs;
    };
    for (const Case& c : {Case{0.4, 250}, Case{0.0, 1000}, Case{2.0, 50}}) {
        R rig;
        rig.scene.projection = kProjectionObjectMovie;
        rig.scene.frameCount = 3;
        rig.nav.SetDoubleParameter(N::kParamPanFactor, c.panFactor);
        rig.nav.SetAutoSpin(5.0);
        const int viewChanges = rig.listener.viewChanges;
        rig.Steps(5, 0.125);
        // Three frames, 0 to 2, from frame 0: two steps reach the last one, two come back to 0,
        // and the fifth goes forward again.
        EXPECT_EQ(rig.scene.frameSteps, (std::vector<int>{1, 1, -1, -1, 1})) << c.panFactor;
        // The pace of the frames comes from a sleep on the clock, one per step, and not from dt:
        // 250 ms at a pan factor of 0.4, 1000 at 0 and 50 at 2.0.
        EXPECT_EQ(rig.clock.Sleeps(), std::vector<std::uint32_t>(5, c.delayMs)) << c.panFactor;
        EXPECT_EQ(rig.listener.viewChanges, viewChanges);   // no limit checks while stepping frames
        for (const R::Snapshot& s : rig.trace)
            EXPECT_EQ(s.result, 1);
    }
}

TEST(NavigatorSpin, InterruptingAnObjectMovieStillDropsThePendingJump)
{
    R rig;
    rig.scene.projection = kProjectionObjectMovie;
    rig.nav.MoveThenTransit(90.0, -1.0, -1.0, 20.0, &rig.tour);
    rig.Step(0.125);
    // The press leads an object movie into dragging frames instead of panning, but it must still
    // tell the tour that its jump is off.
    rig.nav.OnLButtonDown(0, 30, 30);
    EXPECT_EQ(rig.nav.GetState(), N::kDraggingFrames);
    EXPECT_EQ(rig.tour.calls, std::vector<std::string>{"Drop"});
    EXPECT_EQ(rig.scene.drawHotspots, 0);   // object movies carry no sprites
}

// ---- Rest, timing and odd inputs --------------------------------------------------

TEST(NavigatorRest, AnIdleStepSleeps50MsOfTheClockAndAnswersZero)
{
    R rig;
    rig.Step(0.125);   // the first step settles the limits
    // The settling step may have slept as well, so the list is emptied to count just the hundred
    // steps below.
    rig.clock.ClearSleeps();
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(rig.nav.Step(0.125), 0);
    EXPECT_EQ(rig.clock.Sleeps(), std::vector<std::uint32_t>(100, N::kIdleSleepMs));
    // A hundred sleeps of 50 ms would take 5 s in real time; finishing in under 2 shows that the
    // sleeping goes through the fake clock.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(rig.listener.viewChanges, 101);
}

TEST(NavigatorRest, LimitsOfASceneThatIsNotReadyStayWhereTheyWere)
{
    R rig;
    // While the scene is not ready its limits are not read again, but those already in force still
    // apply: 150 is held to 100 and 40 to 30.
    rig.scene.status = kRenderNotReady;
    rig.nav.SetFov(150.0);
    rig.nav.tilt = 40.0;
    rig.Step(0.125);
    // maxFov and the tilt limit of fov 100 from the rig's set-up still hold.
    EXPECT_EQ(rig.nav.fov, 100.0);
    EXPECT_EQ(rig.nav.tilt, 30.0);
}

TEST(NavigatorRest, NegativeOrUnusableFrameTimesMoveNothing)
{
    R rig;
    rig.nav.OnLButtonDown(0, 0, 0);
    rig.nav.OnMouseMove(0, 100, 0);
    for (const double dt : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        rig.Step(dt);
    // A NaN that got into the pan would stay there, which the exact 0 here and the 5.0 below rule
    // out. The last step moves 100 pixels x 0.4 x 0.125 = 5 degrees.
    EXPECT_EQ(rig.nav.pan, 0.0);
    rig.Step(0.125);
    EXPECT_EQ(rig.nav.pan, 5.0);
}

TEST(NavigatorRest, AStepThatWouldOverflowLeavesTheViewWhereItWas)
{
    R rig;
    // 100 pixels times 1e308 exceeds the largest double, about 1.8e308, and becomes infinity.
    // Holding that to the limit would give 30, so the result has to be dropped before the clamp.
    rig.nav.SetDoubleParameter(N::kParamTiltFactor, 1e308);
    rig.nav.tilt = 3.0;
    rig.nav.OnLButtonDown(0, 0, 100);
    rig.nav.OnMouseMove(0, 0, 0);
    rig.Step(0.125);
    EXPECT_EQ(rig.nav.tilt, 3.0);   // not thrown to the limit
}

TEST(NavigatorMove, UnusableMovesEndAtTheFirstStep)
{
    struct Case {
        const char* what;
        double toPan, toTilt, toFov, speed;
    };
    // A fresh rig starts at pan 0, tilt 0 and fov 100, which makes the second row a move of length
    // 0. In the last two rows the view must stay put rather than jump to 90 and 10.
    const Case cases[] = {
        {"nothing changes", -1, -1, -1, 20},
        {"already there", 0, 0, 100, 20},
        {"speed 0", 90, 10, -1, 0},
        {"negative speed", 90, 10, -1, -20},
    };
    for (const Case& c : cases) {
        R rig;
        rig.nav.MoveTo(c.toPan, c.toTilt, c.toFov, c.speed);
        rig.Step(0.0);   // a frame time of 0 must not divide anything by 0
        EXPECT_EQ(rig.nav.pan, 0.0) << c.what;
        EXPECT_EQ(rig.nav.tilt, 0.0) << c.what;
        rig.Step(0.125);
        EXPECT_EQ(rig.nav.GetState(), N::kMoveDone) << c.what;
    }
}

TEST(NavigatorMove, ATargetFovAboveTheMaximumIsLowered)
{
    R rig;
    rig.nav.SetFov(50.0);
    rig.nav.MoveTo(-1.0, -1.0, 150.0, 25.0);
    // Lowering the target to 100 first leaves 50 degrees at speed 25, so 2 s; the unlowered target
    // would take 4. The 17 steps add up to 2.125 s, one step past the end.
    EXPECT_EQ(rig.nav.GetMoveDuration(), 2.0);
    rig.Steps(17, 0.125);
    EXPECT_EQ(rig.nav.fov, 100.0);
}

// ---- A scene that covers part of the sphere -------------------------------------

TEST(NavigatorLimits, ACroppedSphereHoldsTheViewBetweenItsEdges)
{
    // Tilts 5 to 40 and pans 25 to 155 keep this view on the picture.
    struct Case {
        double pan, tilt, wantPan, wantTilt;
    };
    // Pan -30 must come out at 25; wrapping it to 330 first would have given 155. The lower tilt
    // edge is 5, so the range is not symmetric about 0 and a tilt of -10 goes to 5.
    const Case cases[] = {
        {90, 60, 90, 40}, {90, -10, 90, 5}, {90, 20, 90, 20}, {10, 20, 25, 20}, {170, 45, 155, 40}, {-30, -80, 25, 5},
    };
    for (const Case& c : cases) {
        R rig;
        rig.scene.panRange = 180;
        rig.scene.tiltRangeAt = [](double) { return std::make_pair(5.0, 40.0); };
        rig.scene.panMarginAt = [](double) { return 25.0; };
        rig.nav.SetFov(60);
        rig.nav.pan = c.pan;
        rig.nav.tilt = c.tilt;
        rig.Step(0.125);
        EXPECT_EQ(rig.nav.pan, c.wantPan) << c.pan << "," << c.tilt;
        EXPECT_EQ(rig.nav.tilt, c.wantTilt) << c.pan << "," << c.tilt;
        EXPECT_EQ(rig.nav.GetTiltLow(), 5);
        EXPECT_EQ(rig.nav.GetTiltLimit(), 40);
    }
}

} // namespace
} // namespace vorlinde
