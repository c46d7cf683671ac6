// The commands of the application and the document as the menus run them:
// File Open, the recent files, the upgrade page, picture edits and the view
// commands.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "resources/ResourceIds.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/CommandUi.h"
#include "shell/ShellResources.h"
#include "shell/ViewerRig.h"
#include "support/RecordingShellOpener.h"

namespace vorlinde::test {
namespace {

// Each test starts with an empty viewer that does not spin by itself, so pan values stay put
// unless a command changes them. The preference has to be stored before Start, which reads it.
class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        ASSERT_TRUE(rig.Start());
    }
    // False means that the command was not available, as for a recent file that is not listed.
    // True does not promise a change: a cancelled dialog and Back without a history return true as
    // well.
    bool Run(unsigned id)
    {
        shell::CommandContext context{rig.App(), rig.Doc(), rig.Frame()};
        return shell::ExecuteCommand(id, context);
    }

    ViewerRig rig;
};

TEST_F(Commands, FileOpenStartsAtOpenDirWithTheProgramsFilterAndOpensTheChoice)
{
    const std::string picture = rig.Picture("hall_vtf_90.jpg");
    std::string filter, folder;
    // The chooser stands in for the dialog: it receives the filter and the starting place and
    // returns the choice, with an empty string for a cancel. It holds references to locals of this
    // test, so it must not be called once the test body has ended, although the rig lives longer.
    rig.App().SetFileChooser([&](const std::string& f, const std::string& d) {
        filter = f;
        folder = d;
        return picture;
    });
    ASSERT_TRUE(Run(res::kCmdFileOpen));
    EXPECT_EQ(filter, rig.Text(res::kStrOpenFilter));
    EXPECT_EQ(folder, ".");
    // LastOpenName keeps the bare file name, OpenDir the whole path.
    EXPECT_EQ(rig.App().LastOpenName(), "hall_vtf_90.jpg");
    EXPECT_EQ(rig.App().OpenDir(), picture);
    ASSERT_TRUE(rig.Tour().HasScene());
    // The _vtf_ in the name leads to projection 1, where _vtc_ gives 0.
    EXPECT_EQ(rig.Tour().CurrentScene()->GetProjection(), 1);

    // The next dialog starts where the last choice was; a cancel changes nothing.
    rig.App().SetFileChooser([&](const std::string&, const std::string& d) {
        folder = d;
        return std::string();
    });
    ASSERT_TRUE(Run(res::kCmdFileOpen));
    EXPECT_EQ(folder, picture);
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), picture);
    rig.App().ExitInstance();
    EXPECT_EQ(rig.settings.GetString("FileOpenDialog", "OpenDir", ""), picture);
}

TEST_F(Commands, RecentFilesAreListedNewestFirstAndOpenAgain)
{
    const std::string first = rig.Picture("first.jpg");
    const std::string second = rig.Picture("second.jpg");
    ASSERT_TRUE(rig.App().OpenDocumentFile(first));
    ASSERT_TRUE(rig.App().OpenDocumentFile(second));

    QMenu* file = rig.Frame().menuBar()->actions().at(0)->menu();
    ASSERT_NE(file, nullptr);
    // The menu is never opened on screen, so the signal that precedes its showing is sent by hand
    // before the entries are read. They are then picked out by the command number in their object
    // names.
    emit file->aboutToShow();
    QStringList recent;
    for (QAction* action : file->actions())
        if (action->objectName().toUInt() >= res::kCmdFileMruFirst &&
            action->objectName().toUInt() < res::kCmdFileMruFirst + res::kCmdFileMruCount)
            recent << action->text();
    EXPECT_EQ(recent, QStringList({"&1 second.jpg", "&2 first.jpg"}));

    // Entry 1 is first.jpg. Opening it moves it to the front and pushes second.jpg to entry 1, so
    // the same command below picks the file that has been removed.
    ASSERT_TRUE(Run(res::kCmdFileMruFirst + 1));
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), first);
    // A file that has gone since leaves the list when chosen.
    std::filesystem::remove(second);
    ASSERT_TRUE(Run(res::kCmdFileMruFirst + 1));
    EXPECT_EQ(rig.App().RecentFiles().Entries(), std::vector<std::string>{first});
    EXPECT_FALSE(Run(res::kCmdFileMruFirst + 1)) << "no second entry any more";

    rig.App().ExitInstance();
    EXPECT_EQ(rig.settings.GetString("Recent File List", "File1", ""), first);
    // The fallback "unset" does not come back: the free place is written as an empty string, so no
    // older entry can remain there.
    EXPECT_EQ(rig.settings.GetString("Recent File List", "File2", "unset"), "");
}

// The recording opener takes the calls, so no browser starts. It is declared before the guard that
// installs it and therefore outlives it.
TEST_F(Commands, TheUpgradePageOpensTheAddressOfItsSettingAndIsGreyedWithoutOne)
{
    RecordingShellOpener opener;
    ScopedShellOpener useOpener(opener);
    QAction* upgrade = rig.Frame().Commands()->Action(res::kCmdUpgrade);
    rig.Frame().UpdateCommandUi();
    EXPECT_FALSE(upgrade->isEnabled()) << "no page is set by default";
    EXPECT_FALSE(Run(res::kCmdUpgrade));
    EXPECT_TRUE(opener.calls.empty());
    // The address is changed while the viewer runs, so the command has to look it up again at each
    // update instead of keeping what it found at the start.
    rig.settings.SetString("Settings", "UpgradeAddress", "https://example.org/new");
    rig.Frame().UpdateCommandUi();
    EXPECT_TRUE(upgrade->isEnabled());
    ASSERT_TRUE(Run(res::kCmdUpgrade));
    ASSERT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(opener.calls.back().target, "https://example.org/new");
}

