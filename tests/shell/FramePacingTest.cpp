// The frame loop as the event loop drives it: frames come no faster than the
// display refreshes, none while the window cannot be seen, and a view that
// waits for the pointer draws only when input arrives. Real time passes here
// (the pacer works on the event loop's timers); the bounds are generous so
// that only a loop running too fast fails, never a slow machine.
#include <gtest/gtest.h>

#include <cmath>

#include <QElapsedTimer>
#include <QTest>

#include "shell/FramePacer.h"
#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

shell::AppOptions PacedOptions()
{
    shell::AppOptions options = TestOptions();
    options.driveIdle = true;
    return options;
}

struct FrameCounts {
    long stepped;
    long painted;
};

// Frames stepped and painted while the event loop runs for ms of real time,
// and how many ticks of the display fit into the time that really passed.
FrameCounts RunFor(ViewerRig& rig, int ms, double* ticks = nullptr)
{
    const long stepped = rig.App().FramesStepped();
    const long painted = rig.View().FramesPainted();
    QElapsedTimer timer;
    timer.start();
    QTest::qWait(ms);
    if (ticks)
        *ticks = double(timer.elapsed()) / 1000.0 / rig.App().Pacer().Interval();
    return {rig.App().FramesStepped() - stepped, rig.View().FramesPainted() - painted};
}

TEST(FramePacing, TheTickFollowsTheScreensRefreshRate)
{
    EXPECT_DOUBLE_EQ(shell::CFramePacer::IntervalFor(60), 1.0 / 60);
    EXPECT_DOUBLE_EQ(shell::CFramePacer::IntervalFor(144), 1.0 / 144);
    // A screen that reports no rate, or nonsense, is taken as 60 Hz.
    for (double rate : {0.0, -5.0, 0.5, 1e6, std::nan("")})
        EXPECT_DOUBLE_EQ(shell::CFramePacer::IntervalFor(rate), 1.0 / 60) << rate;
}

TEST(FramePacing, AutoSpinDrawsNoFasterThanTheDisplayRefreshes)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}, PacedOptions()));
    ASSERT_TRUE(rig.App().IsAnimating());
    RunFor(rig, 50);
    double ticks = 0;
    const FrameCounts counts = RunFor(rig, 400, &ticks);
    EXPECT_GE(counts.stepped, 1);
    EXPECT_GE(counts.painted, 1);
    // One step per tick at most; the two ends of the interval may each add one.
    EXPECT_LE(counts.stepped, ticks + 2);
    EXPECT_LE(counts.painted, ticks + 2);
}

TEST(FramePacing, TheRestPauseDelaysTheNextFrameInsteadOfBlocking)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}, PacedOptions()));
    QTest::mouseClick(&rig.View(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    rig.clock.ClearSleeps();
    for (int i = 0; i < 100 && rig.App().IsAnimating(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(rig.App().IsAnimating());
    // The controller paused at rest, but not on the user-interface thread's clock.
    EXPECT_TRUE(rig.clock.Sleeps().empty());
    // At rest nothing runs. The last frame's paint may still be queued on a
    // busy machine (it came late under the sanitizer at full load): let it land.
    RunFor(rig, 50);
    const FrameCounts counts = RunFor(rig, 150);
    EXPECT_EQ(counts.stepped, 0);
    EXPECT_EQ(counts.painted, 0);
    EXPECT_FALSE(rig.App().IdleActive());
}

struct HiddenCase {
    const char* name;
    void (*hide)(QWidget&);
    void (*show)(QWidget&);
};

const HiddenCase kHiddenCases[] = {
    {"minimised", [](QWidget& w) { w.showMinimized(); }, [](QWidget& w) { w.showNormal(); }},
    {"hidden", [](QWidget& w) { w.hide(); }, [](QWidget& w) { w.show(); }},
};

class FramePacingHidden : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(FramePacingHidden, NoFramesWhileTheWindowCannotBeSeenAndTheSpinGoesOnAfterwards)
{
    const HiddenCase& c = GetParam();
    ViewerRig rig;
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}, PacedOptions()));
    ASSERT_GE(RunFor(rig, 100).stepped, 1);
    c.hide(rig.Frame());
    RunFor(rig, 30);
    const FrameCounts hidden = RunFor(rig, 250);
    EXPECT_EQ(hidden.stepped, 0) << c.name;
    EXPECT_EQ(hidden.painted, 0) << c.name;
    EXPECT_TRUE(rig.App().IsAnimating()) << c.name;

    c.show(rig.Frame());
    const FrameCounts shown = RunFor(rig, 250);
    EXPECT_GE(shown.stepped, 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FramePacingHidden, ::testing::ValuesIn(kHiddenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacing, APointerRestingOnAHotspotDrawsOnlyWhenItMoves)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    ASSERT_TRUE(rig.Start({rig.JumpWorld()}, PacedOptions()));
    const QPoint spot = rig.FindHotspot();
    ASSERT_GE(spot.x(), 0) << "the hotspot is not in view";
    QTest::mouseMove(&rig.View(), spot);
    RunFor(rig, 50);
    ASSERT_EQ(rig.Tour().Controller()->GetState(), CNavigator::kOverHotspot);
    ASSERT_EQ(rig.Tour().HintText(), "Go to garden.jpg");
    // A stray window-system message may bring a frame; a running loop would bring dozens.
    EXPECT_LE(RunFor(rig, 250).stepped, 2);

    // The hint follows the pointer: a move brings one frame.
    QTest::mouseMove(&rig.View(), spot + QPoint(1, 0));
    const FrameCounts moved = RunFor(rig, 100);
    EXPECT_GE(moved.painted, 1);
    EXPECT_LE(moved.stepped, 2);
}

} // namespace
} // namespace vorlinde::test
