// Start-up, settings, the command line, the idle loop and exit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "resources/ResourceIds.h"
#include "shell/AppSettings.h"
#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"
#include "shell/StoryPanelView.h"
#include "shell/ViewerRig.h"
#include "tour/PreferenceSettings.h"

namespace vorlinde::test {
namespace {

using shell::CVorlindeApp;

// An empty store goes through one start and one exit. Speeds are kept as whole tenths, so 0.4 is
// written as 4 and 1.0 as 10, while DefaultFov goes through unscaled, 180 as 180. The fallbacks -1
// and "?" differ from every expected value, so a key that was not written cannot pass.
TEST(AppStart, FreshSettingsGiveTheDefaultsAndAreWrittenBackInTenths)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    const CPreferences& prefs = rig.App().Preferences();
    EXPECT_DOUBLE_EQ(prefs.SpinSpeed, 0.4);
    EXPECT_DOUBLE_EQ(prefs.ZoomSpeed, 0.5);
    EXPECT_DOUBLE_EQ(prefs.AutoSpinSpeed, 1.0);
    EXPECT_EQ(prefs.AAState, 1);
    EXPECT_EQ(prefs.CoolPhysics, 1);
    EXPECT_EQ(prefs.AutoSpinFlag, 1);
    EXPECT_EQ(prefs.DefaultFov, 180);
    EXPECT_EQ(rig.App().OpenDir(), ".");

    rig.App().ExitInstance();
    EXPECT_EQ(rig.settings.GetInt("Settings", "SpinSpeed", -1), 4);
    EXPECT_EQ(rig.settings.GetInt("Settings", "ZoomSpeed", -1), 5);
    EXPECT_EQ(rig.settings.GetInt("Settings", "AutoSpinSpeed", -1), 10);
    EXPECT_EQ(rig.settings.GetInt("Settings", "DefaultFov", -1), 180);
    EXPECT_EQ(rig.settings.GetString("FileOpenDialog", "OpenDir", "?"), ".");
}

// The store is filled before Start, because the start is what reads it. 25 is read as 2.5 and must
// go back as 25, not as the default 4.
TEST(AppStart, StoredValuesAreUsedAsTheyAre)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "DefaultFov", 90);
    rig.settings.SetInt("Settings", "SpinSpeed", 25);
    rig.settings.SetInt("Settings", "AAState", 2);
    // OpenDir may hold a whole file path and not just a folder; it is handed back unchanged.
    rig.settings.SetString("FileOpenDialog", "OpenDir", "/some/where/pano.jpg");
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.App().Preferences().DefaultFov, 90);
    EXPECT_DOUBLE_EQ(rig.App().Preferences().SpinSpeed, 2.5);
    EXPECT_EQ(rig.App().Preferences().AAState, 2);
    EXPECT_EQ(rig.App().OpenDir(), "/some/where/pano.jpg");
    rig.App().ExitInstance();
    EXPECT_EQ(rig.settings.GetInt("Settings", "SpinSpeed", -1), 25);
    EXPECT_EQ(rig.settings.GetInt("Settings", "DefaultFov", -1), 90);
}

// Most tenths have no exact binary form. If the way from integer to double and back lost even one,
// that speed would shift by a step with each start and exit. The assertion ends the test at the
// first value that fails and prints it.
TEST(AppStart, EveryTenthSurvivesARoundTrip)
{
    // The lookup goes by member pointer and its result is dereferenced unchecked, so SpinSpeed has
    // to stay in the table. With a scale of 10 the loop below covers speeds from 0.0 to 50.0.
    const PreferenceSetting& speed = *FindPreferenceSetting(&CPreferences::SpinSpeed);
    ASSERT_EQ(speed.scale, 10);
    CPreferences prefs;
    for (int stored = 0; stored <= 500; ++stored) {
        speed.FromStored(prefs, stored);
        ASSERT_EQ(speed.ToStored(prefs), stored) << stored;
    }
}

