// The slide show on real folders: "vorlinde --slideshow PATH", the real idle
// loop driving a show through a folder of generated panoramas, and the bad
// input a folder can bring.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/Clock.h"
#include "resources/ResourceIds.h"
#include "shell/CommandTable.h"
#include "shell/ShellResources.h"
#include "shell/ViewerRig.h"
#include "support/FakeFolderLister.h"
#include "support/ScopedCurrentDirectory.h"

namespace vorlinde::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 256, kHeight = 64;

// SetUp does not start the viewer. Each test writes its files first and then calls Start with its
// own arguments, since a folder on the command line is listed as the viewer comes up.
class SlideShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.settings.SetInt("Settings", "AutoSpinSpeed", 4000);
        // Ends in a slash, so that adding a file name gives exactly the key of that picture's
        // scene.
        folder = rig.folder.Path().string() + "/";
    }

    // Names are relative to the temporary folder. The hue grows by 70 for each file (70, 140,
    // 210), so neighbouring pictures differ.
    void Write(const std::vector<std::string>& names)
    {
        int hue = 0;
        for (const std::string& name : names)
            rig.folder.Write(name, PanoramaJpeg(kWidth, kHeight, hue += 70));
    }
    // Runs a command by its id through the command table, with no menu or key press needed.
    bool Run(unsigned id)
    {
        shell::CommandContext context{rig.App(), rig.Doc(), rig.Frame()};
        return shell::ExecuteCommand(id, context);
    }
    // Gives an empty string when there is no scene, so it can be polled while pictures change.
    std::string Key() { return rig.Tour().HasScene() ? rig.Tour().CurrentScene()->Key() : std::string(); }
    std::string Title() { return rig.Frame().windowTitle().toStdString(); }

    ViewerRig rig;
    std::string folder;
};

TEST_F(SlideShow, TheRealIdleLoopShowsEveryPictureOfTheFolderInOrderAndStartsOver)
{
    // Written out of order on purpose: the show has to sort numbers by value, "hall 2" before
    // "hall 10", where a plain text sort would reverse them.
    Write({"hall 10.jpg", "hall 2.jpg", "Garden.jpg"});
    rig.folder.Write("notes.txt", {1});
    // Real time: the frame time is measured as the program measures it.
    platform::CSteadyClock steady;
    // Has to be in place before Start, so that the viewer measures real time from its first frame.
    ScopedClock useSteady(steady);
    shell::AppOptions options = TestOptions();
    // The program's own idle loop now advances the show; the test only processes events and
    // watches.
    options.driveIdle = true;
    ASSERT_TRUE(rig.Start({"--slideshow", rig.folder.Path().string()}, options));

    const std::vector<std::string> expected = {folder + "Garden.jpg", folder + "hall 2.jpg", folder + "hall 10.jpg",
                                               folder + "Garden.jpg"};
    // Start has already opened the first picture, so the record begins with it.
    std::vector<std::string> seen = {Key()};
    std::vector<std::string> titles = {Title()};
    QElapsedTimer timer;
    timer.start();
    // Ends at the fourth picture or after 20 seconds. A show that stalls leaves a short list, and
    // the comparison below then shows how far it got.
    while (seen.size() < expected.size() && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Only changes are recorded. A moment without a scene would be added as an empty key and
        // fail the comparison, and the title is read at once, so it must already match the new
        // picture.
        if (Key() != seen.back()) {
            seen.push_back(Key());
            titles.push_back(Title());
        }
    }
    std::printf("three pictures and the first again in %lld ms\n", static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(titles.size(), expected.size());
    // rfind with position 0 matches only at the start, so this tests that the title begins with
    // the file name.
    for (size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(titles[i].rfind(fs::path(expected[i]).filename().string() + " - ", 0), 0u) << titles[i];
    EXPECT_TRUE(rig.Doc().SlideShowRunning());
    EXPECT_TRUE(rig.boxes.calls.empty());
    // Pictures opened by the show do not enter the recent files.
    EXPECT_TRUE(rig.App().RecentFiles().Entries().empty());
}

TEST_F(SlideShow, TheCommandLineTakesAFolderOrAPictureInIt)
{
    Write({"b.jpg", "a.jpg"});
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"a folder", rig.folder.Path().string()},
        {"a folder with its slash", folder},
        {"a picture in it", folder + "b.jpg"},
        {"a folder not named cleanly", folder + "./sub/.."},
    };
    // The last case goes through "sub" and back, so that folder has to exist before the loop uses
    // the path.
    fs::create_directory(rig.folder / "sub");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(rig.Start({"--slideshow", c.path}));
        // The show starts with the first picture even when b.jpg was named: a picture only tells
        // which folder to use.
        EXPECT_EQ(Key(), folder + "a.jpg");
        EXPECT_EQ(rig.Doc().FolderFiles(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
        EXPECT_TRUE(rig.Doc().SlideShowRunning());
        EXPECT_EQ(Title().rfind("a.jpg - ", 0), 0u) << Title();
        // Ends this run so that the same rig can be started again for the next case.
        rig.App().ExitInstance();
    }
    // A relative path is taken from the current folder.
    ScopedCurrentDirectory here(rig.folder.Path());
    // The key is still the full path, although the argument was relative.
    ASSERT_TRUE(rig.Start({"--slideshow", "."}));
    EXPECT_EQ(Key(), folder + "a.jpg");
    rig.App().ExitInstance();
    ASSERT_TRUE(rig.Start({"--slideshow", "b.jpg"}));
    EXPECT_EQ(Key(), folder + "a.jpg");
    EXPECT_TRUE(rig.boxes.calls.empty());
}

TEST_F(SlideShow, ACommandLineFolderWithNothingToShowIsReportedAndLeavesAnEmptyViewer)
{
    rig.folder.Write("empty/notes.txt", {1});
    rig.folder.Write("locked/a.jpg", PanoramaJpeg(kWidth, kHeight));
    rig.folder.Write("file.txt", {1});
    // The superuser reads every folder: a folder that cannot be read is the fake's.
    FakeFolderLister lister;
    // The fake knows folders by their path with a slash at the end. The picture is listed here as
    // well, so the failure can come only from the folder being unreadable.
    lister.folders[folder + "locked/"] = {"a.jpg"};
    lister.unreadable.insert(folder + "locked/");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        // The path the message has to name: a folder that exists gets a slash at the end, while a
        // missing path or a file appears as it was given.
        std::string named;
        bool fake;
    } cases[] = {
        {"a folder that does not exist", {"--slideshow", folder + "missing"}, folder + "missing", false},
        {"a picture that does not exist, in a folder that does not", {"--slideshow", folder + "no/x.jpg"},
         folder + "no/x.jpg", false},
        {"a folder without pictures", {"--slideshow", folder + "empty"}, folder + "empty/", false},
        {"a file in a folder without pictures", {"--slideshow", folder + "empty/notes.txt"},
         folder + "empty/notes.txt", false},
        {"a folder that cannot be read", {"--slideshow", folder + "locked"}, folder + "locked/", true},
        {"no path after the option", {"--slideshow"}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroyed at the end of each pass, so the fake lister serves only the case that asks for
        // it.
        std::optional<ScopedFolderLister> useLister;
        if (c.fake)
            useLister.emplace(lister);
        rig.boxes.calls.clear();
        // The viewer comes up with an empty document after the message.
        EXPECT_TRUE(rig.Start(c.arguments));
        EXPECT_FALSE(rig.App().Document()->HasScene());
        ASSERT_EQ(rig.boxes.calls.size(), 1u);
        EXPECT_EQ(rig.boxes.calls[0].text, shell::FormatResource(rig.Resources(), res::kStrNoFolderPictures, c.named));
        EXPECT_FALSE(rig.App().Document()->HasFolderList());
        rig.App().ExitInstance();
    }
}

TEST_F(SlideShow, NamesWithSpacesQuotesAndOtherLettersOpenAndNameTheWindow)
{
    // Given in the order the show must list them, since FolderFiles is compared with this vector
    // directly. The capital .JPG has to count as a picture too.
    const std::vector<std::string> names = {
        "a plain.jpg",
        "b \"double\" and 'single'.jpg",
        "c $(not a command) ; & |.jpg",
        "d -dash.JPG",
        "\xC3\xA9t\xC3\xA9 \xE5\x8C\x97\xE4\xBA\xAC.jpg", // UTF-8 letters
    };
    Write(names);
    ASSERT_TRUE(rig.Start({"--slideshow", folder}));
    EXPECT_EQ(rig.Doc().FolderFiles(), names);
    // Each pass checks one picture and then steps on, so the last step goes past the end and wraps
    // to the first.
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(Key(), folder + names[i]);
        EXPECT_EQ(Title(), names[i] + " - Vorlinde");
        ASSERT_TRUE(Run(res::kCmdNextFolderFile));
    }
    EXPECT_EQ(Key(), folder + names[0]) << "after the last, the first again";
    EXPECT_TRUE(rig.boxes.calls.empty());
}

