// Folder browsing and the slide show as a person meets them: the real
// document, commands and view over a fake clock, with a fake folder lister
// deciding what the folder holds at each moment (the pictures it names are
// real files, so they open).
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <filesystem>
#include <sstream>

#include "resources/ResourceIds.h"
#include "shell/CommandTable.h"
#include "shell/CommandUi.h"
#include "shell/ShellResources.h"
#include "shell/ViewerRig.h"
#include "support/FakeFolderLister.h"

namespace vorlinde::test {
namespace {

namespace fs = std::filesystem;

// Small pictures open quickly; a fast auto spin turns one round in a few frames.
constexpr uint32_t kWidth = 256, kHeight = 64;
constexpr int kFastSpinTenths = 4000;
constexpr int kTurnLimit = 400;

class FolderBrowsing : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        rig.settings.SetInt("Settings", "AutoSpinSpeed", kFastSpinTenths);
        ASSERT_TRUE(rig.Start());
        prefix = rig.folder.Path().string() + "/";
    }

    shell::CommandContext Context() { return {rig.App(), rig.Doc(), rig.Frame()}; }
    bool Run(unsigned id)
    {
        shell::CommandContext context = Context();
        return shell::ExecuteCommand(id, context);
    }

    // Pictures in the scratch folder, each of its own colour.
    void Write(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            rig.folder.Write(name, PanoramaJpeg(kWidth, kHeight, int(name.size()) * 30));
    }
    // What the fake folder lists from now on.
    void List(const std::vector<std::string>& names) { lister.folders[prefix] = names; }

    // The file name of the current scene, empty for an empty tour.
    std::string Shown()
    {
        const CSceneNode* scene = rig.Tour().CurrentScene();
        return scene ? fs::path(scene->Key()).filename().string() : std::string();
    }

    // Frames until the show moves to another picture (or the list changes);
    // how many it took, -1 when nothing happened within the limit.
    int Turn(int limit = kTurnLimit)
    {
        const int index = rig.Doc().FolderIndex(), count = rig.Doc().FolderFiles().size();
        const size_t messages = rig.boxes.calls.size();
        const CSceneNode* scene = rig.Tour().CurrentScene();
        for (int i = 1; i <= limit; ++i) {
            rig.Frames(1);
            if (rig.Doc().FolderIndex() != index || int(rig.Doc().FolderFiles().size()) != count ||
                rig.Tour().CurrentScene() != scene || rig.boxes.calls.size() != messages)
                return i;
        }
        return -1;
    }

