// Opening pictures, world files and pages in the window; the scene list, the
// story panel, scene jumps and going back.
#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include "resources/ResourceIds.h"
#include "scene/ViewControlBar.h"
#include "shell/CommandTable.h"
#include "shell/ControlBarWidgets.h"
#include "shell/ShellResources.h"
#include "shell/StoryPanelView.h"
#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

// Drives a started viewer through ViewerRig and checks what opening a file, choosing a scene or
// jumping does to the tour, the scene list, the story panel and the message boxes. The test writes
// its files into the rig's scratch folder, hands a path to OpenDocumentFile, then reads the result
// back from the tour manager and the frame. Scenes are compared by key, which is the full path of
// their picture. Clicks and keys go in as Qt events, while the fake clock moves on just when a
// test steps frames, so a glide or a fade stands still in between.
QStringList ListItems(const QComboBox& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

// The three stories differ, so the text in the story panel tells which scene is current. The
// picture files need not exist beforehand: ViewerRig::World writes those that are missing beside
// the world file.
TourDescription ThreeScenes()
{
    TourDescription tour;
    tour.scenes = {SceneOf("Hall", "hall.jpg", "The hall story"), SceneOf("Garden", "garden.jpg", "Green"),
                   SceneOf("Tower", "tower.jpg", "High up")};
    return tour;
}

// GoogleTest builds a new fixture object for each test, so the scratch folder, settings, clock and
// application start fresh and nothing carries over between tests.
class TourWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before Start, so that the value is in place when the application initialises. With
        // auto spin on, the view would move by itself and disturb the checks on motion and rest.
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        ASSERT_TRUE(rig.Start());
    }
    QComboBox& SceneList() { return *rig.Frame().ToolBar()->sceneList; }
    // Builds the key the tour gives a scene: "hall.jpg" becomes the scratch folder's path followed
    // by hall.jpg. It fits worlds written at the top of that folder, not one in a subfolder.
    std::string Key(const std::string& name) { return (rig.folder / name).string(); }

    ViewerRig rig;
};

// Follows one switch through all the places that show it: tour, list, story panel, history and
// frame loop.
TEST_F(TourWindow, AWorldOfThreeScenesFillsTheSceneListAndAnEntrySwitches)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("three.vtw", ThreeScenes())));
    EXPECT_TRUE(rig.boxes.calls.empty());
    ASSERT_EQ(rig.Tour().SceneCount(), 3);
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), Key("hall.jpg"));
    EXPECT_TRUE(SceneList().isEnabled());
    EXPECT_EQ(ListItems(SceneList()), QStringList({"Hall", "Garden", "Tower"}));
    EXPECT_EQ(SceneList().currentIndex(), 0);
    // A world opens with its story panel, showing the first scene's story.
    ASSERT_EQ(rig.Frame().SplitterRows(), 2);
    EXPECT_EQ(rig.Frame().StoryPanel()->GetText(), "The hall story");

    // In Qt, setCurrentIndex does not emit activated, which is kept for a choice made by the user.
    // The test therefore sets the entry and then emits the signal itself, as a real pick would.
    SceneList().setCurrentIndex(2);
    emit SceneList().activated(2);
    ASSERT_NE(rig.Tour().CurrentScene(), nullptr);
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), Key("tower.jpg"));
    EXPECT_TRUE(rig.Tour().CurrentScene()->IsLoaded());
    EXPECT_EQ(SceneList().currentIndex(), 2);
    EXPECT_EQ(rig.Frame().StoryPanel()->GetText(), "High up");
    // The history holds the scene that was left, not the one now shown, so one switch from Hall to
    // Tower gives the single entry hall.jpg.
    ASSERT_EQ(rig.Tour().History().size(), 1u);
    EXPECT_EQ(rig.Tour().History()[0]->Key(), Key("hall.jpg"));
    EXPECT_TRUE(rig.App().IsAnimating());

    // The keyboard works the list the same way.
    SceneList().setFocus();
    // Up moves from entry 2 to entry 1, Garden. Here the combo box emits activated itself, so no
    // signal is sent by hand.
    QTest::keyClick(&SceneList(), Qt::Key_Up);
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), Key("garden.jpg"));
}

