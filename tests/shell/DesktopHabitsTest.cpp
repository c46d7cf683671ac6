// What a Linux desktop user expects besides the viewer's own ways: full
// screen on F11, a window that cannot shrink until its panes overlap, and
// the preferences for the wheel and the about box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "resources/ResourceIds.h"
#include "scene/ViewControlBar.h"
#include "shell/CommandUi.h"
#include "shell/ControlBarWidgets.h"
#include "shell/HelpWindow.h"
#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"
#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

using shell::CResourceLibrary;

// Each key press is followed by a check of the frame, so both ways out of full screen are covered:
// Escape after the first F11, and F11 itself after the second.
TEST(DesktopHabits, F11TogglesFullScreenAndEscapeLeavesIt)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}));
    QAction* action = rig.Frame().Commands()->Action(res::kCmdFullScreen);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence(Qt::Key_F11)));
    // The keys go to the view, not to the action or the frame, so the test covers the whole way
    // from a key press in the picture to the window's state.
    rig.View().setFocus();
    QTest::keyClick(&rig.View(), Qt::Key_F11);
    EXPECT_TRUE(rig.Frame().isFullScreen());
    // The action's check mark has to follow the window, or a menu would show the wrong state.
    EXPECT_TRUE(action->isChecked());
    QTest::keyClick(&rig.View(), Qt::Key_Escape);
    EXPECT_FALSE(rig.Frame().isFullScreen());
    QTest::keyClick(&rig.View(), Qt::Key_F11);
    EXPECT_TRUE(rig.Frame().isFullScreen());
    QTest::keyClick(&rig.View(), Qt::Key_F11);
    EXPECT_FALSE(rig.Frame().isFullScreen());
    // Escape in a window that is not full screen changes nothing.
    QTest::keyClick(&rig.View(), Qt::Key_Escape);
    EXPECT_FALSE(rig.Frame().isFullScreen());
}

TEST(DesktopHabits, TheWindowDoesNotShrinkUntilTheStatusPanesOverlap)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}));
    rig.Frames(2);
    // QWidget::resize clamps to the widget's minimum size, so the checks below are lower bounds
    // and not an exact size.
    rig.Frame().resize(200, 150);
    ViewerRig::Pump();
    EXPECT_GE(rig.Frame().width(), shell::CMainFrame::kMinimumWidth);
    EXPECT_GE(rig.Frame().height(), shell::CMainFrame::kMinimumHeight);
    // Compares the neighbours 1-2, 2-3 and 3-4. Pane 0 is left out, and pane 4 serves only as a
    // right-hand neighbour, so its width is not checked.
    for (int i = 1; i < 4; ++i) {
        const QRect left = rig.Frame().Pane(i)->geometry(), right = rig.Frame().Pane(i + 1)->geometry();
        // QRect::right() is the last column inside the rectangle: a pane at x 0 that is 100 wide
        // ends at 99, and a neighbour starting at 100 passes.
        EXPECT_LE(left.right(), right.left()) << "panes " << i << " and " << i + 1;
        EXPECT_GE(left.width(), rig.Frame().Pane(i)->minimumWidth());
    }
    EXPECT_GT(rig.View().height(), 50);
}

TEST(DesktopHabits, ThePreferencesDialogCarriesTheWheelAndTheAboutBox)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.App().Desktop().wheelZoom, 1);
    EXPECT_EQ(rig.App().Desktop().showAbout, 1);
    // Both start as false, so the expectations after the dialog also fail if the handler never
    // ran.
    bool wheelShown = false, aboutShown = false;
    // The handler has to be in place before OnPreferences, because the results are read as soon as
    // that call returns.
    OnNextDialog([&](QWidget& dialog) {
        auto* wheel = CResourceLibrary::FindControl<QCheckBox>(&dialog, res::kCtlPrefsWheelZoom);
        auto* about = CResourceLibrary::FindControl<QCheckBox>(&dialog, res::kCtlPrefsShowAbout);
        // An ASSERT inside the lambda leaves only the lambda. OK is then not pressed and both
        // flags stay false.
        ASSERT_NE(wheel, nullptr);
        ASSERT_NE(about, nullptr);
        wheelShown = wheel->isChecked();
        aboutShown = about->isChecked();
        wheel->setChecked(false);
        about->setChecked(false);
        Press(dialog, res::kCtlOk);
    });
    rig.App().OnPreferences();
    EXPECT_TRUE(wheelShown);
    EXPECT_TRUE(aboutShown);
    EXPECT_EQ(rig.App().Desktop().wheelZoom, 0);
    EXPECT_EQ(rig.App().Desktop().showAbout, 0);

    // The defaults button turns both on again.
    OnNextDialog([](QWidget& dialog) {
        // Both preferences are 0 from the first round, so the 1s read afterwards can only come
        // from this button, taken over by OK.
        Press(dialog, res::kCtlPrefsDefaults);
        Press(dialog, res::kCtlOk);
    });
    rig.App().OnPreferences();
    EXPECT_EQ(rig.App().Desktop().wheelZoom, 1);
    EXPECT_EQ(rig.App().Desktop().showAbout, 1);
    // Makes the two values differ, so that swapped keys would show. The fallback of -1 below tells
    // a missing entry from a stored 0.
    rig.App().Desktop().showAbout = 0;
    rig.App().ExitInstance();
    EXPECT_EQ(rig.settings.GetInt("Settings", "WheelZoom", -1), 1);
    EXPECT_EQ(rig.settings.GetInt("Settings", "ShowAbout", -1), 0);
}

