// What a user meets in the first minutes: broken pictures, spheres that must
// turn, the story typed before a switch, and the commands' states.
#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "imaging/RasterFixtures.h"
#include "resources/ResourceIds.h"
#include "scene/Navigator.h"
#include "scene/ViewControlBar.h"
#include "shell/CommandTable.h"
#include "shell/CommandUi.h"
#include "shell/ControlBarWidgets.h"
#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"
#include "shell/StoryPanelView.h"
#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

// Fixture for faults seen from the user's side. The tests send real mouse events and commands to a
// running rig and let frames pass where the view needs them to react. Automatic turning is off, so
// a change of pan comes from the test's own input and a hotspot stays where it was found.
class OpenFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        ASSERT_TRUE(rig.Start());
    }
    // Scenes are found and compared by the full path of their picture, so a bare file name has to
    // be joined to the rig's folder first.
    std::string Key(const std::string& name) { return (rig.folder / name).string(); }
    // Goes through the command table as a menu or key would, so a command that is disabled at the
    // moment gives false and does nothing.
    bool Run(unsigned id)
    {
        shell::CommandContext context{rig.App(), rig.Doc(), rig.Frame()};
        return shell::ExecuteCommand(id, context);
    }
    QAction* ToolBarAction(unsigned id)
    {
        for (QAction* action : rig.Frame().ToolBar()->actions())
            if (action->objectName() == QString::number(id))
                return action;
        // Null means that the tool bar has no such command; callers assert on it before use.
        return nullptr;
    }
    // The story panel's edit box, shown.
    QPlainTextEdit& StoryBox()
    {
        // A single row means that the panel is not there. The check is needed because the command
        // is a toggle: calling it with the panel open would close it. So the helper can be called
        // again and again within a test.
        if (rig.Frame().SplitterRows() == 1)
            rig.Doc().ToggleStoryPanel();
        return *rig.Frame().StoryPanel()->Edit();
    }

    ViewerRig rig;
};

// The hall comes first and is the scene shown after opening. It has the one hotspot, leading to
// the garden, and the garden has none, so the way back needs the Back command or the list.
TourDescription TwoScenesWithAJump()
{
    TourDescription tour;
    tour.scenes = {SceneOf("Hall", "hall.jpg", "Hall story"), SceneOf("Garden", "garden.jpg", "Garden story")};
    tour.scenes[0].hotspots = {JumpTo("garden.jpg")};
    return tour;
}

TEST_F(OpenFaults, ABrokenPictureIsReportedOnceAndLeavesTheDocumentEmpty)
{
    // A good picture is opened first, so that an empty document afterwards means the old scene was
    // really dropped and not that there never was one.
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("good.jpg")));
    std::vector<uint8_t> broken = PanoramaJpeg(720, 180);
    // Half of the bytes are cut off, so the file exists and starts as a JPEG but ends too early.
    // That takes a different path from a missing file, which leaves the open document alone.
    broken.resize(broken.size() / 2);
    EXPECT_FALSE(rig.App().OpenDocumentFile(rig.folder.Write("earth_vts.jpg", broken)));
    // Exactly one message: neither silence nor a second report from another layer.
    EXPECT_EQ(rig.boxes.calls.size(), 1u);
    EXPECT_FALSE(rig.Doc().HasScene());
    EXPECT_EQ(rig.Tour().SceneCount(), 0);
    EXPECT_TRUE(rig.Frame().windowTitle().startsWith("Untitled"));
    // Nothing is left to step or to draw but the start picture.
    EXPECT_FALSE(rig.App().OnIdle(0));
}

