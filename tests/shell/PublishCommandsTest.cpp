// The two publishing commands through their real dialogs: the web page with
// its check list, the viewer package with its story text, and a package run
// as the program it is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

#include "imaging/PackageReader.h"
#include "platform/Executable.h"
#include "platform/LittleEndian.h"
#include "resources/ResourceIds.h"
#include "scene/SceneNode.h"
#include "shell/CommandTable.h"
#include "shell/ShellResources.h"
#include "shell/ViewerRig.h"
#include "tour/PackageTour.h"

namespace vorlinde::test {
namespace {

// Binary mode keeps line ends as they are, which the "\r\n" checks depend on. A file that cannot
// be opened gives an empty string and no error.
std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Acts on the next modal dialog once it is up; the command's DoModal waits for
// it. The watch ends with `owner` (the test), whether the dialog came or not.
void WhenDialogShows(QObject* owner, std::function<void(QDialog&)> act)
{
    // Has to be called before the command, since the command blocks in its dialog and only that
    // dialog's event loop lets the timer run. Being a child of `owner`, the timer is deleted with
    // it if no dialog appeared.
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs: `act` may process events itself, and another timeout
            // would then call it a second time. deleteLater() is used because the timer is still
            // in the middle of its own signal.
            poll->stop();
            poll->deleteLater();
            act(*dialog);
        }
    });
    poll->start();
}

// Looks the button up by its Qt object name, such as "ok_idc_1", not by its label, so translated
// texts do not matter. The ASSERT needs a function returning void.
void Press(QDialog& dialog, const char* name)
{
    auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

class PublishCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        ASSERT_TRUE(rig.Start());
        // The viewer stub is found beside the program; here the build's own programs.
        platform::SetExecutablePath(std::string(VORLINDE_RES_DIR) + "/vorlinde");
        out = rig.folder / "out";
        std::filesystem::create_directories(out);
        // Stands in for the file dialog. It records the filter and suffix it was asked with and
        // returns `chosen` as it is at that moment, so a test sets `chosen` before Run().
        rig.Doc().SetSaveChooser([this](const std::string& filter, const std::string&, const std::string& suffix) {
            chooserFilters.push_back(filter);
            suffixes.push_back(suffix);
            return chosen;
        });
    }
    // The path is set through a free function and not on the rig, so the end of the fixture does
    // not undo it; without this it would reach the next test.
    void TearDown() override { platform::SetExecutablePath(""); }
    bool Run(unsigned id)
    {
        shell::CommandContext context{rig.App(), rig.Doc(), rig.Frame()};
        return shell::ExecuteCommand(id, context);
    }
    // Once the check list shows: its items into checkListItems as "[x] text" /
    // "[ ] text", then `change`, then OK.
    void AcceptCheckList(std::function<void(QListWidget&)> change = {})
    {
        // To be called before Run(), like WhenDialogShows. The items are recorded before `change`
        // touches them, so checkListItems shows the list as the dialog offered it. Entries are
        // appended, so a test that accepts two lists sees both in a row.
        WhenDialogShows(&watches, [this, change](QDialog& dialog) {
            std::vector<std::string>& items = checkListItems;
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("files_idc_1055"));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                items.push_back((list->item(i)->checkState() == Qt::Checked ? "[x] " : "[ ] ") +
                                list->item(i)->text().toStdString());
            if (change)
                change(*list);
            Press(dialog, "ok_idc_1");
        });
    }

    ViewerRig rig;
    std::filesystem::path out;
    std::string chosen;
    std::vector<std::string> chooserFilters, suffixes, checkListItems;
    // Declared last and so destroyed first: a timer still waiting is gone before the strings and
    // the rig that its callback uses.
    QObject watches;
};

