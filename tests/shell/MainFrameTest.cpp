// The main frame: its size rule, bars, progress display, scene list,
// dropped files, and the commands behind its menus, tool bar and keys.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "resources/ResourceIds.h"
#include "scene/ViewControlBar.h"
#include "shell/CommandTable.h"
#include "shell/CommandUi.h"
#include "shell/HelpWindow.h"
#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"
#include "shell/StoryPanelView.h"
#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

using shell::CResourceLibrary;

// Fixture for the tests of the main frame. It starts a new rig for each test, and the tests then
// drive the frame directly, through the command table or through dialogs answered in advance. Some
// tests stop and start the rig again to see what is kept, so a frame, tool bar or action fetched
// before such a restart should be fetched again after it.
class MainFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before Start, so that the program comes up with this value already in place. A view
        // that turned by itself would change the pan behind the tests' backs.
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // rig without checking that it started.
        ASSERT_TRUE(rig.Start());
    }
    shell::CommandContext Context() { return {rig.App(), rig.Doc(), rig.Frame()}; }

    // Every action reachable from the menu bar, the tool bar and the window's keys.
    std::vector<QAction*> AllActions()
    {
        // The list may hold the same command more than once, for example from a menu and from the
        // tool bar. It also holds submenu titles and separators, which callers have to filter out.
        std::vector<QAction*> found;
        // A std::function rather than auto, because the lambda calls itself and has to name its
        // own variable, which it captures by reference.
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
            for (QAction* action : actions) {
                found.push_back(action);
                // An action that opens a submenu is listed itself first, then the walk goes down
                // into its menu. Actions without a menu end the recursion.
                if (action->menu())
                    walk(action->menu()->actions());
            }
        };
        walk(rig.Frame().menuBar()->actions());
        walk(rig.Frame().ToolBar()->actions());
        walk(rig.Frame().actions());
        return found;
    }

    ViewerRig rig;
};

TEST_F(MainFrame, StartsCentredWideEnoughForTheWholeToolBarWithTheClientWidthAMultipleOfFour)
{
    shell::CMainFrame& frame = rig.Frame();
    // The lower bound itself obeys the rule checked next: 548 is 4 times 137.
    EXPECT_GE(frame.width(), 548);
    EXPECT_EQ(frame.width() % 4, 0);
    EXPECT_EQ(frame.height(), shell::CMainFrame::kInitialHeight);
    EXPECT_EQ(rig.View().width(), frame.width());
    const QRect screen = frame.screen()->geometry();
    // geometry() leaves out the window's border and title, so this centres the client area. On a
    // screen 1920 wide a frame of 548 would stand at (1920 - 548) / 2 = 686.
    EXPECT_EQ(frame.geometry().x(), (screen.width() - frame.width()) / 2);
    // No button waits behind the bar's overflow arrow.
    QToolBar* bar = frame.ToolBar();
    // Qt gives its overflow button this internal object name and offers no accessor for it, so it
    // is looked up by name. The assertion below catches a Qt that names it differently, before the
    // null pointer is used.
    auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(more->isVisible());
    for (QAction* action : bar->actions()) {
        const QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << action->text().toStdString();
        EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
        // A button is a child of the bar, so its geometry is in the bar's own coordinates and can
        // be compared with the bar's width directly.
        EXPECT_LE(button->geometry().right(), bar->width()) << action->text().toStdString();
    }
}

TEST_F(MainFrame, CarriesTheApplicationIconAtTheThemeSizes)
{
    const QIcon icon = rig.Frame().windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 48, 256}) {
        // QIcon does not scale its pixmaps up, so a width equal to the size asked for also shows
        // that the icon has an image at least that large.
        const QImage image = icon.pixmap(size, size).toImage();
        EXPECT_EQ(image.width(), size);
        // The icon is opaque in the middle and see-through in the corners.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
}