// The path leads into a folder that the test does not create, so Start returns false after a
// single box, before there is a frame or a document. ExitInstance must still be callable in that
// state and must not write preferences, since none were taken from the store.
TEST(AppStart, MissingResourceLibraryIsReportedAndNothingElseStarts)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "SpinSpeed", 7);
    shell::AppOptions options = TestOptions();
    options.resourceLibrary = (rig.folder / "gone" / shell::CResourceLibrary::FileName()).string();
    EXPECT_FALSE(rig.Start({}, options));

    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    // Comparing with FileName() alone would still pass if that function changed; the literal name
    // in the next check pins the text the user sees.
    EXPECT_EQ(rig.boxes.calls[0].text, "Unable to locate " + shell::CResourceLibrary::FileName());
    EXPECT_EQ(rig.boxes.calls[0].text, "Unable to locate libVorlindeRes.so");
    EXPECT_EQ(rig.boxes.calls[0].caption, "Vorlinde internal error");
    EXPECT_EQ(rig.boxes.calls[0].style, unsigned(platform::kMbOk));
    EXPECT_EQ(rig.App().MainFrame(), nullptr);
    EXPECT_EQ(rig.App().Document(), nullptr);

    rig.App().ExitInstance();
    // The settings are left exactly as they were.
    EXPECT_EQ(rig.settings.GetInt("Settings", "SpinSpeed", -1), 7);
    // ZoomSpeed was not stored beforehand. A save at exit would have put the default there, 0.5 as
    // 5, so getting the fallback -1 back shows that nothing was written.
    EXPECT_EQ(rig.settings.GetInt("Settings", "ZoomSpeed", -1), -1);
    EXPECT_EQ(rig.settings.GetString("FileOpenDialog", "OpenDir", "unset"), "unset");
}

// A single picture given at the start is opened first and the window built around it later. With
// _vtc_180 in its name it comes out with projection 0 and a pan range of 180.
TEST(AppStart, CommandLinePictureOpensBeforeTheMainWindowExists)
{
    ViewerRig rig;
    const std::string path = rig.Picture("hall_vtc_180.jpg");
    ASSERT_TRUE(rig.Start({path}));

    CSceneNode* scene = rig.Tour().CurrentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->Key(), path);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->GetProjection(), 0);
    EXPECT_DOUBLE_EQ(scene->GetPanRange(), 180);
    EXPECT_TRUE(rig.boxes.calls.empty());
    // The open ran without a frame: no progress was shown, the list and the
    // story panel are untouched, and the view took its size when it appeared.
    EXPECT_EQ(rig.Frame().ProgressBar(), nullptr);
    EXPECT_FALSE(rig.Frame().ToolBar()->sceneList->isEnabled());
    EXPECT_EQ(rig.Frame().SplitterRows(), 1);
    EXPECT_EQ(rig.Tour().Surface().Width(), rig.View().width());
    EXPECT_EQ(rig.Tour().Surface().Height(), rig.View().height());
    EXPECT_TRUE(rig.Frame().windowTitle().startsWith("hall_vtc_180.jpg"));
    EXPECT_TRUE(rig.App().IsAnimating());
    // Indexing an empty list is undefined, so the test has to end here if no entry was recorded.
    ASSERT_FALSE(rig.App().RecentFiles().Entries().empty());
    EXPECT_EQ(rig.App().RecentFiles().Entries()[0], path);
}

// Unlike a single picture, a world has to fill the scene list and the story panel, which belong to
// a frame that does not exist while the file is read. Both must therefore be brought up to date
// once the frame is there.
TEST(AppStart, CommandLineWorldFillsTheSceneListAndShowsTheStoryOnceTheWindowIsUp)
{
    ViewerRig rig;
    TourDescription tour;
    tour.scenes = {SceneOf("Hall", "hall.jpg", "Facing north"), SceneOf("Garden", "garden.jpg")};
    ASSERT_TRUE(rig.Start({rig.World("two.vtw", tour)}));

    QComboBox* list = rig.Frame().ToolBar()->sceneList;
    EXPECT_TRUE(list->isEnabled());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), "Hall");
    // The story takes a second splitter row, where a lone picture leaves one.
    EXPECT_EQ(rig.Frame().SplitterRows(), 2);
    ASSERT_NE(rig.Frame().StoryPanel(), nullptr);
    EXPECT_EQ(rig.Frame().StoryPanel()->GetText(), "Facing north");
    EXPECT_GT(rig.Frame().StoryPanel()->height(), 20) << "the story row is sized from the laid-out bars";
}

// A file that cannot be opened does not make the start fail: Start returns true, one box tells the
// reason, and the frame comes up untitled. Each case has a rig of its own, so boxes and settings
// do not carry over from the case before.
TEST(AppStart, CommandLineFileThatFailsKeepsTheViewerOpenWithAnEmptyDocument)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes; // none: the file is missing
        unsigned message;           // 0: the file is named with the reason
    };
    const std::vector<Case> cases = {
        {"notes.txt", {'h', 'i'}, res::kStrCannotOpen},
        {"picture.bmp", {'B', 'M', 0, 0}, res::kStrCannotOpen},
        {"broken.vtw", {'V', 'W', 'L', 'X', 1, 2, 3}, res::kStrWorldFailed},
        {"missing.jpg", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRig rig;
        // A case without bytes writes nothing, so its path names a file that is not there.
        const std::string path = c.bytes.empty() ? (rig.folder / c.name).string() : rig.folder.Write(c.name, c.bytes);
        ASSERT_TRUE(rig.Start({path}));
        ASSERT_EQ(rig.boxes.calls.size(), 1u);
        // A nonzero message is a fixed text from the library. For missing.jpg, with 0, the
        // expected text is the kStrCannotRead format filled with the path, followed by the
        // system's reason.
        EXPECT_EQ(rig.boxes.calls[0].text, c.message ? rig.Text(c.message)
                                                     : shell::FormatResource(rig.Resources(), res::kStrCannotRead, path) +
                                                           "No such file or directory.");
        ASSERT_NE(rig.App().MainFrame(), nullptr);
        EXPECT_TRUE(rig.Frame().isVisible());
        EXPECT_FALSE(rig.Doc().HasScene());
        EXPECT_TRUE(rig.Frame().windowTitle().startsWith("Untitled"));
        rig.App().ExitInstance();
        // A failed open still leaves a complete start, so the exit saves the defaults, 0.4 as 4.
        // After a missing resource library it saves nothing.
        EXPECT_EQ(rig.settings.GetInt("Settings", "SpinSpeed", -1), 4);
    }
}