TEST_F(Commands, PictureEditsChangeThePixelsAndTurningAsksFirst)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano_vtc_360.jpg")));
    CMemoryImage& image = rig.Tour().CurrentScene()->Image();
    // The copy covers whole rows, padding included. The cast to size_t keeps the product of stride
    // and height out of int range limits.
    const std::vector<uint8_t> before(image.pixels.get(), image.pixels.get() + size_t(image.stride) * image.height);
    // The pixel pointer is fetched on each call, so a buffer replaced by an edit is followed. As
    // many bytes are read as were copied, so an edit must not shrink it.
    auto same = [&] {
        return std::equal(before.begin(), before.end(), image.pixels.get());
    };
    // Two flips give the start back, but so would two that do nothing; the check in between rules
    // that out.
    ASSERT_TRUE(Run(res::kCmdFlipVertical));
    EXPECT_FALSE(same());
    ASSERT_TRUE(Run(res::kCmdFlipVertical));
    EXPECT_TRUE(same());
    ASSERT_TRUE(Run(res::kCmdMirrorHorizontal));
    EXPECT_FALSE(same());
    ASSERT_TRUE(Run(res::kCmdMirrorHorizontal));
    EXPECT_TRUE(same());
    EXPECT_TRUE(rig.boxes.calls.empty());

    ASSERT_TRUE(Run(res::kCmdTurnImage1));
    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    EXPECT_EQ(rig.boxes.calls[0].text, rig.Text(res::kStrTurnImage));
    // The mask leaves only the button bits of the style, so an icon bit would not matter here.
    EXPECT_EQ(rig.boxes.calls[0].style & platform::kMbButtonMask, unsigned(platform::kMbOk));
}

TEST_F(Commands, HomeViewAutoSpinAndBack)
{
    TourDescription tour;
    tour.scenes = {SceneOf("Hall", "hall.jpg"), SceneOf("Garden", "garden.jpg")};
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("two.vtw", tour)));
    CNavigator& controller = *rig.Tour().Controller();
    controller.pan = 40;
    ASSERT_TRUE(Run(res::kCmdHomeView));
    EXPECT_DOUBLE_EQ(rig.Tour().CurrentPan(), 180);
    EXPECT_DOUBLE_EQ(rig.Tour().CurrentFov(), 90);

    // The command starts the spin although the stored preference is 0; the preference only governs
    // what a newly opened picture does.
    ASSERT_TRUE(Run(res::kCmdAutoSpin));
    EXPECT_EQ(controller.GetState(), CNavigator::kSpinning);
    const double pan = rig.Tour().CurrentPan();
    rig.Frames(5);
    EXPECT_NE(rig.Tour().CurrentPan(), pan);

    rig.Tour().GoToScene((rig.folder / "garden.jpg").string(), true);
    // Back does not record the scene it leaves. If it did, the second Back below would return to
    // Garden.
    ASSERT_TRUE(Run(res::kCmdBack));
    EXPECT_EQ(rig.Tour().CurrentScene()->name, "Hall");
    EXPECT_TRUE(rig.App().IsAnimating());
    // Nothing to go back to: nothing happens.
    ASSERT_TRUE(Run(res::kCmdBack));
    EXPECT_EQ(rig.Tour().CurrentScene()->name, "Hall");
}

TEST_F(Commands, NewEmptiesTheDocument)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.World("w.vtw", TourDescription{{SceneOf("A", "a.jpg"),
                                                                              SceneOf("B", "b.jpg")}})));
    // Two rows appear although neither scene was given a story, so New has a row to take away.
    ASSERT_EQ(rig.Frame().SplitterRows(), 2);
    ASSERT_TRUE(Run(res::kCmdFileNew));
    EXPECT_FALSE(rig.Doc().HasScene());
    EXPECT_EQ(rig.Tour().SceneCount(), 0);
    EXPECT_EQ(rig.Frame().SplitterRows(), 1);
    EXPECT_TRUE(rig.Frame().windowTitle().startsWith("Untitled"));
}

TEST_F(Commands, ExportWebTourWritesTheOpenTourIntoTheChosenFolder)
{
    const std::string picture = rig.Picture("court.jpg");
    // The test does not create this folder; the export has to.
    const std::filesystem::path folder = rig.folder / "web";
    std::string start;
    rig.App().SetFolderChooser([&](const std::string& s) {
        start = s;
        return folder.string();
    });
    // Without a scene the command is disabled and asks for nothing.
    EXPECT_FALSE(Run(res::kCmdExportWebTour));
    EXPECT_TRUE(start.empty());

    ASSERT_TRUE(rig.App().OpenDocumentFile(picture));
    ASSERT_TRUE(Run(res::kCmdExportWebTour));
    // The folder dialog starts where the open picture lies.
    EXPECT_EQ(start, std::filesystem::path(picture).parent_path().string());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "index.html"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "pictures" / "s0-0.js"));
    ASSERT_FALSE(rig.Messages().empty());
    EXPECT_EQ(rig.Messages().back(), (folder / "index.html").string() + rig.Text(res::kStrExportWritten));

    // A cancelled folder dialog writes nothing more.
    rig.App().SetFolderChooser([](const std::string&) { return std::string(); });
    const size_t shown = rig.Messages().size();
    // The cancelled command still counts as run. Every finished export adds a message, so an
    // unchanged count stands for no export.
    ASSERT_TRUE(Run(res::kCmdExportWebTour));
    EXPECT_EQ(rig.Messages().size(), shown);
}

} // namespace
} // namespace vorlinde::test