TEST_F(MainFrame, AClientWidthOf501Becomes500)
{
    for (const int asked : {501, 502, 503, 640}) {
        rig.Frame().resize(asked, 400);
        ViewerRig::Pump();
        // The width is rounded down, never up: 501, 502 and 503 all give 500, while 640 is already
        // a multiple of four and stays. The height is left as asked.
        EXPECT_EQ(rig.Frame().width(), asked - asked % 4) << asked;
        EXPECT_EQ(rig.Frame().height(), 400) << asked;
    }
    // The same rule with a scene loaded: 501 has to arrive as 500 in the view and in the surface
    // the tour draws on, not just in the window.
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg")));
    rig.Frame().resize(501, 400);
    ViewerRig::Pump();
    EXPECT_EQ(rig.View().width(), 500);
    EXPECT_EQ(rig.Tour().Surface().Width(), 500);
}

TEST_F(MainFrame, ResizingTheWindowResizesTheViewAndKeepsTheStoryRow)
{
    // 640 is a multiple of four, so the width rule does not interfere and the heights alone are
    // under test.
    rig.Frame().resize(640, 480);
    ViewerRig::Pump();
    rig.Frame().ShowStoryPanel(60);
    ViewerRig::Pump();
    ASSERT_NE(rig.Frame().StoryPanel(), nullptr);
    // Both heights are measured at a window height of 480 and serve as the baseline, so the test
    // needs no knowledge of how tall the menu, tool bar and status bar are.
    const int story = rig.Frame().StoryPanel()->height(), view = rig.View().height();
    for (const int tall : {900, 360, 600}) {
        rig.Frame().resize(640, tall);
        ViewerRig::Pump();
        EXPECT_EQ(rig.Frame().StoryPanel()->height(), story) << tall;
        // The view takes the whole change and the story row none of it: at 900 the view gains 420,
        // at 360 it loses 120, at 600 it gains 120.
        EXPECT_EQ(rig.View().height(), view + tall - 480) << tall;
    }
}

TEST_F(MainFrame, ProgressShowsInTheStatusBar)
{
    QLabel* message = rig.Frame().Pane(0);
    // A text of the test's own, so that the check after End can tell a restored message from a
    // default one.
    message->setText("Ready here");
    rig.Frame().Begin(0);
    QProgressBar* bar = rig.Frame().ProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), rig.Frame().statusBar());
    EXPECT_EQ(message->text(), rig.Resources().String(res::kStrProgressDecode));
    // The bar starts where the message is reckoned to end, by character count times average
    // character width and not by the measured text. Ten characters at 7 pixels would put it 70
    // pixels right of the label's left edge.
    const int textWidth = int(message->text().size()) * rig.Frame().statusBar()->fontMetrics().averageCharWidth();
    EXPECT_EQ(bar->geometry().left(), message->geometry().left() + textWidth);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    rig.Frame().Step(40);
    EXPECT_EQ(bar->value(), 40);
    // End takes the bar away and puts back the message that stood there before Begin, so each
    // Begin needs its End before the next one.
    rig.Frame().End();
    EXPECT_EQ(rig.Frame().ProgressBar(), nullptr);
    EXPECT_EQ(message->text(), "Ready here");

    rig.Frame().Begin(1);
    EXPECT_EQ(message->text(), rig.Resources().String(res::kStrProgressConvert));
    rig.Frame().End();
    // A stage number without a text of its own gives an empty message, and the Begin and End pair
    // works as before.
    rig.Frame().Begin(7);
    EXPECT_EQ(message->text(), "");
    rig.Frame().End();
}