TEST_F(TourWindow, AOneSceneWorldLeavesTheOldNamesGreyed)
{
    // The larger world has to come first: its three names are what the list must still hold after
    // the second world opens.
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("three.vtw", ThreeScenes())));
    TourDescription one;
    one.scenes = {SceneOf("Cellar", "cellar.jpg")};
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("one.vtw", one)));
    EXPECT_EQ(rig.Tour().SceneCount(), 1);
    EXPECT_FALSE(SceneList().isEnabled());
    EXPECT_EQ(ListItems(SceneList()), QStringList({"Hall", "Garden", "Tower"}));
}

TEST_F(TourWindow, AWorldOpensWithItsFolderAsTheCurrentDirectory)
{
    // The world goes into a subfolder, and its pictures with it, so the expected directory differs
    // from the scratch folder itself.
    const std::string world = rig.World("sub/inner.vtw", ThreeScenes());
    ASSERT_TRUE(rig.App().OpenDocumentFile(world));
    // The current directory belongs to the whole process. The rig notes it when built and puts it
    // back when destroyed, so the change does not reach later tests.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(world).parent_path());
}

TEST_F(TourWindow, AMissingFileKeepsThePreviousTour)
{
    const std::string pano = rig.Picture("pano.jpg");
    ASSERT_TRUE(rig.App().OpenDocumentFile(pano));
    // The path is built but no file is written, so opening fails at reading. The picture opened
    // before must then survive, unlike the case of a file that can be read but is no world.
    const std::string missing = (rig.folder / "nowhere.jpg").string();
    EXPECT_FALSE(rig.App().OpenDocumentFile(missing));
    // The message names the file and the reason, not the file types.
    ASSERT_EQ(rig.Messages(),
              std::vector<std::string>{shell::FormatResource(rig.Resources(), res::kStrCannotRead, missing) + "No such file or directory."});
    ASSERT_TRUE(rig.Tour().HasScene());
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), pano);
    EXPECT_TRUE(rig.Frame().windowTitle().startsWith("pano.jpg"));
}

TEST_F(TourWindow, ABrokenWorldLeavesAnEmptyTourWithItsMessage)
{
    // A good world is opened first, so that a count of 0 scenes afterwards shows the old tour was
    // dropped and not merely that nothing had been loaded.
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("three.vtw", ThreeScenes())));
    const std::string broken = rig.folder.Write("broken.vtw", {'V', 'W', 'L', 'X', 1, 2, 3});
    EXPECT_FALSE(rig.App().OpenDocumentFile(broken));
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{rig.Text(res::kStrWorldFailed)});
    EXPECT_EQ(rig.Tour().SceneCount(), 0);
    EXPECT_FALSE(rig.Doc().HasScene());
    // One row means the story panel, which came with the first world, has gone along with its
    // tour.
    EXPECT_EQ(rig.Frame().SplitterRows(), 1);
    EXPECT_FALSE(SceneList().isEnabled());
    // The empty view again shows the start bitmap, and nothing steps.
    EXPECT_FALSE(rig.App().OnIdle(0));
}