TEST_F(OpenFaults, ASphereWithoutANumberTurnsWhenDragged)
{
    // The name has the sphere tag without degrees after it, so the range of 360 has to come from a
    // default. The size of 720 by 360 is the two to one shape of a full sphere.
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("earth_vts.jpg", 720, 360)));
    CSceneNode* scene = rig.Tour().CurrentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetProjection(), kProjectionSphere);
    EXPECT_EQ(scene->GetPanRange(), 360);
    const QPoint centre = rig.View().rect().center();
    QTest::mousePress(&rig.View(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseMove(&rig.View(), centre + QPoint(120, 0));
    // The view turns while frames pass with the button held down, not in the mouse event itself.
    // Without these frames the pan would not have moved.
    rig.Frames(20);
    QTest::mouseRelease(&rig.View(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(120, 0));
    // The absolute value leaves the direction open; the test asks just for a clear turn.
    EXPECT_GT(std::abs(rig.Tour().CurrentPan()), 5);
}

TEST_F(OpenFaults, AJumpOnASphereShowsItsHintAndJumpsWhenClicked)
{
    rig.Picture("stones_vts.jpg", 720, 360);
    TourDescription tour;
    tour.scenes = {SceneOf("Stones", "stones_vts.jpg"), SceneOf("Garden", "garden.jpg")};
    tour.scenes[0].projection = kProjectionSphere;
    // Placed at pan 10 and 5 degrees up, which the two position checks below confirm as right of
    // the centre and above it.
    tour.scenes[0].hotspots = {JumpTo("garden.jpg", 10, 5)};
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("sphere.vtw", tour)));
    ASSERT_EQ(rig.Tour().CurrentScene()->GetProjection(), kProjectionSphere);

    const QPoint spot = rig.FindHotspot();
    // FindHotspot reports a negative x when it finds none, and a click there would make the later
    // checks fail for a misleading reason.
    ASSERT_GE(spot.x(), 0) << "the hotspot is not in view";
    // Right of the view's centre (pan 0) and above it.
    EXPECT_GT(spot.x(), rig.View().width() / 2);
    EXPECT_LT(spot.y(), rig.View().height() / 2);
    QTest::mouseMove(&rig.View(), spot);
    rig.Frames(2);
    EXPECT_EQ(rig.Tour().HintText(), "Go to garden.jpg");
    QTest::mouseClick(&rig.View(), Qt::LeftButton, Qt::NoModifier, spot);
    // A jump takes a number of frames that is not fixed, so the loop runs until the scene changes.
    // The limit of 3000 turns a jump that never comes into a failed check instead of a test that
    // hangs.
    for (int i = 0; i < 3000 && rig.Tour().CurrentScene()->Key() == Key("stones_vts.jpg"); ++i)
        rig.Frames(1);
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), Key("garden.jpg"));
    QTest::mouseMove(&rig.View(), QPoint(1, 1));
}

TEST_F(OpenFaults, ASceneTurnedIntoASphereShowsItsHotspots)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("jump.vtw", TwoScenesWithAJump())));
    rig.Doc().OnProjectionSphere();
    rig.Frames(2);
    CSceneNode* scene = rig.Tour().CurrentScene();
    ASSERT_EQ(scene->GetProjection(), kProjectionSphere);
    ASSERT_GT(scene->HotspotCount(), 0);
    // Taking the sprites off changes the picture only if they were drawn.
    const std::vector<uint8_t> shown(scene->Image().Pixels(),
                                     scene->Image().Pixels() + size_t(scene->Image().stride) * scene->Image().height);
    // No frame passes between the two copies and nothing else touches the scene, so a difference
    // can come from the hotspots alone.
    rig.Tour().SetShowHotspots(false);
    const std::vector<uint8_t> hidden(scene->Image().Pixels(),
                                      scene->Image().Pixels() + size_t(scene->Image().stride) * scene->Image().height);
    EXPECT_NE(shown, hidden);
}