TEST_F(MainFrame, WithTheStatusBarHiddenProgressRunsAlongTheBottomOfTheView)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg")));
    // This is a toggle, so it hides the bar only because the bar is visible at the start. The
    // assertion below confirms the outcome before the test relies on it.
    rig.Frame().ToggleStatusBar();
    ViewerRig::Pump();
    ASSERT_FALSE(rig.Frame().statusBar()->isVisible());
    rig.Frame().Begin(0);
    QProgressBar* bar = rig.Frame().ProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &rig.View());
    // The bar begins right of the control bar's visible buttons and takes the rest of the view's
    // width. With five buttons of 20 pixels in a view of 640 by 400, it would be at x 100, y 384,
    // and 540 wide by 16 high.
    const int left = CViewControlBar::kButtonSize * rig.View().ControlBar()->VisibleButtonCount();
    EXPECT_EQ(bar->geometry(), QRect(left, rig.View().height() - 16, rig.View().width() - left, 16));
    rig.Frame().End();
    EXPECT_EQ(rig.Frame().ProgressBar(), nullptr);
}

TEST_F(MainFrame, SceneListSelectionIgnoresCaseAndSearchesFromTheSecondItem)
{
    TourDescription tour;
    // The first two names differ in case alone, so the index that gets selected tells where the
    // search began.
    tour.scenes = {SceneOf("Hall", "a.jpg"), SceneOf("hall", "b.jpg"), SceneOf("Tower", "c.jpg")};
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("case.vtw", tour)));
    QComboBox& list = *rig.Frame().ToolBar()->sceneList;
    rig.Frame().SelectSceneInList("HALL");
    // Items 0 and 1 both match "HALL" when case is ignored. A search from the top would stop at 0;
    // starting at the second item gives 1.
    EXPECT_EQ(list.currentIndex(), 1);
    rig.Frame().SelectSceneInList("tower");
    EXPECT_EQ(list.currentIndex(), 2);
    rig.Frame().SelectSceneInList("Cellar");
    // A name that is not in the list clears the selection instead of leaving "Tower" selected.
    EXPECT_EQ(list.currentIndex(), -1);
    // No selection chooses the first scene.
    emit list.activated(-1);
    // The tour file names its pictures relative to itself, while a scene's key is the full path.
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), (rig.folder / "a.jpg").string());
}

TEST_F(MainFrame, DroppedFilesOpenOneAfterTheOtherAndTheLastStays)
{
    const std::string first = rig.Picture("first.jpg");
    const std::string second = rig.Picture("second_vtf_90.jpg");
    // The drag events keep a bare pointer to this data and do not own it, so it has to outlive
    // both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)), QUrl::fromLocalFile(QString::fromStdString(second))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and leaves ownership with the caller, so events on the stack are
    // fine and the result can be read on the next line.
    QApplication::sendEvent(&rig.Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&rig.Frame(), &drop);
    ASSERT_TRUE(rig.Tour().HasScene());
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), second);
    // Both files went through a real open, since both are in the recent list. The newest comes
    // first, so the second file dropped heads it.
    EXPECT_EQ(rig.App().RecentFiles().Entries(), (std::vector<std::string>{second, first}));
}

TEST_F(MainFrame, TheToolBarStateIsKeptBetweenRuns)
{
    ASSERT_TRUE(rig.Frame().ToolBar()->isVisible());
    rig.Frame().ToggleToolBar();
    rig.Frame().ToggleStatusBar();
    // Ending and starting the instance within one rig stands for two runs of the program. Both
    // bars were visible before the toggles, so finding them hidden below means that the state was
    // carried over.
    rig.App().ExitInstance();
    ASSERT_TRUE(rig.Start());
    EXPECT_FALSE(rig.Frame().ToolBar()->isVisible());
    EXPECT_FALSE(rig.Frame().statusBar()->isVisible());
}

// ---- Commands ------------------------------------------------------------------