TEST_F(TourWindow, FileNamesChooseTheWayAPictureOpens)
{
    // When opens is false, the remaining fields are not looked at. A frames value of -1 means that
    // the frame count is not checked for that name.
    struct Case {
        const char* name;
        bool opens;
        int projection;
        double panRange;  // -1: derived from the picture
        int frames;
    };
    // The tag in the name picks the projection and the number after it the pan range; for
    // _vto_36_12 the second number is the frame count, and it is 0 when left out. The character
    // after the tag is not read as part of the number, so _vtc180 gives 80. With two tags,
    // _vtc_120 wins over an earlier _vtf_90. Capitals are accepted in the extension but not in the
    // tag: _VTC_180 opens as a plain picture with a derived range.
    const Case cases[] = {
        {"hall_vtc_180.jpg", true, 0, 180, -1},
        {"hall_vtc180.jpg", true, 0, 80, -1},
        {"globe_vts_360.jpg", true, 3, 360, -1},
        {"cup_vto_36_12.jpg", true, 2, 36, 12},
        {"cup_vto_36.jpg", true, 2, 36, 0},
        {"map_vtf_90.jpg", true, 1, 90, -1},
        {"both_vtf_90_vtc_120.jpg", true, 0, 120, -1},
        {"PANO.JPG", true, 0, -1, -1},
        {"pano_VTC_180.jpg", true, 0, -1, -1},
        {"pano.jpeg", false, 0, 0, -1},
        {"pano.bmp", false, 0, 0, -1},
        {"noextension", false, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one rig, so messages left by an earlier name would otherwise be counted
        // against this one.
        rig.boxes.calls.clear();
        const std::string path = rig.Picture(c.name);
        EXPECT_EQ(rig.App().OpenDocumentFile(path), c.opens);
        if (!c.opens) {
            EXPECT_EQ(rig.Messages(), std::vector<std::string>{rig.Text(res::kStrCannotOpen)});
            // The first refused name comes after pictures that did open, so this also shows that a
            // refused type closes the earlier tour.
            EXPECT_EQ(rig.Tour().SceneCount(), 0);
            continue;
        }
        EXPECT_TRUE(rig.boxes.calls.empty());
        CSceneNode* scene = rig.Tour().CurrentScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->Key(), path);
        EXPECT_EQ(scene->GetProjection(), c.projection);
        if (c.panRange >= 0) {
            EXPECT_DOUBLE_EQ(scene->GetPanRange(), c.panRange);
        } else {
            EXPECT_GT(scene->GetPanRange(), 0);
        }
        if (c.frames >= 0) {
            // No case expects -1, so a call that leaves the variable untouched fails the
            // comparison.
            int frames = -1;
            scene->GetRendererParameter(3000, &frames);
            EXPECT_EQ(frames, c.frames);
        }
    }
}

TEST_F(TourWindow, APageWithAWorldOpensAsATourWithItsStory)
{
    // The page is written by hand and not through World, so its picture has to be made here, in
    // the same folder as the page.
    rig.Picture("hall.jpg");
    // The world value stands on the lines between the parameter's opening and closing.
    const std::string page = "<html><body><applet code=\"uVorlinde.class\" archive=\"uVorlinde.jar\">\n"
                             "<PARAM NAME=world VALUE=\"\n"
                             "{CYL 'Hall' 'Entrance hall' 'hall.jpg' 360 0 0 90 'The hall'}\n"
                             "\">\n</applet></body></html>\n";
    const std::string path = rig.folder.Write("tour.htm", std::vector<uint8_t>(page.begin(), page.end()));
    // On failure the first message box text, if there is one, is added to the report, since the
    // bare result would not tell why the page was refused.
    ASSERT_TRUE(rig.App().OpenDocumentFile(path)) << (rig.Messages().empty() ? "" : rig.Messages()[0]);
    ASSERT_TRUE(rig.Tour().HasScene());
    EXPECT_EQ(rig.Tour().CurrentScene()->name, "Hall");
    ASSERT_EQ(rig.Frame().SplitterRows(), 2);
    EXPECT_EQ(rig.Frame().StoryPanel()->GetText(), "The hall");
}

// ---- Story panel ---------------------------------------------------------------

TEST_F(TourWindow, TheStoryPanelTogglesAndEditsReachTheSceneWhenCollected)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("three.vtw", ThreeScenes())));
    // The menu command is run through the command table, so the check mark and the splitter are
    // tested together: two rows with the mark, one row without.
    shell::CommandContext context{rig.App(), rig.Doc(), rig.Frame()};
    EXPECT_TRUE(shell::CommandStateOf(res::kCmdStoryPanel, context).checked);
    ASSERT_TRUE(shell::ExecuteCommand(res::kCmdStoryPanel, context));
    EXPECT_EQ(rig.Frame().SplitterRows(), 1);
    EXPECT_FALSE(shell::CommandStateOf(res::kCmdStoryPanel, context).checked);
    ASSERT_TRUE(shell::ExecuteCommand(res::kCmdStoryPanel, context));
    ASSERT_EQ(rig.Frame().SplitterRows(), 2);
    // Fetched after the second toggle, when the pane is back. A pointer taken before the panel was
    // hidden should not be relied on here.
    shell::CStoryPanelView* panel = rig.Frame().StoryPanel();
    EXPECT_EQ(panel->GetText(), "The hall story");

    // The box fills the pane.
    ViewerRig::Pump();
    EXPECT_EQ(panel->Edit()->geometry(), panel->rect());
    EXPECT_GT(rig.View().height(), panel->height());

    // Typing changes the edit box alone. The scene keeps its old story until CommitStoryText
    // copies the text over and returns it.
    panel->Edit()->setPlainText("Edited");
    EXPECT_EQ(rig.Tour().CurrentScene()->storyText, "The hall story");
    EXPECT_EQ(rig.Doc().CommitStoryText(), "Edited");
    EXPECT_EQ(rig.Tour().CurrentScene()->storyText, "Edited");

    // Text typed is collected when the scene changes, too.
    panel->Edit()->setPlainText("Kept");
    // No commit is called here: the scene change itself has to collect "Kept" for Hall before the
    // panel is filled with Garden's story.
    rig.Tour().GoToScene(Key("garden.jpg"), true);
    EXPECT_EQ(panel->GetText(), "Green");
    EXPECT_EQ(rig.Tour().FindScene(Key("hall.jpg"))->storyText, "Kept");
    rig.Tour().GoToScene(Key("hall.jpg"), true);
    EXPECT_EQ(panel->GetText(), "Kept");
}