// Checks three ways of leaving a scene: the list, Back and a jump. Each time the typed text has to
// go to the scene being left before the box is filled with the story of the scene being entered.
// The steps build on each other, so their order cannot be changed freely.
TEST_F(OpenFaults, StoryTypedBeforeAnySwitchStaysWithItsScene)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("jump.vtw", TwoScenesWithAJump())));

    // The scene list.
    StoryBox().setPlainText("Hall, edited for the list");
    QComboBox& list = *rig.Frame().ToolBar()->sceneList;
    list.setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal that a user's choice would send
    // is sent by hand.
    emit list.activated(1);
    ASSERT_EQ(rig.Tour().CurrentScene()->Key(), Key("garden.jpg"));
    EXPECT_EQ(rig.Tour().FindScene(Key("hall.jpg"))->storyText, "Hall, edited for the list");

    // Back.
    StoryBox().setPlainText("Garden, edited before back");
    ASSERT_TRUE(Run(res::kCmdBack));
    ASSERT_EQ(rig.Tour().CurrentScene()->Key(), Key("hall.jpg"));
    EXPECT_EQ(StoryBox().toPlainText(), "Hall, edited for the list");
    EXPECT_EQ(rig.Tour().FindScene(Key("garden.jpg"))->storyText, "Garden, edited before back");

    // A jump hotspot.
    StoryBox().setPlainText("Hall, edited before the jump");
    // Looked up after the story panel has opened, since the panel takes height from the view and
    // moves the spot.
    const QPoint spot = rig.FindHotspot();
    ASSERT_GE(spot.x(), 0);
    QTest::mouseMove(&rig.View(), spot);
    rig.Frames(2);
    QTest::mouseClick(&rig.View(), Qt::LeftButton, Qt::NoModifier, spot);
    for (int i = 0; i < 3000 && rig.Tour().CurrentScene()->Key() == Key("hall.jpg"); ++i)
        rig.Frames(1);
    ASSERT_EQ(rig.Tour().CurrentScene()->Key(), Key("garden.jpg"));
    EXPECT_EQ(rig.Tour().FindScene(Key("hall.jpg"))->storyText, "Hall, edited before the jump");
    // The garden's edit was made two switches ago, so this also shows that it lasted through a
    // stay in the hall.
    EXPECT_EQ(StoryBox().toPlainText(), "Garden, edited before back");
    // Qt drops a move to where the pointer already is: leave the spot for the next test.
    QTest::mouseMove(&rig.View(), QPoint(1, 1));
}

TEST_F(OpenFaults, ADragStartedTheMomentThePointerLeavesAHotspotDrags)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("jump.vtw", TwoScenesWithAJump())));
    const QPoint spot = rig.FindHotspot();
    ASSERT_GE(spot.x(), 0);
    QTest::mouseMove(&rig.View(), spot);
    rig.Frames(2);
    // Straight below the hotspot and 60 pixels under the middle of the view: in a view 400 high
    // that is y 260. The next line makes sure that no hotspot lies there.
    const QPoint off(spot.x(), rig.View().height() / 2 + 60);
    ASSERT_EQ(rig.Tour().CurrentScene()->HotspotAt(off.x(), off.y()), nullptr);
    const double pan = rig.Tour().CurrentPan();
    // Off the hotspot and down at once, before the next frame.
    QTest::mouseMove(&rig.View(), off);
    // No frame has run since the pointer left, so whatever the last frame found under it is out of
    // date. The press has to be judged by its own position, or it would count as a click on the
    // hotspot and the drag would not start.
    QTest::mousePress(&rig.View(), Qt::LeftButton, Qt::NoModifier, off);
    QTest::mouseMove(&rig.View(), off + QPoint(100, 0));
    rig.Frames(10);
    QTest::mouseRelease(&rig.View(), Qt::LeftButton, Qt::NoModifier, off + QPoint(100, 0));
    EXPECT_GT(std::abs(rig.Tour().CurrentPan() - pan), 1);
    QTest::mouseMove(&rig.View(), QPoint(1, 1));
}

TEST_F(OpenFaults, AFailedOpenOfAMissingFileKeepsTheStoryTyped)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("jump.vtw", TwoScenesWithAJump())));
    StoryBox().setPlainText("Typed, then a file that is not there");
    EXPECT_FALSE(rig.App().OpenDocumentFile(Key("nowhere.jpg")));
    // Two things are needed here: the document survives the failed open, and the text has already
    // moved from the edit box into the scene.
    EXPECT_EQ(rig.Tour().CurrentScene()->storyText, "Typed, then a file that is not there");
}

TEST_F(OpenFaults, TheToolBarFollowsTheUpdateRulesBeforeAnyMenuOpens)
{
    // The same two actions are watched throughout. The test neither opens a menu nor calls for an
    // update, so opening and closing a document have to refresh the buttons by themselves.
    QAction* home = ToolBarAction(res::kCmdHomeView);
    QAction* spin = ToolBarAction(res::kCmdAutoSpin);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(spin, nullptr);
    EXPECT_FALSE(home->isEnabled());
    EXPECT_FALSE(spin->isEnabled());
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg")));
    EXPECT_TRUE(home->isEnabled());
    EXPECT_TRUE(spin->isEnabled());
    rig.App().OnFileNew();
    EXPECT_FALSE(home->isEnabled());
}