TEST(AppStart, NoArgumentStartsEmptyWithTheStartBitmapCentredOnWhite)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    EXPECT_FALSE(rig.Doc().HasScene());
    ASSERT_TRUE(rig.Frame().isVisible());
    EXPECT_EQ(rig.Frame().width() % 4, 0);

    // Both images are brought to the same format, so that pixel() values can be compared directly.
    const QImage shown = rig.View().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage bitmap = rig.Resources().Bitmap(res::kBmpEmptyView).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(bitmap.isNull());
    // Half of the spare room goes on each side, rounded down: a bitmap 301 wide in a view 500 wide
    // starts at 99. One at least as large as the view starts at 0, which keeps the offset from
    // going negative.
    const int x = bitmap.width() < shown.width() ? (shown.width() - bitmap.width()) / 2 : 0;
    const int y = bitmap.height() < shown.height() ? (shown.height() - bitmap.height()) / 2 : 0;
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(shown.width() - 1, 0), qRgb(255, 255, 255));
    // Away from the control bar (bottom left), the bitmap is copied unchanged.
    for (int row = 0; row < std::min(bitmap.height(), shown.height() - y - 40); row += 7)
        for (int column = 0; column < std::min(bitmap.width(), shown.width() - x); column += 5)
            ASSERT_EQ(shown.pixel(x + column, y + row), bitmap.pixel(column, row)) << column << "," << row;
}

TEST(AppStart, NarrowViewShowsTheStartBitmapFromItsLeftEdge)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    const QImage bitmap = rig.Resources().Bitmap(res::kBmpEmptyView).convertToFormat(QImage::Format_RGB32);
    // Narrower than the frame's own minimum, as a docked or tiled window may be.
    rig.Frame().setMinimumSize(0, 0);
    // Half the bitmap's width, but no less than 120, with the two lowest bits cleared to give a
    // multiple of four: 150 becomes 148.
    rig.Frame().resize(std::max(120, bitmap.width() / 2) & ~3, rig.Frame().height());
    ViewerRig::Pump();
    // If the resize did not take effect, the bitmap would be centred and the comparison below
    // would say nothing about the left edge.
    ASSERT_LT(rig.View().width(), bitmap.width());
    const QImage shown = rig.View().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int y = bitmap.height() < shown.height() ? (shown.height() - bitmap.height()) / 2 : 0;
    for (int column = 0; column < shown.width(); column += 3)
        ASSERT_EQ(shown.pixel(column, y + 2), bitmap.pixel(column, 2)) << column;
}

// Both values are tried, so a viewer that always spins fails with 0 and one that never does fails
// with 1. The flag is stored before the start, which is why each value needs a new rig.
TEST(AppStart, TheFirstPictureSpinsOnlyWhenTheStoredPreferenceSaysSo)
{
    for (const int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        ViewerRig rig;
        rig.settings.SetInt("Settings", "AutoSpinFlag", flag);
        ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}));
        EXPECT_EQ(rig.Tour().Controller()->GetState() == CNavigator::kSpinning, flag == 1);
    }
}

// ---- The idle loop -------------------------------------------------------------

TEST(IdleLoop, WithoutASceneItStopsAfterOneCallWhateverTheFlagSays)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    // A request only sets the flag. Without a scene OnIdle returns false but leaves the flag set,
    // so the return value is what stops the loop: RunIdle may make 100 calls and ends after 1.
    rig.App().RequestAnimation();
    ASSERT_TRUE(rig.App().IsAnimating());
    EXPECT_FALSE(rig.App().OnIdle(0));
    EXPECT_TRUE(rig.App().IsAnimating());
    EXPECT_EQ(rig.App().RunIdle(100), 1);
}