TEST_F(TourWindow, AStoryPanelShownWithoutASceneShowsDots)
{
    // No document is opened, so there is no scene to take a story from. The dots are a
    // placeholder, and committing must return an empty text and not the dots.
    shell::CommandContext context{rig.App(), rig.Doc(), rig.Frame()};
    ASSERT_TRUE(shell::ExecuteCommand(res::kCmdStoryPanel, context));
    ASSERT_EQ(rig.Frame().SplitterRows(), 2);
    EXPECT_EQ(rig.Frame().StoryPanel()->GetText(), "...");
    EXPECT_EQ(rig.Doc().CommitStoryText(), "");
}

// ---- Jumps ---------------------------------------------------------------------

TEST_F(TourWindow, ClickingAJumpHotspotGlidesFadesAndSwitchesAndBackReturns)
{
    TourDescription tour;
    tour.scenes = {SceneOf("Hall", "hall.jpg"), SceneOf("Garden", "garden.jpg")};
    tour.scenes[0].hotspots = {JumpTo("garden.jpg")};
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("jump.vtw", tour)));
    ASSERT_TRUE(rig.Tour().CurrentSceneHasHotspots());
    const shell::CControlBarWidgets& bar = *rig.View().BarWidgets();
    // A scene with neither hotspots nor history has five buttons; the hotspots button makes the
    // sixth.
    EXPECT_EQ(rig.View().ControlBar()->VisibleButtonCount(), 6);
    EXPECT_TRUE(bar.Button(CViewControlBar::kHotspotsButton)->isVisible());
    EXPECT_FALSE(bar.Button(CViewControlBar::kBackButton)->isVisible());

    // FindHotspot steps one frame and then scans the view on a grid of two pixels. It returns (-1,
    // -1) when nothing is hit, so the check on x is needed before clicking.
    const QPoint spot = rig.FindHotspot();
    ASSERT_GE(spot.x(), 0) << "the hotspot is not in view";
    // The hint follows the pointer, so the move and two frames come before the press.
    QTest::mouseMove(&rig.View(), spot);
    rig.Frames(2);
    EXPECT_EQ(rig.Tour().HintText(), "Go to garden.jpg");
    QTest::mousePress(&rig.View(), Qt::LeftButton, Qt::NoModifier, spot);
    QTest::mouseRelease(&rig.View(), Qt::LeftButton, Qt::NoModifier, spot);
    // The target is already pending before another frame has run, while Hall stays the current
    // scene until the fade ends.
    EXPECT_EQ(rig.Tour().PendingTargetName(), Key("garden.jpg"));

    // The glide, then a one-second cross-fade, then the switch.
    bool blended = false;
    int frames = 0;
    double firstFade = -1;
    // Taken at the click, before the glide, so the time measured below covers glide and fade
    // together and must exceed the fade's 1000 ms.
    const std::uint32_t fadeStart = rig.clock.Now();
    // The limit keeps a jump that does not finish from hanging the test: 3000 frames of 30 ms are
    // 90 seconds of fake time.
    for (; frames < 3000 && rig.Tour().CurrentScene()->Key() == Key("hall.jpg"); ++frames) {
        rig.Frames(1);
        if (rig.Tour().IsBlending() && !blended) {
            blended = true;
            firstFade = rig.Tour().FadeFactor();
        }
    }
    EXPECT_TRUE(blended);
    // The factor falls from 1 as the fade runs. One frame is 30 ms of a 1000 ms fade, so the first
    // blended frame should still read about 0.97.
    EXPECT_GT(firstFade, 0.9);
    EXPECT_GT(rig.clock.Now() - fadeStart, 1000u);
    ASSERT_EQ(rig.Tour().CurrentScene()->Key(), Key("garden.jpg"));
    rig.FramesUntilRest();
    EXPECT_FALSE(rig.Tour().IsBlending());
    EXPECT_EQ(SceneList().currentIndex(), 1);

    // Garden has no hotspots but a history: the back button shows instead.
    EXPECT_EQ(rig.View().ControlBar()->VisibleButtonCount(), 6);
    EXPECT_FALSE(bar.Button(CViewControlBar::kHotspotsButton)->isVisible());
    QWidget* back = bar.Button(CViewControlBar::kBackButton);
    ASSERT_TRUE(back->isVisible());
    // Four buttons, each 20 pixels wide, stand to its left: 4 * 20 = 80.
    EXPECT_EQ(back->geometry().x(), 80);
    QTest::mouseClick(back, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Going back takes effect within two frames, 60 ms, so it has neither the glide nor the
    // one-second fade of a jump.
    rig.Frames(2);
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), Key("hall.jpg"));
}

