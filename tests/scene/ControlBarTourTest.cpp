// The control bar driving a real tour manager: zoom held and released,
// hotspots switched, and the back button after a remembered switch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlBarFakes.h"
#include "platform/Settings.h"
#include "scene/SceneNode.h"
#include "tour/TourControlBarLink.h"
#include "scene/ViewControlBar.h"
#include "support/FakeClock.h"
#include "support/JpegWriter.h"
#include "support/TempFolder.h"
#include "tour/TourManager.h"

#include <fstream>

namespace vorlinde {
namespace {

using test::RecordingControlBarWindows;

// Counts the requests but does not run a frame, so the animation moves on only when a test calls
// Frames.
struct NullAnimationHost final : IAnimationHost {
    void RequestAnimation() override { ++requests; }
    void RestartFrameTiming() override {}
    int requests = 0;
};

class ControlBarTourTest : public ::testing::Test {
protected:
    ControlBarTourTest() : useClock(clock)
    {
        tour.SetAnimationHost(&host);
        tour.SetViewSize(nullptr, 160, 120);
    }

    // A 720 x 120 panorama on disk (a full circle at this shape).
    std::string WritePicture(const std::string& name)
    {
        test::JpegSpec picture;
        picture.width = 720;
        picture.height = 120;
        const auto samples = test::MakeSamples(picture.width, picture.height, 3, [](uint32_t x, uint32_t y, int c) {
            return uint8_t((x * 3 + y * 5 + c * 70) & 0xFF);
        });
        const auto bytes = test::EncodeJpeg(picture, samples);
        const std::string path = (folder / name).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed on.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // Opens a picture as the current scene, without the auto-spin.
    CSceneNode* OpenStill(const std::string& name, const std::string& caption)
    {
        // Changes one field of the current preferences and applies them before opening, so the
        // others stay as they are.
        CPreferences prefs = tour.Preferences();
        prefs.AutoSpinFlag = 0;
        tour.ApplyPreferences(prefs);
        CSceneNode* scene = tour.OpenScene(WritePicture(name), 360, false, 0);
        if (scene) {
            // Set before the switch, so the caption is there when the bar is told of the new
            // scene. A scene that did not open comes back as null for the caller to assert on.
            scene->caption = caption;
            tour.GoToScene(scene->Key(), false);
        }
        return scene;
    }

    // Runs frames of 50 ms; the field of view after each.
    std::vector<double> Frames(int count)
    {
        std::vector<double> fovs;
        for (int i = 0; i < count; ++i) {
            // The fake clock and the step must tell the same time: 50 ms here, 0.05 s there.
            clock.Advance(50);
            tour.Step(0.05);
            fovs.push_back(tour.CurrentFov());
        }
        return fovs;
    }

    // Members are built in this order and destroyed in reverse: the clock, settings and folder are
    // there before the tour and outlast it, and the link, which refers to the tour, comes after
    // it.
    test::FakeClock clock;
    test::ScopedClock useClock;
    platform::CMemorySettings settings = test::WithHomePage();
    test::ScopedService<platform::ISettings, platform::SetSettings> useSettings{settings};
    test::TempFolder folder;
    NullAnimationHost host;
    CTourManager tour;
    RecordingControlBarWindows windows;
    CTourControlBarLink link{tour};
};

TEST_F(ControlBarTourTest, HoldingZoomInNarrowsTheViewSteadilyAndReleasingCoasts)
{
    ASSERT_NE(OpenStill("hall.jpg", "Hall"), nullptr);
    CViewControlBar bar(windows, &link);
    tour.SetFov(60);
    const double start = tour.CurrentFov();

    bar.OnButtonLButtonDown(CViewControlBar::kZoomInButton);
    // Six readings give five differences; the loop below leaves out the first and holds the others
    // against held[1] - held[2].
    const std::vector<double> held = Frames(6);
    ASSERT_LT(held.back(), start);
    // Steady: after the first frame every frame takes off the same amount.
    for (size_t i = 2; i < held.size(); ++i)
        EXPECT_NEAR(held[i - 1] - held[i], held[1] - held[2], 1e-6) << "frame " << i;

    bar.OnButtonLButtonUp(CViewControlBar::kZoomInButton);
    // Forty frames are two seconds, time enough for the coasting to die out: the last two readings
    // must be equal.
    const std::vector<double> after = Frames(40);
    EXPECT_LT(after.front(), held.back()) << "the zoom coasts on after the release";
    EXPECT_DOUBLE_EQ(after[after.size() - 1], after[after.size() - 2]) << "and comes to rest";
}

TEST_F(ControlBarTourTest, WithoutCoastingReleasingZoomStopsAtOnce)
{
    ASSERT_NE(OpenStill("hall.jpg", "Hall"), nullptr);
    CPreferences prefs = tour.Preferences();
    // With this preference off, the first frame after the release must already show the same field
    // of view as the last one held.
    prefs.CoolPhysics = 0;
    tour.ApplyPreferences(prefs);
    CViewControlBar bar(windows, &link);
    tour.SetFov(60);
    bar.OnButtonLButtonDown(CViewControlBar::kZoomInButton);
    const double held = Frames(3).back();
    bar.OnButtonLButtonUp(CViewControlBar::kZoomInButton);
    EXPECT_DOUBLE_EQ(Frames(5).front(), held);
}

TEST_F(ControlBarTourTest, HoldingZoomOutWidensTheView)
{
    ASSERT_NE(OpenStill("hall.jpg", "Hall"), nullptr);
    CViewControlBar bar(windows, &link);
    tour.SetFov(40);
    bar.OnButtonLButtonDown(CViewControlBar::kZoomOutButton);
    const std::vector<double> held = Frames(4);
    EXPECT_GT(held.back(), 40);
    bar.OnButtonLButtonUp(CViewControlBar::kZoomOutButton);
}

TEST_F(ControlBarTourTest, TourShowsTheCaptionAndTheBackButtonAfterARememberedSwitch)
{
    // Built before a scene is open, so the caption and buttons checked below have to reach the bar
    // through the tour's later changes.
    CViewControlBar bar(windows, &link);
    CSceneNode* hall = OpenStill("hall.jpg", "Hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(bar.MessageText(), "Hall");
    EXPECT_EQ(windows.VisibleButtons(), (std::vector<int>{0, 1, 2, 3, 6}));

    CSceneNode* garden = tour.OpenScene(WritePicture("garden.jpg"), 360, false, 0);
    ASSERT_NE(garden, nullptr);
    garden->caption = "Garden";
    // true has the tour remember the switch; OpenStill passes false, which is why the first list
    // has no 5 and this one does.
    tour.GoToScene(garden->Key(), true);
    EXPECT_EQ(bar.MessageText(), "Garden");
    EXPECT_EQ(windows.VisibleButtons(), (std::vector<int>{0, 1, 2, 3, 5, 6}));
    EXPECT_EQ(bar.VisibleButtonCount(), 6);

    bar.OnButtonLButtonDown(CViewControlBar::kBackButton);
    bar.OnButtonLButtonUp(CViewControlBar::kBackButton);
    EXPECT_EQ(tour.CurrentScene(), hall);
    EXPECT_EQ(bar.MessageText(), "Hall");
    // Going back uses up the one remembered switch and is not remembered itself, so the button
    // goes away again.
    EXPECT_FALSE(windows.buttons.at(CViewControlBar::kBackButton).visible);
}

TEST_F(ControlBarTourTest, HotspotsButtonSwitchesTheTourAndItsPicture)
{
    CViewControlBar bar(windows, &link);
    CSceneNode* hall = OpenStill("hall.jpg", "Hall");
    ASSERT_NE(hall, nullptr);
    hall->AddLinkHotspot("door", "Door", 90, 0, "http://example.invalid/", 0, -1);
    EXPECT_TRUE(windows.buttons.at(CViewControlBar::kHotspotsButton).visible) << "adding a hotspot lays out again";

    test::RecordingCanvas canvas;
    // This button acts on the press: two presses with no release between them switch the hotspots
    // off and on again, and the picture drawn after each is row 12, then row 10.
    bar.OnButtonLButtonDown(CViewControlBar::kHotspotsButton);
    EXPECT_FALSE(tour.ShowsHotspots());
    bar.DrawButton(CViewControlBar::kHotspotsButton, canvas, CViewControlBar::kDrawEntire, 0);
    bar.OnButtonLButtonDown(CViewControlBar::kHotspotsButton);
    EXPECT_TRUE(tour.ShowsHotspots());
    bar.DrawButton(CViewControlBar::kHotspotsButton, canvas, CViewControlBar::kDrawEntire, 0);
    EXPECT_EQ(canvas.rows, (std::vector<int>{12, 10}));
}

TEST_F(ControlBarTourTest, AutoSpinButtonStartsAndStopsTheSpin)
{
    ASSERT_NE(OpenStill("hall.jpg", "Hall"), nullptr);
    CViewControlBar bar(windows, &link);
    const double pan = tour.CurrentPan();
    Frames(3);
    EXPECT_DOUBLE_EQ(tour.CurrentPan(), pan) << "still without the button";
    // The release alone starts the spin, unlike the hotspots button, which acts on the press.
    bar.OnButtonLButtonUp(CViewControlBar::kAutoSpinButton);
    Frames(3);
    EXPECT_NE(tour.CurrentPan(), pan);
    EXPECT_TRUE(tour.AutoSpinning());

    bar.OnButtonLButtonUp(CViewControlBar::kAutoSpinButton);
    EXPECT_FALSE(tour.AutoSpinning());
    // The flag drops at once but the view may still be turning; 60 frames give it three seconds to
    // settle before the pan is taken as the reference.
    Frames(60);
    const double settled = tour.CurrentPan();
    Frames(3);
    EXPECT_DOUBLE_EQ(tour.CurrentPan(), settled) << "the second press lets the view come to rest";
}

} // namespace
} // namespace vorlinde