TEST_F(PublishCommands, MoreThanOneCylinderSceneAsksFirstAndNoEndsTheCommand)
{
    TourDescription tour;
    tour.scenes = {SceneOf("Hall", "hall.jpg"), SceneOf("Garden", "garden.jpg")};
    // A tour of two scenes asks, and so does the single globe picture; the plain picture is the
    // one case that goes ahead without a question.
    const struct {
        std::string path;
        bool asks;
    } cases[] = {{rig.World("two.vtw", tour), true},
                 {rig.Picture("globe_vts_360.jpg", 720, 360), true},
                 {rig.Picture("plain.jpg"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(rig.App().OpenDocumentFile(c.path));
        for (unsigned command : {res::kCmdExportWebPage, res::kCmdExportPackage}) {
            // Emptied for each command, so calls[0] and the chooser filters belong to the command
            // just run.
            rig.boxes.calls.clear();
            chooserFilters.clear();
            rig.boxes.Answer(platform::kIdNo);
            // The package export of the plain picture is the one combination that gets as far as
            // its story dialog. Cancelling it lets the command return.
            if (!c.asks && command == res::kCmdExportPackage)
                WhenDialogShows(&watches, [](QDialog& dialog) { Press(dialog, "cancel_idc_2"); });
            // Answering No or cancelling still counts as a command that was carried out, so Run()
            // gives true in all the combinations.
            ASSERT_TRUE(Run(command));
            const bool asked = !rig.boxes.calls.empty() && rig.boxes.calls[0].text == rig.Text(res::kStrExportOneScene);
            EXPECT_EQ(asked, c.asks) << command;
            if (asked) {
                // The style holds more than the buttons, so the mask picks out the button bits
                // before comparing.
                EXPECT_EQ(rig.boxes.calls[0].style & platform::kMbButtonMask, unsigned(platform::kMbYesNo));
            }
            // The chooser is reached just once in the six runs: by the web page export of the
            // plain picture. With a question, No ends the command earlier; with the package,
            // Cancel does.
            EXPECT_EQ(chooserFilters.empty(), c.asks || command == res::kCmdExportPackage) << command;
        }
    }
}

TEST_F(PublishCommands, WebPageChecksOnlyWhatIsNotThereYetAndWritesThePage)
{
    // Five times as long as high: a full turn.
    const std::string picture = rig.Picture("hall.jpg", 900, 180);
    ASSERT_TRUE(rig.App().OpenDocumentFile(picture));
    // Both target files exist beforehand with recognisable contents. The page is offered checked
    // and gets replaced, while the picture is offered unchecked and must keep its text.
    chosen = (out / "hall.htm").string();
    std::ofstream(out / "hall.htm") << "old";
    std::ofstream(out / "hall.jpg") << "already there";

    AcceptCheckList();
    ASSERT_TRUE(Run(res::kCmdExportWebPage));
    const std::vector<std::string>& items = checkListItems;
    EXPECT_EQ(chooserFilters, std::vector<std::string>{rig.Text(res::kStrWebPageFilter)});
    EXPECT_EQ(suffixes, std::vector<std::string>{"htm"});
    // No applet archive is shipped: its message, and no entry for it.
    EXPECT_EQ(items, (std::vector<std::string>{"[x] hall.htm", "[ ] " + picture}));
    // An ASSERT, as the lines below index into the messages. The order matters too: the missing
    // archive is reported first, the success last.
    ASSERT_EQ(rig.Messages().size(), 2u);
    EXPECT_EQ(rig.Messages()[0], rig.Text(res::kStrAppletMissing));
    EXPECT_EQ(rig.Messages()[1], chosen + rig.Text(res::kStrExportWritten));
    EXPECT_EQ(rig.boxes.calls[1].caption, rig.Text(res::kStrWebPageCaption));
    const std::string page = Slurp(out / "hall.htm");
    // Six characters of tag and two of line end make the 8 compared here.
    EXPECT_EQ(page.substr(0, 8), "<HTML>\r\n");
    EXPECT_NE(page.find("  <param name=url value=\"hall.jpg\">\r\n"), std::string::npos);
    EXPECT_EQ(page.find("horFov"), std::string::npos) << "a full turn needs no range";
    EXPECT_EQ(Slurp(out / "hall.jpg"), "already there");
}

TEST_F(PublishCommands, AnUncheckedPageCopiesTheRestWithoutWritingOne)
{
    // `out` holds no hall.jpg this time, so the picture's entry stays checked and is copied.
    const std::string picture = rig.Picture("hall.jpg");
    ASSERT_TRUE(rig.App().OpenDocumentFile(picture));
    chosen = (out / "hall.htm").string();
    // The page is the first entry of the list, as the previous test shows, so item 0 is the one to
    // uncheck.
    AcceptCheckList([](QListWidget& list) { list.item(0)->setCheckState(Qt::Unchecked); });
    ASSERT_TRUE(Run(res::kCmdExportWebPage));
    EXPECT_FALSE(std::filesystem::exists(out / "hall.htm"));
    EXPECT_EQ(Slurp(out / "hall.jpg"), Slurp(picture));
}

TEST_F(PublishCommands, APageThatCannotBeCreatedEndsWithoutCopiesOrMessage)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("hall.jpg")));
    // The parent folder does not exist, so the page cannot be opened for writing. The export must
    // not create the folder to help itself.
    chosen = (out / "missing-folder" / "hall.htm").string();
    AcceptCheckList();
    ASSERT_TRUE(Run(res::kCmdExportWebPage));
    // The archive message comes before the page is written and is therefore still there. Neither a
    // success nor a failure message follows.
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{rig.Text(res::kStrAppletMissing)});
    EXPECT_FALSE(std::filesystem::exists(out / "missing-folder"));
}