TEST_F(MainFrame, MenusToolBarAndKeysCarryOnlyCommandsTheProgramHas)
{
    std::set<unsigned> seen;
    for (QAction* action : AllActions()) {
        bool numeric = false;
        // Command actions carry their id as a decimal object name. Separators, submenu titles and
        // others whose name is empty or not a number fail the conversion and are skipped.
        const unsigned id = action->objectName().toUInt(&numeric);
        if (!numeric)
            continue;
        seen.insert(id);
        EXPECT_NE(shell::FindCommand(id), nullptr) << id;
    }
    // The loop above shows that what is offered exists; this one shows the reverse, that these
    // commands can be reached. The set folds repeats together, so the count is 1 even for a
    // command that stands in both a menu and the tool bar.
    for (const unsigned id : {res::kCmdFileOpen, res::kCmdPreferences, res::kCmdHelpContents, res::kCmdAppAbout,
                              res::kCmdSceneProperties, res::kCmdStoryPanel, res::kCmdBack, res::kCmdUpgrade,
                              res::kCmdBrowseFolder, res::kCmdNextFolderFile, res::kCmdPreviousFolderFile,
                              res::kCmdPlaySlideShow, res::kCmdFilePrint, res::kCmdFilePrintPreview,
                              res::kCmdFilePrintSetup, res::kCmdEditCopy, res::kCmdExportWebPage,
                              res::kCmdExportPackage, res::kCmdExportWebTour, res::kCmdSaveTourAs})
        EXPECT_EQ(seen.count(id), 1u) << id;
    // The scene list stands in the tool bar.
    EXPECT_EQ(rig.Frame().ToolBar()->sceneList->objectName(), "106");
    EXPECT_EQ(rig.Frame().ToolBar()->sceneList->width(), 140);
}

TEST_F(MainFrame, UpdateRulesFollowTheCurrentScene)
{
    const unsigned needScene[] = {res::kCmdSceneProperties, res::kCmdAutoSpin,        res::kCmdHomeView,
                                  res::kCmdFullCylinder,    res::kCmdPartialCylinder, res::kCmdProjectionFlat,
                                  res::kCmdObjectMovie,     res::kCmdMirrorHorizontal, res::kCmdFlipVertical,
                                  res::kCmdTurnImage0,      res::kCmdTurnImage1,      res::kCmdEditCopy,
                                  res::kCmdFilePrint,       res::kCmdFilePrintPreview, res::kCmdFilePrintSetup,
                                  res::kCmdExportWebTour,   res::kCmdSaveTourAs};
    // These commands stay enabled in both passes, with and without a scene.
    const unsigned always[] = {res::kCmdBack, res::kCmdProjectionSphere, res::kCmdFileOpen, res::kCmdPreferences,
                               res::kCmdFilePrintDirect};
    shell::CommandContext context = Context();
    shell::CCommandUi& ui = *rig.Frame().Commands();
    // The pass without a scene has to come first, as the rig starts with no document and the
    // second pass opens one that stays open.
    for (const bool withScene : {false, true}) {
        SCOPED_TRACE(withScene);
        if (withScene) {
            ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg")));
        }
        // CommandStateOf asks the rule itself, while Action(id) shows what the rule last did to
        // the menu or button. Update brings the actions up to date, so that the two can be
        // compared.
        ui.Update();
        for (const unsigned id : needScene) {
            EXPECT_EQ(shell::CommandStateOf(id, context).enabled, withScene) << id;
            EXPECT_EQ(ui.Action(id)->isEnabled(), withScene) << id;
        }
        for (const unsigned id : always)
            EXPECT_TRUE(ui.Action(id)->isEnabled()) << id;
    }
    // A disabled command does nothing when asked for.
    rig.App().OnFileNew();
    EXPECT_FALSE(shell::ExecuteCommand(res::kCmdAutoSpin, context));
}