    void Click()
    {
        const QPoint centre = rig.View().rect().center();
        QTest::mouseClick(&rig.View(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    ViewerRig rig;
    FakeFolderLister lister;
    ScopedFolderLister useLister{lister};
    std::string prefix;
};

// ---- The edge cases, as scripts of what the user does and what follows ----

enum class Op {
    Start,    // StartFolder with arg (a name in the folder)
    Open,     // File Open of arg, outside folder browsing
    Next,     // command 32803
    Previous, // command 32804
    Play,     // command 32805
    Click,    // a left click in the view
    Turn,     // frames until the show moves on
    Wait,     // a fixed run of frames
    List,     // the folder lists arg (names separated by ",") from now on
};

struct Step {
    Op op;
    std::string arg;
    // Afterwards: the file shown ("" an empty tour), the list's length, the
    // index shown, whether the show runs, and the messages shown so far.
    std::string shown;
    int count;
    int index;
    bool running;
    int messages = 0;
};

struct Scenario {
    const char* name;
    std::vector<std::string> files;   // real pictures in the folder
    std::vector<std::string> listing; // what the folder lists at first
    std::vector<Step> steps;
};

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    return parts;
}

const std::vector<std::string> kEight = {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg",
                                         "p5.jpg", "p6.jpg", "p7.jpg", "p8.jpg"};

const Scenario kScenarios[] = {
    {"eight pictures: after the eighth has turned, the folder is read again and the first opens",
     kEight,
     {"p5.jpg", "p1.jpg", "notes.txt", "p3.jpg", "p8.jpg", "p2.jpg", "p7.jpg", "p4.jpg", "p6.jpg"},
     {{Op::Start, "p3.jpg", "p1.jpg", 8, 0, true},
      {Op::Turn, "", "p2.jpg", 8, 1, true},
      {Op::Turn, "", "p3.jpg", 8, 2, true},
      {Op::Turn, "", "p4.jpg", 8, 3, true},
      {Op::Turn, "", "p5.jpg", 8, 4, true},
      {Op::Turn, "", "p6.jpg", 8, 5, true},
      {Op::Turn, "", "p7.jpg", 8, 6, true},
      {Op::Turn, "", "p8.jpg", 8, 7, true},
      {Op::Turn, "", "p1.jpg", 8, 0, true},
      {Op::Turn, "", "p2.jpg", 8, 1, true}}},
    {"previous on the first picture opens the last; next after the last starts over",
     {"a.jpg", "b.jpg", "c.jpg"},
     {"c.jpg", "a.jpg", "b.jpg"},
     {{Op::Start, "b.jpg", "a.jpg", 3, 0, true},
      {Op::Previous, "", "c.jpg", 3, 2, true},
      {Op::Previous, "", "b.jpg", 3, 1, true},
      {Op::Next, "", "c.jpg", 3, 2, true},
      {Op::Next, "", "a.jpg", 3, 0, true}}},
    {"a folder without pictures keeps the current scene and makes no list",
     {"other.jpg"},
     {"notes.txt", "world.vtw", "page.html"},
     {{Op::Open, "other.jpg", "other.jpg", 0, 0, false},
      {Op::Start, "notes.txt", "other.jpg", 0, 0, false},
      {Op::Wait, "", "other.jpg", 0, 0, false}}},
    {"a folder that loses all its pictures ends with no list, the last picture still shown",
     {"a.jpg", "b.jpg"},
     {"a.jpg", "b.jpg"},
     {{Op::Start, "a.jpg", "a.jpg", 2, 0, true},
      {Op::List, "notes.txt", "a.jpg", 2, 0, true},
      {Op::Turn, "", "b.jpg", 2, 1, true},
      {Op::Turn, "", "b.jpg", 0, 0, false},
      {Op::Wait, "", "b.jpg", 0, 0, false}}},
    {"a picture added to the folder is picked up by the rescan",
     {"a.jpg", "b.jpg", "c.jpg"},
     {"a.jpg", "b.jpg"},
     {{Op::Start, "a.jpg", "a.jpg", 2, 0, true},
      {Op::List, "a.jpg,c.jpg,b.jpg", "a.jpg", 2, 0, true},
      {Op::Turn, "", "b.jpg", 2, 1, true},
      {Op::Turn, "", "a.jpg", 3, 0, true},
      {Op::Turn, "", "b.jpg", 3, 1, true},
      {Op::Turn, "", "c.jpg", 3, 2, true}}},
    {"a left click stops the show; 32805 starts it again on the picture shown",
     {"a.jpg", "b.jpg"},
     {"a.jpg", "b.jpg"},
     {{Op::Start, "a.jpg", "a.jpg", 2, 0, true},
      {Op::Click, "", "a.jpg", 2, 0, false},
      {Op::Wait, "", "a.jpg", 2, 0, false},
      {Op::Play, "", "a.jpg", 2, 0, true},
      {Op::Turn, "", "b.jpg", 2, 1, true},
      {Op::Click, "", "b.jpg", 2, 1, false},
      {Op::Next, "", "a.jpg", 2, 0, true}}},
    {".bmp and .jpeg pictures are offered to the document, which reports 61449; the show waits",
     {"a.jpg", "b.bmp", "c.jpeg"},
     {"c.jpeg", "b.bmp", "a.jpg"},
     {{Op::Start, "a.jpg", "a.jpg", 3, 0, true},
      {Op::Turn, "", "", 3, 1, true, 1},
      {Op::Wait, "", "", 3, 1, true, 1},
      {Op::Next, "", "", 3, 2, true, 2},
      {Op::Next, "", "a.jpg", 3, 0, true, 2}}},
    {"a picture that vanished after the listing is reported and the show goes on past it",
     {"a.jpg", "c.jpg"},
     {"a.jpg", "b.jpg", "c.jpg"},
     {{Op::Start, "a.jpg", "a.jpg", 3, 0, true},
      {Op::Turn, "", "a.jpg", 3, 1, true, 1},
      {Op::Turn, "", "c.jpg", 3, 2, true, 1}}},
};

TEST_F(FolderBrowsing, EdgeCases)
{
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        ASSERT_TRUE(Run(res::kCmdFileNew));
        rig.Doc().ClearFolderList();
        rig.boxes.calls.clear();
        Write(scenario.files);
        List(scenario.listing);
        int stepNumber = 0;
        for (const Step& step : scenario.steps) {
            SCOPED_TRACE("step " + std::to_string(++stepNumber));
            switch (step.op) {
            case Op::Start:
                rig.Doc().StartFolder(prefix + step.arg);
                break;
            case Op::Open:
                ASSERT_TRUE(rig.App().OpenDocumentFile(prefix + step.arg));
                break;
            case Op::Next:
                EXPECT_TRUE(Run(res::kCmdNextFolderFile));
                break;
            case Op::Previous:
                EXPECT_TRUE(Run(res::kCmdPreviousFolderFile));
                break;
            case Op::Play:
                EXPECT_TRUE(Run(res::kCmdPlaySlideShow));
                break;
            case Op::Click:
                Click();
                break;
            case Op::Turn:
                EXPECT_GT(Turn(), 0) << "the show did not move on";
                break;
            case Op::Wait:
                EXPECT_EQ(Turn(60), -1) << "the show moved on by itself";
                break;
            case Op::List:
                List(Split(step.arg));
                break;
            }
            EXPECT_EQ(Shown(), step.shown);
            EXPECT_EQ(rig.Doc().FolderFiles().size(), size_t(step.count));
            EXPECT_EQ(rig.Doc().HasFolderList(), step.count != 0);
            EXPECT_EQ(rig.Doc().FolderIndex(), step.index);
            EXPECT_EQ(rig.Doc().SlideShowRunning(), step.running);
            EXPECT_EQ(rig.boxes.calls.size(), size_t(step.messages));
            // Pictures of another kind get 61449; a vanished one is named with the reason.
            for (const auto& call : rig.boxes.calls)
                EXPECT_TRUE(call.text == rig.Text(res::kStrCannotOpen) ||
                            call.text.find("No such file or directory") != std::string::npos)
                    << call.text;
        }
        for (const std::string& name : scenario.files)
            fs::remove(rig.folder / name);
    }
}

TEST_F(FolderBrowsing, EachListingReadsTheFolderOfThePathItStartedFrom)
{
    Write({"a.jpg", "b.jpg"});
    List({"b.jpg", "a.jpg"});
    rig.Doc().StartFolder(prefix + "b.jpg");
    EXPECT_EQ(rig.Doc().FolderPath(), prefix + "b.jpg");
    EXPECT_EQ(rig.Doc().FolderFiles(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    ASSERT_TRUE(Run(res::kCmdNextFolderFile));
    ASSERT_TRUE(Run(res::kCmdNextFolderFile));
    EXPECT_EQ(lister.listed, (std::vector<std::string>{prefix, prefix}));
    EXPECT_EQ(rig.Doc().FolderPath(), prefix + "b.jpg");
    // No path: nothing happens at all.
    rig.Doc().StartFolder("");
    EXPECT_EQ(lister.listed.size(), 2u);
    EXPECT_TRUE(rig.Doc().HasFolderList());
}

// ---- Update rules ----

TEST_F(FolderBrowsing, UpdateRulesFollowTheListAndTheShow)
{
    Write({"a.jpg", "b.jpg"});
    List({"a.jpg", "b.jpg"});
    shell::CommandContext context = Context();
    shell::CCommandUi& ui = *rig.Frame().Commands();
    const struct {
        const char* state;
        bool browse, next, previous, play;
    } cases[] = {
        {"no list", true, false, false, false},
        {"list, show running", true, true, true, false},
        {"list, show stopped by a click", true, true, true, true},
        {"list, show running again", true, true, true, false},
        {"list dropped", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const std::string state = c.state;
        if (state == "list, show running")
            rig.Doc().StartFolder(prefix + "a.jpg");
        else if (state == "list, show stopped by a click")
            Click();
        else if (state == "list, show running again")
            ASSERT_TRUE(Run(res::kCmdPlaySlideShow));
        else if (state == "list dropped")
            rig.Doc().ClearFolderList();
        ui.Update();
        const std::pair<unsigned, bool> rules[] = {{res::kCmdBrowseFolder, c.browse},
                                                   {res::kCmdNextFolderFile, c.next},
                                                   {res::kCmdPreviousFolderFile, c.previous},
                                                   {res::kCmdPlaySlideShow, c.play}};
        for (const auto& [id, enabled] : rules) {
            EXPECT_EQ(shell::CommandStateOf(id, context).enabled, enabled) << id;
            ASSERT_NE(ui.Action(id), nullptr) << id;
            EXPECT_EQ(ui.Action(id)->isEnabled(), enabled) << id;
        }
    }
    // Disabled commands do nothing when asked for.
    EXPECT_FALSE(Run(res::kCmdNextFolderFile));
    EXPECT_FALSE(Run(res::kCmdPlaySlideShow));
    EXPECT_FALSE(rig.Doc().SlideShowRunning());
}

// ---- What a folder open is ----

TEST_F(FolderBrowsing, FilesOpenByTheirFullPathOutsideTheRecentListAndNameTheWindow)
{
    Write({"a.jpg", "b.jpg"});
    List({"a.jpg", "b.jpg"});
    const fs::path before = fs::current_path();
    rig.Doc().StartFolder(prefix + "a.jpg");
    ASSERT_TRUE(rig.Tour().HasScene());
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), prefix + "a.jpg");
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(rig.Frame().windowTitle().startsWith("a.jpg - ")) << rig.Frame().windowTitle().toStdString();
    ASSERT_TRUE(Run(res::kCmdNextFolderFile));
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), prefix + "b.jpg");
    EXPECT_TRUE(rig.Frame().windowTitle().startsWith("b.jpg - "));
    EXPECT_TRUE(rig.App().RecentFiles().Entries().empty());
}