TEST_F(OpenFaults, TheAutoSpinButtonIsAToggleThatShowsItsState)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg")));
    QAction* spin = ToolBarAction(res::kCmdAutoSpin);
    ASSERT_NE(spin, nullptr);
    ASSERT_TRUE(spin->isCheckable());
    EXPECT_FALSE(spin->isChecked());
    // The click goes to the real button and not to the action, so the link between the two is
    // tested as well.
    auto* button = qobject_cast<QToolButton*>(rig.Frame().ToolBar()->widgetForAction(spin));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(rig.Tour().Controller()->GetState(), CNavigator::kSpinning);
    EXPECT_TRUE(spin->isChecked());
    rig.Frames(5);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_NE(rig.Tour().Controller()->GetState(), CNavigator::kSpinning);
    EXPECT_FALSE(spin->isChecked());
    // Stopping the spin need not halt the view at once, so the test waits for it to settle before
    // noting the pan. At rest the value is not changed any more, which is why an exact comparison
    // is right.
    rig.FramesUntilRest();
    const double pan = rig.Tour().CurrentPan();
    rig.Frames(10);
    EXPECT_EQ(rig.Tour().CurrentPan(), pan) << "the view came to rest";
}

TEST_F(OpenFaults, SceneDialogConfirmedUnchangedKeepsASphereASphere)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("earth_vts.jpg", 720, 360)));
    QString shown;
    OnNextDialog([&](QWidget& dialog) {
        shown = shell::CResourceLibrary::FindControl<QComboBox>(&dialog, res::kCtlScenePropsProjection)->currentText();
        Press(dialog, res::kCtlOk);
    });
    ASSERT_TRUE(Run(res::kCmdSceneProperties));
    // The sphere is the fifth entry of the projection list, so its text has the first entry's id
    // plus 4.
    EXPECT_EQ(shown, rig.Resources().String(res::kStrProjectionFirst + 4));
    // OK applies whatever the dialog shows, so a sphere offered under a wrong entry would be
    // turned into something else here, or lose its full range.
    EXPECT_EQ(rig.Tour().CurrentScene()->GetProjection(), kProjectionSphere);
    EXPECT_EQ(rig.Tour().CurrentScene()->GetPanRange(), 360);
}

// The picture as the user sees it: the view's centre column before and after.
TEST_F(OpenFaults, MirrorAndFlipOnACylinderActAsTheirNamesSay)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano_vtc_360.jpg", 720, 180)));
    CSceneNode* scene = rig.Tour().CurrentScene();
    ASSERT_EQ(scene->GetProjection(), kProjectionCylinder);
    // Held column-major: a memory row is one picture column.
    const CMemoryImage& held = scene->Image();
    const std::vector<uint8_t> firstColumnTop = test::PixelBytes(held, 0, 0);
    // Width and height are swapped in memory: the first coordinate runs down the picture and the
    // second across it. For a picture held at 720 by 180, this is pixel (0, 719), the top right
    // corner, and the next one is (179, 0), the bottom left.
    const std::vector<uint8_t> lastColumnTop = test::PixelBytes(held, 0, held.height - 1);
    const std::vector<uint8_t> firstColumnBottom = test::PixelBytes(held, held.width - 1, 0);

    ASSERT_TRUE(Run(res::kCmdMirrorHorizontal));
    // Left and right change places; top stays top.
    EXPECT_EQ(test::PixelBytes(held, 0, 0), lastColumnTop);
    // A second mirror undoes the first, so the flip below starts from the original picture and can
    // be compared with the original corners.
    ASSERT_TRUE(Run(res::kCmdMirrorHorizontal));
    ASSERT_TRUE(Run(res::kCmdFlipVertical));
    // Top and bottom change places; left stays left.
    EXPECT_EQ(test::PixelBytes(held, 0, 0), firstColumnBottom);
    // Guards the check above: if the two corners had the same colour, it would pass even with no
    // flip at all.
    EXPECT_NE(firstColumnBottom, firstColumnTop);
}

} // namespace
} // namespace vorlinde::test