TEST_F(MainFrame, ProjectionCommandsChangeTheScene)
{
    // The name tag makes this picture a full cylinder of 360 degrees, which the partial cylinder
    // command below then has to narrow.
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano_vtc_360.jpg")));
    shell::CommandContext context = Context();
    // The commands change this scene in place, so one reference serves the whole test. Opening
    // another document would end its use.
    CSceneNode& scene = *rig.Tour().CurrentScene();
    struct Case {
        unsigned command;
        int projection;
    };
    // The order matters. Flat and sphere come first, so that the cylinder command has to bring the
    // projection back from 3 to 0, and the partial cylinder comes last, because the range checked
    // after the loop is the one it leaves.
    for (const Case c : {Case{res::kCmdProjectionFlat, 1}, Case{res::kCmdProjectionSphere, 3},
                         Case{res::kCmdFullCylinder, 0}, Case{res::kCmdPartialCylinder, 0}}) {
        ASSERT_TRUE(shell::ExecuteCommand(c.command, context)) << c.command;
        EXPECT_EQ(scene.GetProjection(), c.projection) << c.command;
        rig.Frames(2);
    }
    // The partial cylinder keeps below a full turn.
    EXPECT_LT(scene.GetPanRange(), 360);
    shell::ExecuteCommand(res::kCmdFullCylinder, context);
    EXPECT_DOUBLE_EQ(scene.GetPanRange(), 360);
}

TEST_F(MainFrame, PreferencesRoundTripThroughTheDialog)
{
    // SetUp has already started the program with other settings. It is stopped first, so that the
    // next Start picks up the value written here.
    rig.App().ExitInstance();
    rig.settings.SetInt("Settings", "SpinSpeed", 25);
    ASSERT_TRUE(rig.Start());
    // The setting holds tenths: 25 stands for a speed of 2.5.
    ASSERT_DOUBLE_EQ(rig.App().Preferences().SpinSpeed, 2.5);
    // Stays -1 if the dialog never opens, which the check below then reports.
    int shown = -1;
    // The answer has to be in place before OnPreferences is called, because that call does not
    // return until the dialog has been closed.
    OnNextDialog([&](QWidget& dialog) {
        shown = CResourceLibrary::FindControl<QSlider>(&dialog, res::kCtlPrefsSpinSpeed)->value();
        Press(dialog, res::kCtlOk);
    });
    rig.App().OnPreferences();
    // The dialog deals in whole speeds: 2.5 is shown as 20, which is 2.0 in tenths. Pressing OK
    // without touching anything therefore stores 2.0.
    EXPECT_EQ(shown, 20);
    EXPECT_DOUBLE_EQ(rig.App().Preferences().SpinSpeed, 2.0);

    OnNextDialog([](QWidget& dialog) {
        Press(dialog, res::kCtlPrefsDefaults);
        Press(dialog, res::kCtlOk);
    });
    rig.App().OnPreferences();
    rig.App().ExitInstance();
    // Read from the settings after the program has ended, so this covers the way back to storage
    // too. A missing key would give -1 and fail. Maintainers who change a default have to change
    // it here as well.
    EXPECT_EQ(rig.settings.GetInt("Settings", "SpinSpeed", -1), 4);
    EXPECT_EQ(rig.settings.GetInt("Settings", "ZoomSpeed", -1), 5);
    EXPECT_EQ(rig.settings.GetInt("Settings", "AutoSpinSpeed", -1), 10);
    EXPECT_EQ(rig.settings.GetInt("Settings", "DefaultFov", -1), 180);
}

TEST_F(MainFrame, APreferenceOfNinetyDegreesBecomesSixtyOnceConfirmed)
{
    rig.App().ExitInstance();
    rig.settings.SetInt("Settings", "DefaultFov", 90);
    ASSERT_TRUE(rig.Start());
    // OK is pressed with no control touched, so the change from 90 to 60 comes from the dialog's
    // own reading and writing of the value.
    OnNextDialog([](QWidget& dialog) { Press(dialog, res::kCtlOk); });
    rig.App().OnPreferences();
    EXPECT_EQ(rig.App().Preferences().DefaultFov, 60);
    // Cancel changes nothing.
    OnNextDialog([](QWidget& dialog) { Press(dialog, res::kCtlPrefsDefaults); Press(dialog, res::kCtlCancel); });
    rig.App().OnPreferences();
    // The defaults would have brought 180, as the round trip test shows, so 60 means that Cancel
    // dropped what the Defaults button had put into the controls.
    EXPECT_EQ(rig.App().Preferences().DefaultFov, 60);
}

