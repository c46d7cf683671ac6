// Save Tour As... through the viewer: the story typed into the panel, the
// world file written, and the saved tour read again by the viewer and by
// `vorlinde-render --dump`.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/ResourceIds.h"
#include "shell/CommandTable.h"
#include "shell/ShellResources.h"
#include "shell/StoryPanelView.h"
#include "shell/ViewerRig.h"
#include "support/ToolRunner.h"
#include "support/WorldFixtures.h"
#include "tour/TourSaving.h"

namespace vorlinde::test {
namespace {

namespace fs = std::filesystem;

constexpr char kTypedStory[] = "Typed into the panel: the hall, now with a saved story.";

// Spelt as the viewer makes a path it opens, so that dumps of both name the same keys.
fs::path Samples() { return (fs::path(VORLINDE_RES_DIR) / ".." / "samples").lexically_normal(); }

// The tour as vorlinde-render --dump prints it.
std::string Dump(const fs::path& world)
{
    test::ToolRunner render("vorlinde-render");
    EXPECT_EQ(render.Run("--dump -- " + test::Quote(world.string())), 0) << render.err;
    return render.out;
}

// The first scene's picture as the world file at path stores it.
std::string StoredFirstPicture(const fs::path& path)
{
    const TourDescription records = ReadRecords(test::Slurp(path));
    return records.scenes.empty() ? std::string() : records.scenes[0].picture;
}

class SaveTour : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        ASSERT_TRUE(rig.Start());
        rig.Doc().SetSaveChooser([this](const std::string& filter, const std::string&, const std::string& suffix) {
            filters.push_back(filter);
            suffixes.push_back(suffix);
            return chosen;
        });
    }
    bool Run(unsigned id)
    {
        shell::CommandContext context{rig.App(), rig.Doc(), rig.Frame()};
        return shell::ExecuteCommand(id, context);
    }

    ViewerRig rig;
    std::string chosen;
    std::vector<std::string> filters, suffixes;
};

// Saved beside the pictures (names relative) and elsewhere (names absolute),
// the tour reads back as the same dump, with the story typed but not yet
// committed when the command ran.
TEST_F(SaveTour, TheSampleTourWithATypedStoryDumpsTheSameAfterSavingAndReopening)
{
    if (!fs::exists(Samples() / "tour.vtw") || !test::ToolRunner("vorlinde-render").Available())
        GTEST_SKIP() << "the sample tour or vorlinde-render is not built";
    const fs::path copy = rig.folder / "copy";
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(Samples()))
        if (entry.path().extension() == ".jpg" || entry.path().extension() == ".vtw")
            fs::copy_file(entry.path(), copy / entry.path().filename());
    const struct {
        fs::path opened, saved;
        bool relative;
    } cases[] = {
        {Samples() / "tour.vtw", rig.folder / "saved.vtw", false},
        {copy / "tour.vtw", copy / "saved.vtw", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        rig.boxes.calls.clear();
        ASSERT_TRUE(rig.App().OpenDocumentFile(c.opened.string()));
        shell::CStoryPanelView* panel = rig.Frame().StoryPanel();
        ASSERT_TRUE(panel && panel->Edit() && rig.Doc().StoryPanelShown());
        const std::string sampleStory = rig.Tour().CurrentScene()->storyText;
        ASSERT_FALSE(sampleStory.empty());
        ASSERT_EQ(panel->GetText(), sampleStory);
        panel->Edit()->selectAll();
        QTest::keyClicks(panel->Edit(), QString::fromLatin1(kTypedStory));
        ASSERT_EQ(rig.Tour().CurrentScene()->storyText, sampleStory);

        chosen = c.saved.string();
        ASSERT_TRUE(Run(res::kCmdSaveTourAs));
        EXPECT_EQ(rig.Messages(), std::vector<std::string>{chosen + rig.Text(res::kStrExportWritten)});
        EXPECT_EQ(filters.back(), rig.Text(res::kStrSaveTourFilter));
        EXPECT_EQ(suffixes.back(), "vtw");
        const std::string picture = StoredFirstPicture(c.saved);
        EXPECT_EQ(picture, c.relative ? "hall.jpg" : rig.Tour().FirstScene()->Key());

        std::string expected = Dump(c.opened);
        const std::string story = "\"storyText\":\"" + sampleStory + "\"";
        ASSERT_NE(expected.find(story), std::string::npos) << expected;
        expected.replace(expected.find(story), story.size(), std::string("\"storyText\":\"") + kTypedStory + "\"");
        EXPECT_EQ(Dump(c.saved), expected);

        // The viewer opens it with the typed story in the panel.
        const int scenes = rig.Tour().SceneCount();
        ASSERT_TRUE(rig.App().OpenDocumentFile(c.saved.string()));
        EXPECT_EQ(rig.Tour().SceneCount(), scenes);
        EXPECT_EQ(rig.Frame().StoryPanel()->GetText(), kTypedStory);
    }
}

// A single picture and a page are saved as worlds that build the same tour.
TEST_F(SaveTour, APictureAndAPageSaveAsWorldsThatBuildTheSameTour)
{
    std::vector<std::string> sources = {rig.Picture("globe_vts_360.jpg", 720, 360), rig.Picture("plain.jpg"),
                                        rig.Picture("spin_vto_360_4.jpg", 720, 180)};
    if (fs::exists(Samples() / "tour.html"))
        sources.push_back((Samples() / "tour.html").string());
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i]);
        ASSERT_TRUE(rig.App().OpenDocumentFile(sources[i]));
        const TourDescription before = DescribeTour(rig.Tour());
        chosen = (rig.folder / ("saved" + std::to_string(i) + ".vtw")).string();
        ASSERT_TRUE(Run(res::kCmdSaveTourAs));
        ASSERT_TRUE(rig.App().OpenDocumentFile(chosen));
        // The same up to the world file's 16.16 angles.
        EXPECT_EQ(DescribeTour(rig.Tour()), ThroughWorldFile(before));
    }
}

TEST_F(SaveTour, RefusesToOverwriteTheFileAScenesPictureComesFrom)
{
    const std::string picture = rig.Picture("pano.jpg");
    const std::string bytes = test::Slurp(picture);
    ASSERT_TRUE(rig.App().OpenDocumentFile(picture));
    chosen = (rig.folder / "." / "pano.jpg").string();
    ASSERT_TRUE(Run(res::kCmdSaveTourAs));
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{shell::FormatResource(rig.Resources(), res::kStrSaveTourPicture, picture)});
    EXPECT_EQ(rig.boxes.calls[0].caption, rig.Text(res::kStrSaveTourCaption));
    EXPECT_EQ(test::Slurp(picture), bytes);
    // The tour on screen is untouched, and cancelling the chooser writes nothing.
    EXPECT_TRUE(rig.Tour().CurrentScene()->IsLoaded());
    chosen.clear();
    ASSERT_TRUE(Run(res::kCmdSaveTourAs));
    EXPECT_EQ(rig.Messages().size(), 1u);
}

} // namespace
} // namespace vorlinde::test