// Escape at a moment of a jump: during the glide, or once the fade has begun.
struct EscapeCase {
    const char* name;
    // Asked before each frame; true once the jump has reached the moment at which Escape is to be
    // pressed.
    std::function<bool(CTourManager&)> now;
};

class EscapeDuringAJump : public TourWindow, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeDuringAJump, EndsItInTheCurrentSceneWhereTheViewIs)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.JumpWorld()));
    const QPoint spot = rig.FindHotspot();
    ASSERT_GE(spot.x(), 0) << "the hotspot is not in view";
    // From beside the spot: Qt drops a move to where its last pointer place is.
    QTest::mouseMove(&rig.View(), spot + QPoint(1, 0));
    QTest::mouseMove(&rig.View(), spot);
    rig.Frames(2);
    QTest::mouseClick(&rig.View(), Qt::LeftButton, Qt::NoModifier, spot);
    // Looked up before the jump gets under way, so that its load state can be checked after the
    // jump has been cancelled.
    CSceneNode* garden = rig.Tour().FindScene(Key("garden.jpg"));
    ASSERT_NE(garden, nullptr);
    int frames = 0;
    for (; frames < 3000 && !GetParam().now(rig.Tour()); ++frames)
        rig.Frames(1);
    // Reaching the limit means the moment did not come, and Escape would then be tested in the
    // wrong state.
    ASSERT_LT(frames, 3000);
    ASSERT_EQ(rig.Tour().CurrentScene()->Key(), Key("hall.jpg"));

    // Read right before Escape. The view must stay near this place, neither returning to where the
    // jump began nor going on to the hotspot.
    const double pan = rig.Tour().Controller()->pan;
    const double fov = rig.Tour().Controller()->fov;
    QTest::keyClick(&rig.View(), Qt::Key_Escape);
    EXPECT_GE(rig.FramesUntilRest(), 0);
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), Key("hall.jpg"));
    EXPECT_EQ(rig.Tour().PendingTarget(), nullptr);
    EXPECT_FALSE(rig.Tour().IsBlending());
    // The target must end up unloaded in the fade case too, where blending had already begun.
    EXPECT_FALSE(garden->IsLoaded());
    EXPECT_NEAR(rig.Tour().Controller()->pan, pan, 0.5);
    EXPECT_NEAR(rig.Tour().Controller()->fov, fov, 0.5);
    EXPECT_EQ(SceneList().currentIndex(), 0);
    // Parks the pointer in a corner, so that a later move to the hotspot is a real change of place
    // and Qt does not drop it.
    QTest::mouseMove(&rig.View(), QPoint(1, 1));
}

const EscapeCase kEscapeCases[] = {
    {"glide", [](CTourManager& tour) { return tour.Controller()->GetState() == CNavigator::kMovingBeforeJump &&
                                              tour.Controller()->fov < 100; }},
    {"fade", [](CTourManager& tour) { return tour.IsBlending() && tour.FadeFactor() < 0.5; }},
};

// The case name becomes the end of the test's name, so it must be unique and made of characters
// GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeDuringAJump, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlinde::test