TEST_F(PublishCommands, PackageTakesTheEditedStoryWithGraveAccentsAndIsAProgram)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("hall_vtc_180.jpg", 720, 180)));
    chosen = (out / "hall-viewer").string();
    WhenDialogShows(&watches, [](QDialog& dialog) {
        auto* edit = dialog.findChild<QPlainTextEdit*>(QStringLiteral("text_idc_1078"));
        ASSERT_NE(edit, nullptr);
        edit->setPlainText(QStringLiteral("It's here"));
        Press(dialog, "ok_idc_1");
    });
    ASSERT_TRUE(Run(res::kCmdExportPackage));
    // The accent is replaced in the open scene as well as in the file: the same text is expected
    // from the reader below.
    EXPECT_EQ(rig.Tour().CurrentScene()->storyText, "It`s here");
    // The package is a program without a file extension, so the chooser is given an empty suffix
    // where the web page passes "htm".
    EXPECT_EQ(suffixes, std::vector<std::string>{""});
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{chosen + rig.Text(res::kStrExportWritten)});

    // Read back through the package reader, so the test covers the written bytes and not just the
    // state in memory. On failure `reason` is printed.
    PackageWorld world;
    std::string reason;
    ASSERT_TRUE(ReadPackageWorld(chosen, &world, &reason)) << reason;
    EXPECT_EQ(world.picture, "hall_vtc_180.jpg");
    EXPECT_EQ(world.storyText, "It`s here");
    EXPECT_EQ(world.panRange, 180);
    struct stat info {};
    ASSERT_EQ(::stat(chosen.c_str(), &info), 0);
    // The owner's execute bit: without it the system would not start the package.
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
    // The stub comes first, unchanged.
    const std::string stub = Slurp(std::string(VORLINDE_RES_DIR) + "/_micro.ext");
    // Compares as many bytes as the stub file has, so whatever follows the stub in the package
    // does not matter here.
    EXPECT_EQ(Slurp(chosen).substr(0, stub.size()), stub);
}

TEST_F(PublishCommands, AMissingStubGivesTheFailureMessage)
{
    // Overrides the path from SetUp() with a folder that has no stub beside the program. This must
    // come before Run(), and TearDown() resets it.
    platform::SetExecutablePath((rig.folder / "nowhere" / "vorlinde").string());
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("hall.jpg")));
    chosen = (out / "pkg").string();
    WhenDialogShows(&watches, [](QDialog& dialog) { Press(dialog, "ok_idc_1"); });
    ASSERT_TRUE(Run(res::kCmdExportPackage));
    // Here the text comes first and the path after it, the other way round from the success
    // message.
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{rig.Text(res::kStrPackageFailed) + chosen});
    EXPECT_EQ(rig.boxes.calls[0].caption, rig.Text(res::kStrPackageCaption));
}

// The sample tour's first cylinder as a package, run as the program it is.
TEST_F(PublishCommands, APackageShowsTheSameFirstFrameAsTheHeadlessRenderer)
{
    const std::filesystem::path samples = std::filesystem::path(VORLINDE_RES_DIR) / ".." / "samples";
    if (!std::filesystem::exists(samples / "tour.vtw"))
        GTEST_SKIP() << "the sample tour is not built";
    ASSERT_TRUE(rig.App().OpenDocumentFile((samples / "tour.vtw").string()));
    // The scene's key is handed to the renderer below as its input picture, so both programs draw
    // the same scene.
    const std::string picture = rig.Tour().CurrentScene()->Key();
    chosen = (out / "tour-viewer").string();
    // The answer to the question whether to export just one scene; with No the command would end
    // before writing a package.
    rig.boxes.Answer(platform::kIdYes);
    WhenDialogShows(&watches, [](QDialog& dialog) { Press(dialog, "ok_idc_1"); });
    ASSERT_TRUE(Run(res::kCmdExportPackage));
    ASSERT_TRUE(std::filesystem::exists(chosen));

    // Starts a program, waits up to 60 seconds and expects exit code 0. Standard error goes into
    // the failure text. With `display` false the platform and display variables are removed from
    // the environment, so the program has to manage without them.
    auto run = [](const std::string& program, const QStringList& arguments, bool display = true) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!display) {
            // As on a server: a snapshot needs no display to connect to.
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                environment.remove(QString::fromLatin1(name));
        }
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(program), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program;
        EXPECT_EQ(process.exitCode(), 0) << program << ": " << process.readAllStandardError().toStdString();
    };
    const QString bin = QStringLiteral(VORLINDE_RES_DIR);
    const QString own = QString::fromStdString((out / "own.png").string());
    const QString named = QString::fromStdString((out / "named.png").string());
    const QString reference = QString::fromStdString((out / "reference.png").string());
    // The package run as a program, drawing itself. The next call gives the same package as an
    // argument to the separate viewer, and the third has the renderer draw the plain picture.
    run(chosen, {QStringLiteral("--snapshot"), own}, false);
    run((bin + "/vorlinde-micro").toStdString(), {QStringLiteral("--snapshot"), named, QString::fromStdString(chosen)});
    run((bin + "/vorlinde-render").toStdString(),
        {QString::fromStdString(picture), QStringLiteral("--size"), QStringLiteral("640x480"), QStringLiteral("-o"),
         reference});
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    // Also makes sure that the reference was loaded: two images that failed to load would compare
    // equal. The snapshots were given no size, so 640x480 has to be their default.
    ASSERT_EQ(expected.size(), QSize(640, 480));
    // All images are brought to one pixel format first, so differences in how the PNG files were
    // stored do not count.
    EXPECT_EQ(QImage(own).convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(QImage(named).convertToFormat(QImage::Format_RGB32), expected);
}