TEST_F(FolderBrowsing, StartingTurnsTheAutoSpinOnForGood)
{
    Write({"a.jpg", "other.jpg"});
    List({"a.jpg"});
    ASSERT_EQ(rig.App().Preferences().AutoSpinFlag, 0);
    ASSERT_TRUE(rig.App().OpenDocumentFile(prefix + "other.jpg"));
    EXPECT_NE(rig.Tour().Controller()->GetState(), CNavigator::kSpinning);

    rig.Doc().StartFolder(prefix + "a.jpg");
    EXPECT_EQ(rig.App().Preferences().AutoSpinFlag, 1);
    EXPECT_EQ(rig.Tour().Controller()->GetState(), CNavigator::kSpinning);
    // A file opened otherwise afterwards spins too, and the setting is kept.
    rig.Doc().ClearFolderList();
    ASSERT_TRUE(rig.App().OpenDocumentFile(prefix + "other.jpg"));
    EXPECT_EQ(rig.Tour().Controller()->GetState(), CNavigator::kSpinning);
    rig.App().ExitInstance();
    EXPECT_EQ(rig.settings.GetInt("Settings", "AutoSpinFlag", 0), 1);
}

TEST_F(FolderBrowsing, BrowseFolderAsksWithTheFolderFilterAtOpenDirAndLeavesOpenDir)
{
    Write({"b.jpg", "a.jpg"});
    List({"b.jpg", "a.jpg"});
    std::string filter, folder;
    int asked = 0;
    std::string answer;
    rig.App().SetFileChooser([&](const std::string& f, const std::string& d) {
        ++asked;
        filter = f;
        folder = d;
        return answer;
    });
    // Cancelled: nothing happens.
    ASSERT_TRUE(Run(res::kCmdBrowseFolder));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(filter, rig.Text(res::kStrFolderFilter));
    EXPECT_EQ(folder, rig.App().OpenDir());
    EXPECT_FALSE(rig.Doc().HasFolderList());
    EXPECT_TRUE(lister.listed.empty());

    answer = prefix + "b.jpg";
    const std::string openDir = rig.App().OpenDir();
    ASSERT_TRUE(Run(res::kCmdBrowseFolder));
    EXPECT_EQ(Shown(), "a.jpg");
    EXPECT_TRUE(rig.Doc().SlideShowRunning());
    EXPECT_EQ(rig.App().OpenDir(), openDir);
}