TEST_F(MainFrame, ScenePropertiesOpenOnTheSceneAndApplyTheChoice)
{
    struct Case {
        const char* picture;
        // The position in the dialog's list, which differs from the projection number: entry 2 is
        // flat, projection 1, and entry 3 is the object movie, projection 2.
        int entry;
        int slider;  // -1: not looked at
    };
    const Case cases[] = {
        {"full_vtc_360.jpg", 0, -1},
        {"part_vtc_200.jpg", 1, 200},
        {"cup_vto_36_12.jpg", 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture(c.picture)));
        int entry = -1, slider = -1;
        OnNextDialog([&](QWidget& dialog) {
            entry = CResourceLibrary::FindControl<QComboBox>(&dialog, res::kCtlScenePropsProjection)->currentIndex();
            slider = CResourceLibrary::FindControl<QSlider>(&dialog, res::kCtlScenePropsSlider)->value();
            Press(dialog, res::kCtlCancel);
        });
        // Cancel makes the call return false. The lambda has run by then, so both captured values
        // are ready to be checked.
        EXPECT_FALSE(rig.Doc().OnSceneProperties());
        EXPECT_EQ(entry, c.entry);
        if (c.slider >= 0) {
            EXPECT_EQ(slider, c.slider);
        }
    }

    // Confirming the flat entry makes the scene flat.
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("full_vtc_360.jpg")));
    OnNextDialog([](QWidget& dialog) {
        auto* list = CResourceLibrary::FindControl<QComboBox>(&dialog, res::kCtlScenePropsProjection);
        list->setCurrentIndex(2);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user. The test emits it by hand so that the dialog reacts as it would to a click.
        emit list->activated(2);
        Press(dialog, res::kCtlOk);
    });
    EXPECT_TRUE(rig.Doc().OnSceneProperties());
    EXPECT_EQ(rig.Tour().CurrentScene()->GetProjection(), 1);
}

TEST_F(MainFrame, ObjectMovieCommandRestoresTheSceneWhenCancelled)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("part_vtc_200.jpg")));
    CSceneNode& scene = *rig.Tour().CurrentScene();
    OnNextDialog([](QWidget& dialog) { Press(dialog, res::kCtlCancel); });
    rig.Doc().OnObjectMovie();
    // Projection and pan range have to be as they were when the picture opened: a cylinder (0)
    // covering 200 degrees.
    EXPECT_EQ(scene.GetProjection(), 0);
    EXPECT_DOUBLE_EQ(scene.GetPanRange(), 200);

    // On an object movie the command does nothing (no dialog opens).
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("cup_vto_36_12.jpg")));
    // No dialog answer is registered here, so the command has to return by itself and leave the
    // projection at 2.
    rig.Doc().OnObjectMovie();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(rig.Tour().CurrentScene()->GetProjection(), 2);
}

TEST_F(MainFrame, TheManualOpensInAHelpWindowOwnedByTheFrame)
{
    shell::CommandContext context = Context();
    ASSERT_TRUE(shell::ExecuteCommand(res::kCmdHelpContents, context));
    ASSERT_NE(rig.App().HelpWindow(), nullptr);
    // With the frame as its Qt parent, the help window is destroyed along with the frame.
    EXPECT_EQ(rig.App().HelpWindow()->parentWidget(), &rig.Frame());
    EXPECT_TRUE(rig.App().HelpWindow()->isVisible());
    // A window can open with nothing in it, so the text is checked as well to show that a page was
    // found and loaded.
    EXPECT_FALSE(rig.App().HelpWindow()->Browser()->toPlainText().isEmpty());
}

} // namespace
} // namespace vorlinde::test