TEST(DesktopHabits, TheShowAboutPreferenceSkipsTheAboutBoxLikeNoAbout)
{
    for (const int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        ViewerRig rig;
        // Stored before Start, so that the application finds it while starting up.
        rig.settings.SetInt("Settings", "ShowAbout", stored);
        shell::AppOptions options = TestOptions();
        // The option asks for the about box in both passes, which leaves the stored preference as
        // the only thing that can hold it back.
        options.showAbout = true;
        bool opened = false;
        OnNextDialog([](QWidget& dialog) { Press(dialog, res::kCtlOk); }, &opened);
        ASSERT_TRUE(rig.Start({}, options));
        ViewerRig::Pump();
        EXPECT_EQ(opened, stored == 1);
    }
}

// ---- The help window's place ----

TEST(HelpPlacement, OpensCentredOnTheOwnerAndFullyOnTheAvailableArea)
{
    struct Case {
        const char* what;
        QRect owner;
        QRect available;
        QSize size;
    };
    // Spans x 0 to 1023 and y 0 to 767. Centred on the second owner, a window 480 high would run
    // from y 540 to 1019, so it has to move up.
    const QRect screen(0, 0, 1024, 768);
    const Case cases[] = {
        {"centred", QRect(200, 150, 600, 400), screen, QSize(640, 480)},
        {"owner near the bottom", QRect(300, 600, 550, 360), screen, QSize(640, 480)},
        {"owner near the top left", QRect(-100, -50, 300, 200), screen, QSize(640, 480)},
        {"screen smaller than the window", QRect(0, 0, 400, 300), QRect(0, 0, 500, 400), QSize(640, 480)},
        {"second screen", QRect(1100, 500, 550, 360), QRect(1024, 0, 800, 600), QSize(640, 480)},
    };
    for (const Case& c : cases) {
        const QRect place = shell::CHelpWindow::Placement(c.owner, c.available, c.size);
        EXPECT_TRUE(c.available.contains(place)) << c.what;
        // On the 500 by 400 screen this and the containment check leave at most 370 rows, so the
        // window has to shrink there as well as move.
        EXPECT_GE(place.top(), c.available.top() + 30) << c.what << ": room for the title bar";
        EXPECT_GT(place.width(), 0) << c.what;
        EXPECT_LE(place.width(), c.size.width()) << c.what;
    }
    // Only the first case has room for exact centring: x 180 to 819 and y 110 to 589 share the
    // owner's centre, (499, 349).
    EXPECT_EQ(shell::CHelpWindow::Placement(cases[0].owner, screen, QSize(640, 480)).center(), cases[0].owner.center());
}

TEST(HelpPlacement, TheHelpWindowOpensOnTheScreen)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    const QRect available = rig.Frame().screen()->availableGeometry();
    // Puts about half of the frame below the available area, so a help window merely centred on it
    // could hang off the screen.
    rig.Frame().move(available.left() + 20, available.bottom() - rig.Frame().height() / 2);
    ViewerRig::Pump();
    rig.App().OnHelp();
    ViewerRig::Pump();
    ASSERT_NE(rig.App().HelpWindow(), nullptr);
    EXPECT_TRUE(available.contains(rig.App().HelpWindow()->geometry()));
}

TEST(EmptyAddresses, TheHomeButtonIsOfferedOnlyWithAHomePage)
{
    ViewerRig rig;
    rig.settings.SetString("Settings", "HomePageAddress", "");
    ASSERT_TRUE(rig.Start({rig.Picture("pano.jpg")}));
    rig.Frames(1);
    const shell::CControlBarWidgets& bar = *rig.View().BarWidgets();
    EXPECT_FALSE(bar.Button(CViewControlBar::kHomeButton)->isVisible());
    EXPECT_TRUE(bar.Button(CViewControlBar::kZoomInButton)->isVisible());
    // The hidden home button must leave no gap: the zoom button moves to the left edge of the bar.
    EXPECT_EQ(bar.Button(CViewControlBar::kZoomInButton)->geometry().x(), 0);
}

// The manual, the control bar's help box and the tool tips describe the keys
// the viewer has, and no key it lacks.
TEST(HelpTexts, DescribeTheKeysTheViewerHas)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    const CResourceLibrary& library = rig.Resources();
    QString all;
    for (const QString& page : library.HelpPages())
        all += QString::fromUtf8(library.HelpPage(page));
    const QString box = library.String(res::kStrHelpBoxText);
    // The joined manual pages and the help box must each pass alone. QString::contains is
    // case-sensitive here, so "Arrow" would not count as "arrow".
    for (const QString& text : {all, box}) {
        EXPECT_FALSE(text.contains("A starts")) << text.toStdString();
        EXPECT_FALSE(text.contains("wheel does nothing")) << text.toStdString();
        EXPECT_TRUE(text.contains("between the cylinder and the flat picture")) << text.toStdString();
        for (const char* key : {"arrow", "wheel", "F11"})
            EXPECT_TRUE(text.contains(key)) << key;
    }
    EXPECT_TRUE(all.contains("Escape"));
    EXPECT_TRUE(all.contains("--no-about"));
    // The command's id is also the id of its string in the library.
    EXPECT_TRUE(library.String(res::kCmdAutoSpin).contains("again"));
}

} // namespace
} // namespace vorlinde::test