// Rest shows in three places at once: the animation flag is cleared, the frame counter stands at
// -1, and further idle calls return false.
TEST(IdleLoop, StepsUntilTheTourRestsThenStops)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}));
    // Auto spin is on by default: stop it with a click and release.
    QTest::mouseClick(&rig.View(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    const int frames = rig.FramesUntilRest();
    EXPECT_GE(frames, 1);
    EXPECT_FALSE(rig.App().IsAnimating());
    EXPECT_EQ(rig.App().FrameCounter(), -1);
    EXPECT_FALSE(rig.App().OnIdle(1));
}

TEST(IdleLoop, FrameTimeIsMeasuredOverTenFramesWithoutMessages)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}));
    CVorlindeApp& app = rig.App();
    // The picture spins by itself: every step is motion, none pauses.
    ASSERT_TRUE(app.IsAnimating());
    // Sleeps recorded during the start are dropped, so the check for none further down covers the
    // measured calls alone.
    rig.clock.ClearSleeps();
    // Each application measures from the initial value.
    ASSERT_DOUBLE_EQ(app.FrameTime(), CVorlindeApp::kInitialFrameTime);
    ASSERT_DOUBLE_EQ(CVorlindeApp::kInitialFrameTime, 0.03);
    // The first call after a message starts a measure at the clock's time.
    ASSERT_TRUE(app.OnIdle(0));
    // Nine frames of 20 ms must leave the time at 0.03. It changes only when the tenth completes
    // the measure.
    for (int count = 1; count < CVorlindeApp::kMeasureFrames; ++count) {
        rig.clock.Advance(20);
        ASSERT_TRUE(app.OnIdle(count));
        EXPECT_DOUBLE_EQ(app.FrameTime(), 0.03) << count;
    }
    rig.clock.Advance(20);
    ASSERT_TRUE(app.OnIdle(CVorlindeApp::kMeasureFrames));
    ASSERT_TRUE(rig.clock.Sleeps().empty());
    // 200 ms over ten frames is 0.02 s a frame, weighed half with the old 0.03.
    EXPECT_NEAR(app.FrameTime(), 0.025, 1e-12);
    EXPECT_EQ(app.FrameCounter(), 0);
}

// Were these frames measured, 100 ms each would pull the time up, the first measure giving (0.03 +
// 0.1) / 2 = 0.065. An idle count of 0 starts the measure again on each call, so ten frames are
// never completed.
TEST(IdleLoop, AMessageRestartsTheMeasureSoADragKeepsTheFrameTime)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}));
    ASSERT_DOUBLE_EQ(rig.App().FrameTime(), 0.03);
    for (int count = 0; count < 40; ++count) {
        rig.clock.Advance(100);
        // Every call is the first after a message.
        ASSERT_TRUE(rig.App().OnIdle(0));
    }
    EXPECT_DOUBLE_EQ(rig.App().FrameTime(), 0.03);
}

TEST(IdleLoop, RestartedTimingSkipsOneMeasure)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}));
    rig.App().OnIdle(0);
    // The restart puts the counter at -2. The first call after it only reaches -1, the value a
    // rest also leaves, and the second goes on to 1, so frames are counted again from the second
    // call on.
    rig.App().RestartFrameTiming();
    EXPECT_EQ(rig.App().FrameCounter(), -2);
    rig.App().OnIdle(1);
    EXPECT_EQ(rig.App().FrameCounter(), -1);
    rig.App().OnIdle(2);
    EXPECT_EQ(rig.App().FrameCounter(), 1);
}

TEST(IdleLoop, InputResetsTheIdleCountAndTheEventLoopDrivesFrames)
{
    ViewerRig rig;
    shell::AppOptions options = TestOptions();
    // With this option the application makes its idle calls from the Qt event loop, so here the
    // test never calls OnIdle itself.
    options.driveIdle = true;
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}, options));
    ASSERT_TRUE(rig.App().IdleActive());
    ViewerRig::Pump();
    EXPECT_GT(rig.App().IdleCount(), 0);
    QTest::mouseMove(&rig.View(), QPoint(40, 40));
    QTest::mouseMove(&rig.View(), QPoint(41, 40));
    EXPECT_EQ(rig.App().IdleCount(), 0);
    const double panBefore = rig.Tour().CurrentPan();
    // Frames come at the display's pace, so the loop runs for a while.
    for (int i = 0; i < 20; ++i) {
        // Two clocks are at work: the rig's clock moves only by hand, 30 ms a round or 600 ms in
        // all, while qWait gives the real event loop time to deliver frames.
        rig.clock.Advance(30);
        QTest::qWait(10);
    }
    // The auto spin turned the view from the event loop alone.
    EXPECT_NE(rig.Tour().CurrentPan(), panBefore);
}

} // namespace
} // namespace vorlinde::test