TEST_F(FolderBrowsing, TheShowWaitsWhileItsWindowIsNotOnTheScreen)
{
    // (Qt's offscreen platform keeps a minimised window exposed, so a hidden
    // one stands for it here.)
    Write({"a.jpg", "b.jpg"});
    List({"a.jpg", "b.jpg"});
    rig.Doc().StartFolder(prefix + "a.jpg");
    rig.Frame().hide();
    ViewerRig::Pump();
    EXPECT_EQ(Turn(60), -1) << "the show moved on unseen";
    EXPECT_EQ(rig.Doc().FolderIndex(), 0);
    rig.Frame().show();
    ViewerRig::Pump();
    EXPECT_GT(Turn(), 0);
    EXPECT_EQ(Shown(), "b.jpg");
}

// A message box runs an event loop of its own, in which idle calls go on.
class IdlingMessageBox final : public platform::IMessageBoxProvider {
public:
    explicit IdlingMessageBox(ViewerRig& rig) : rig(rig), previous(platform::SetMessageBoxProvider(this)) {}
    ~IdlingMessageBox() override { platform::SetMessageBoxProvider(previous); }
    int Show(const std::string&, const std::string&, unsigned) override
    {
        ++shown;
        // Boxes opened from inside a box answer at once, so a show that goes
        // on moving under the box fails the test instead of nesting forever.
        if (depth == 0) {
            ++depth;
            rig.Frames(200);
            --depth;
        }
        return platform::kIdOk;
    }
    int shown = 0;
    int depth = 0;

private:
    ViewerRig& rig;
    platform::IMessageBoxProvider* previous;
};

TEST_F(FolderBrowsing, FramesRunWhileAMessageIsUpDoNotMoveTheShowOn)
{
    Write({"a.jpg", "c.jpg"});
    List({"a.jpg", "b.jpg", "c.jpg"});
    IdlingMessageBox box(rig);
    rig.Doc().StartFolder(prefix + "a.jpg");
    ASSERT_GT(Turn(), 0);
    EXPECT_EQ(box.shown, 1);
    EXPECT_EQ(rig.Doc().FolderIndex(), 1);
    EXPECT_EQ(Shown(), "a.jpg");
    ASSERT_GT(Turn(), 0);
    EXPECT_EQ(Shown(), "c.jpg");
    EXPECT_EQ(box.shown, 1);
}

} // namespace
} // namespace vorlinde::test