TEST_F(SlideShow, TenThousandFilesAreListedFastAndABrokenPictureIsReportedAndPassed)
{
    // One real picture, then 9 999 empty files that only claim to be pictures.
    Write({"img1.jpg"});
    for (int i = 2; i <= 10000; ++i) {
        std::FILE* file = std::fopen((rig.folder / ("img" + std::to_string(i) + ".jpg")).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    ASSERT_TRUE(rig.Start());
    // Measures real elapsed time, independent of the clock the viewer uses.
    const auto start = std::chrono::steady_clock::now();
    rig.Doc().StartFolder(folder + "img500.jpg");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("browsing a folder of 10000 pictures started in %.1f ms\n", ms);
    ASSERT_EQ(rig.Doc().FolderFiles().size(), 10000u);
    // By number, img10 is the tenth file, index 9; a plain text sort would put it right after
    // img1, at index 1.
    EXPECT_EQ(rig.Doc().FolderFiles()[9], "img10.jpg");
    // The folder was started from img500.jpg, yet the show begins with the first file, the only
    // real picture.
    EXPECT_EQ(Key(), folder + "img1.jpg");
    EXPECT_LT(ms, 3000.0);

    // An empty ".jpg" is no picture: the loader reports it, and as the view
    // cannot turn there the show moves on by itself.
    ASSERT_TRUE(Run(res::kCmdPreviousFolderFile));
    // Stepping back from index 0 wraps to the last file, img10000.jpg, which is empty.
    EXPECT_EQ(rig.Doc().FolderIndex(), 9999);
    EXPECT_FALSE(rig.boxes.calls.empty());
    // Allows up to 20 frames for the show to leave the broken picture, and stops as soon as it
    // has. From the last index the next one is 0 again.
    for (int i = 0; i < 20 && rig.Doc().FolderIndex() == 9999; ++i)
        rig.Frames(1);
    EXPECT_EQ(rig.Doc().FolderIndex(), 0);
    EXPECT_EQ(Key(), folder + "img1.jpg");
}

} // namespace
} // namespace vorlinde::test