TEST_F(PublishCommands, ADamagedPackageEndsWithOneMessageAndStatusOne)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("hall.jpg")));
    chosen = (out / "pkg").string();
    WhenDialogShows(&watches, [](QDialog& dialog) { Press(dialog, "ok_idc_1"); });
    ASSERT_TRUE(Run(res::kCmdExportPackage));
    std::string bytes = Slurp(chosen);
    // Comes before the trailer pointer is formed, which counts back from the end of the data.
    ASSERT_GT(bytes.size(), 100u);
    // Damage what the viewer checks before it runs anything of the package: a
    // stub check byte, the first entry's length and the trailer. A flipped byte
    // in the stub's own code may stop the program before it can check anything,
    // depending on where the build put its code.
    const auto* trailer = reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - kPackageTrailerSize);
    // The trailer begins with two little-endian 32-bit offsets from the start of the file: first
    // the stub's check bytes, then the entries. The two ASSERTs confirm the order checks, entries,
    // trailer, so the positions computed from them lie inside the data.
    const std::size_t checks = std::size_t(LoadLe32Signed(trailer));
    const std::size_t entries = std::size_t(LoadLe32Signed(trailer + 4));
    ASSERT_LT(checks, entries);
    ASSERT_LT(entries, bytes.size() - kPackageTrailerSize);
    // One place in each area. With checks at 1000 and entries at 1200, the first position is 1000
    // + 200 / 2 = 1100 and the second 1208; the third lies four bytes before the end, in the
    // trailer.
    const std::size_t positions[] = {checks + (entries - checks) / 2, entries + 8, bytes.size() - 4};
    for (std::size_t at : positions) {
        // A new copy for each position, so each run meets exactly one damaged byte. Flipping a
        // single bit with XOR changes the byte whatever its value was.
        std::string damaged = bytes;
        damaged[at] = char(damaged[at] ^ 0x40);
        const std::string path = (out / ("bad" + std::to_string(at))).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is started. A stream does not create executable files, hence the mode set
        // next.
        std::ofstream(path, std::ios::binary) << damaged;
        ::chmod(path.c_str(), 0755);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(path), {QStringLiteral("--snapshot"), QString::fromStdString(path + ".png")});
        ASSERT_TRUE(process.waitForFinished(60000));
        // Tells a program that ended by itself from one that crashed; the exit code says something
        // only in the first case.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << at;
        EXPECT_EQ(process.exitCode(), 1) << at;
        // One line of ours (Qt may add notes of its own about the session).
        const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError()).split('\n');
        // Keeps the lines that begin with the viewer's own prefix. One is expected, and it has to
        // name the damaged file.
        const QStringList ours = lines.filter(QRegularExpression(QStringLiteral("^vorlinde-micro: ")));
        ASSERT_EQ(ours.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(ours[0].contains(QString::fromStdString(path))) << ours[0].toStdString();
    }
}

TEST_F(PublishCommands, ASnapshotOverItsOwnPackageIsRefusedAndThePackageStays)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("hall.jpg")));
    chosen = (out / "pkg").string();
    WhenDialogShows(&watches, [](QDialog& dialog) { Press(dialog, "ok_idc_1"); });
    ASSERT_TRUE(Run(res::kCmdExportPackage));
    const std::string bytes = Slurp(chosen);
    // A second name for the same file. Comparing the two paths as text would not notice that the
    // snapshot would overwrite the package.
    std::filesystem::create_symlink(chosen, out / "link.png");
    for (const std::string& snapshot : {chosen, (out / "link.png").string()}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // The package is both the running program and the target of its snapshot, once by its own
        // name and once through the link.
        process.start(QString::fromStdString(chosen), {QStringLiteral("--snapshot"), QString::fromStdString(snapshot)});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1) << snapshot;
        // The contents are compared as well as the exit code, because a refusal that came after
        // the file had been opened for writing would already have destroyed it.
        EXPECT_EQ(Slurp(chosen), bytes) << snapshot;
    }
}

} // namespace
} // namespace vorlinde::test
