/*
 * Tests the Qt side of the platform layer: message boxes, settings, the shell opener, the screen
 * depth and the object that installs the services. Static mappings such as LayoutFor, KeyFor and
 * TargetUrl are checked as plain functions, mainly against tables; after that the objects run
 * through real Qt, with a modal box, a settings file in a temporary folder and URL handlers. URL
 * handlers, the screen depth and the installed services are process-wide, so the tests that touch
 * them also undo their changes or check that they were undone. UrlRecorder is a Q_OBJECT declared
 * in a .cpp file, which is why the .moc is included at the end.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ScreenDepth.h"
#include "platform/Settings.h"
#include "platform/ShellOpen.h"
#include "shell/QtMessageBox.h"
#include "shell/QtPlatform.h"
#include "shell/QtScreenDepth.h"
#include "shell/QtSettings.h"
#include "shell/QtShellOpener.h"
#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"
#include "resources/ResourceIds.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempFolder.h"

namespace vorlinde::shell {
namespace {

using SB = QMessageBox::StandardButton;

// ---- Message boxes ----

TEST(QtMessageBox, StylesMapToButtonsIconsAndDefaults)
{
    // A style is made of separate fields: the low hex digit picks the buttons, the next one the
    // icon, and 0x100 or 0x200 the default button. For example 52 is 0x34, where 0x04 gives Yes
    // and No and 0x30 gives the warning icon.
    const struct {
        unsigned style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        // The first button, unless 0x100 moves it to the second or 0x200 to the third. A Yes/No
        // box has no third button, so 0x04 | 0x200 falls back to Yes.
        SB defaultButton;
        // Stands for closing the box without an answer: Cancel where there is one, No for Yes/No,
        // Abort for 0x02 and Ok when it is alone.
        SB escapeButton;
    } cases[] = {
        {0x00, SB::Ok, QMessageBox::NoIcon, SB::Ok, SB::Ok},
        {0x01, SB::Ok | SB::Cancel, QMessageBox::NoIcon, SB::Ok, SB::Cancel},
        {0x02, SB::Abort | SB::Retry | SB::Ignore, QMessageBox::NoIcon, SB::Abort, SB::Abort},
        {0x03, SB::Yes | SB::No | SB::Cancel, QMessageBox::NoIcon, SB::Yes, SB::Cancel},
        {0x04, SB::Yes | SB::No, QMessageBox::NoIcon, SB::Yes, SB::No},
        {0x05, SB::Retry | SB::Cancel, QMessageBox::NoIcon, SB::Retry, SB::Cancel},
        {0x10, SB::Ok, QMessageBox::Critical, SB::Ok, SB::Ok},
        {0x20, SB::Ok, QMessageBox::Question, SB::Ok, SB::Ok},
        {0x30, SB::Ok, QMessageBox::Warning, SB::Ok, SB::Ok},
        {0x40, SB::Ok, QMessageBox::Information, SB::Ok, SB::Ok},
        {52, SB::Yes | SB::No, QMessageBox::Warning, SB::Yes, SB::No}, // the link safety question
        {0x04 | 0x100, SB::Yes | SB::No, QMessageBox::NoIcon, SB::No, SB::No},
        {0x03 | 0x200, SB::Yes | SB::No | SB::Cancel, QMessageBox::NoIcon, SB::Cancel, SB::Cancel},
        {0x04 | 0x200, SB::Yes | SB::No, QMessageBox::NoIcon, SB::Yes, SB::No}, // no third button: the first
        {0x0F | 0x70, SB::Ok, QMessageBox::NoIcon, SB::Ok, SB::Ok},            // unknown codes
    };
    for (const auto& c : cases) {
        // A failure prints the style in decimal, so 0x30 shows up as 48.
        SCOPED_TRACE(c.style);
        const MessageBoxLayout layout = CQtMessageBox::LayoutFor(c.style);
        EXPECT_EQ(layout.buttons, c.buttons);
        EXPECT_EQ(layout.icon, c.icon);
        EXPECT_EQ(layout.defaultButton, c.defaultButton);
        EXPECT_EQ(layout.escapeButton, c.escapeButton);
    }
}

TEST(QtMessageBox, ButtonsAnswerWithTheDesktopIds)
{
    // All seven buttons have to be in this layout, because AnswerFor gives the closing answer for
    // a button the layout lacks.
    const MessageBoxLayout all{SB::Ok | SB::Cancel | SB::Abort | SB::Retry | SB::Ignore | SB::Yes | SB::No,
                               QMessageBox::NoIcon, SB::Ok, SB::Cancel};
    // The literals 1 to 7 are the Win32 values IDOK to IDNO.
    const std::pair<SB, int> answers[] = {
        {SB::Ok, 1}, {SB::Cancel, 2}, {SB::Abort, 3}, {SB::Retry, 4}, {SB::Ignore, 5}, {SB::Yes, 6}, {SB::No, 7},
    };
    for (const auto& [button, id] : answers)
        EXPECT_EQ(CQtMessageBox::AnswerFor(button, all), id);
    // A button the box does not have counts as closing it.
    const MessageBoxLayout yesNo = CQtMessageBox::LayoutFor(52);
    // Ok is not in a Yes/No box, so the answer is that of the escape button, No, and not 1.
    EXPECT_EQ(CQtMessageBox::AnswerFor(SB::Ok, yesNo), platform::kIdNo);
    EXPECT_EQ(CQtMessageBox::AnswerFor(SB::NoButton, yesNo), platform::kIdNo);
}

// Runs `act` on the message box once it is showing.
void WhenTheBoxShows(std::function<void(QMessageBox&)> act)
{
    // Show blocks until the box is closed, so the action has to be queued before the call. The
    // zero timer fires once the box's own event loop runs, and by then the box is the active modal
    // widget. The action must close the box, or Show would not return.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

TEST(QtMessageBox, AShownBoxAnswersWithTheButtonPressed)
{
    CQtMessageBox provider;
    WhenTheBoxShows([](QMessageBox& box) {
        EXPECT_EQ(box.text(), QStringLiteral("Open <b>x.exe</b>?"));
        // Plain text keeps markup in a file name from being interpreted: the <b> in this message
        // has to appear as typed.
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Vorlinde"));
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.standardButtons(), SB::Yes | SB::No);
        box.button(SB::Yes)->click();
    });
    EXPECT_EQ(provider.Show("Open <b>x.exe</b>?", "Vorlinde", 52), platform::kIdYes);

    // reject() ends the box with no button clicked, so Show has to answer as for a closed box,
    // which is No for style 52.
    WhenTheBoxShows([](QMessageBox& box) { box.reject(); });
    EXPECT_EQ(provider.Show("Closed without an answer", "Vorlinde", 52), platform::kIdNo);

    WhenTheBoxShows([](QMessageBox& box) { box.button(SB::Ok)->click(); });
    EXPECT_EQ(provider.Show("Unable to locate libVorlindeRes.so", "Vorlinde internal error", platform::kMbOk),
              platform::kIdOk);
}

// ---- Settings ----

TEST(QtSettings, ValuesRoundTripThroughTheFile)
{
    vorlinde::test::TempFolder folder;
    const QString path = QString::fromStdString((folder / "Vorlinde.conf").string());
    {
        // The inner scope destroys this object after Sync, so the values checked below come
        // through a second object opened on the same path.
        CQtSettings settings(path);
        settings.SetInt("Settings", "SpinSpeed", 25);
        settings.SetInt("Settings", "Negative", -7);
        settings.SetString("FileOpenDialog", "OpenDir", "/home/photos/tours \u00e9t\u00e9");
        // Starts with digits but is not a number as a whole: GetInt has to return its default 9
        // below, not 12.
        settings.SetString("Settings", "Text", "12abc");
        EXPECT_TRUE(settings.Sync());
    }
    CQtSettings settings(path);
    EXPECT_EQ(settings.GetInt("Settings", "SpinSpeed", 4), 25);
    EXPECT_EQ(settings.GetInt("Settings", "Negative", 0), -7);
    EXPECT_EQ(settings.GetString("FileOpenDialog", "OpenDir", "."), "/home/photos/tours \u00e9t\u00e9");
    // A value written as an int can also be read as text.
    EXPECT_EQ(settings.GetString("Settings", "SpinSpeed", ""), "25");
    // Never written, or not a whole int: the default.
    EXPECT_EQ(settings.GetInt("Settings", "ZoomSpeed", 5), 5);
    EXPECT_EQ(settings.GetString("Settings", "Missing", "fallback"), "fallback");
    EXPECT_EQ(settings.GetInt("Settings", "Text", 9), 9);
    // Larger than a 32-bit int can hold (2147483647), so the default is expected instead of a
    // wrapped or clipped number.
    settings.SetString("Settings", "Huge", "99999999999");
    EXPECT_EQ(settings.GetInt("Settings", "Huge", 9), 9);
    // The key exists but holds no digits, which counts as no int, not as 0.
    settings.SetString("Settings", "Empty", "");
    EXPECT_EQ(settings.GetInt("Settings", "Empty", 9), 9);
    // Groups are the file's sections.
    EXPECT_EQ(settings.Store().value(QStringLiteral("Settings/SpinSpeed")).toInt(), 25);
}

TEST(QtSettings, NamesCannotReachIntoOtherGroups)
{
    vorlinde::test::TempFolder folder;
    CQtSettings settings(QString::fromStdString((folder / "s.conf").string()));
    // QSettings separates groups with a slash, so a name that holds one must not open a group of
    // its own.
    settings.SetString("Settings", "FileOpenDialog/OpenDir", "x");
    settings.SetString("A/B", "C", "y");
    EXPECT_EQ(settings.GetString("FileOpenDialog", "OpenDir", "none"), "none");
    // With the slashes kept, "A/B" with "C" and "A" with "B/C" would both become the key A/B/C,
    // and this would read "y".
    EXPECT_EQ(settings.GetString("A", "B/C", "none"), "none");
    // Reading changes the name in the same way as writing, so the odd name still finds its own
    // value.
    EXPECT_EQ(settings.GetString("Settings", "FileOpenDialog/OpenDir", "none"), "x");
    // Each slash or backslash in the name becomes an underscore; the one slash left separates the
    // group from the name.
    EXPECT_EQ(CQtSettings::KeyFor("Settings", "a\\b/c"), QStringLiteral("Settings/a_b_c"));
}

TEST(QtSettings, TheUserStoreIsTheMakersAndTheProgramsNative)
{
    // Opens the real store of the user running the test, so this test only looks at its properties
    // and writes nothing.
    CQtSettings settings;
    EXPECT_EQ(settings.Store().organizationName(), QStringLiteral("Quenmark"));
    EXPECT_EQ(settings.Store().applicationName(), QStringLiteral("Vorlinde"));
    EXPECT_EQ(settings.Store().format(), QSettings::NativeFormat);
    EXPECT_EQ(settings.Store().scope(), QSettings::UserScope);
#if !defined(_WIN32) && !defined(__APPLE__)
    // Only the end of the path is compared, because the configuration folder before it depends on
    // the user and the environment.
    EXPECT_TRUE(settings.FileName().endsWith(QStringLiteral("/Quenmark/Vorlinde.conf"))) << settings.FileName().toStdString();
#endif
}

// ---- Shell opener ----

TEST(QtShellOpener, TargetsBecomeOneAddressOrOneFile)
{
    const QString here = QDir::currentPath();
    const struct {
        const char* target;
        QString url; // empty: refused
    } cases[] = {
        {"http://www.example.com/tour/", QStringLiteral("http://www.example.com/tour/")},
        {"https://example.com/a?b=c", QStringLiteral("https://example.com/a?b=c")},
        {"ftp://ftp.example.com/pano.jpg", QStringLiteral("ftp://ftp.example.com/pano.jpg")},
        {"www.example.com", QStringLiteral("http://www.example.com")},
        {"mailto:someone@example.com", QStringLiteral("mailto:someone@example.com")},
        {"someone@example.com", QStringLiteral("mailto:someone@example.com")},
        {"/media/sound.wav", QStringLiteral("file:///media/sound.wav")},
        {"clip.avi", QUrl::fromLocalFile(here + QStringLiteral("/clip.avi")).toString()},
        {"media\\clip.avi", QUrl::fromLocalFile(here + QStringLiteral("/media/clip.avi")).toString()},
        {"C:\\tours\\clip.avi", QUrl::fromLocalFile(here + QStringLiteral("/C:/tours/clip.avi")).toString()},
        // Shell syntax is just part of a file name.
        {"$(rm -rf ~); ls", QUrl::fromLocalFile(here + QStringLiteral("/$(rm -rf ~); ls")).toString()},
        {"-h", QUrl::fromLocalFile(here + QStringLiteral("/-h")).toString()},
        {"", QString()},
        {"   ", QString()},
        {"http://exa mple.com/", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const QUrl url = CQtShellOpener::TargetUrl(c.target);
        if (c.url.isEmpty()) {
            EXPECT_FALSE(url.isValid()) << url.toString().toStdString();
        } else {
            EXPECT_EQ(url.toString(), c.url);
        }
    }
    // The explicit length keeps the NUL inside the string. Without it the text would end after
    // "a", an ordinary file name.
    EXPECT_FALSE(CQtShellOpener::TargetUrl(std::string("a\0b", 3)).isValid());
}

// Takes the URLs the desktop would have opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // setUrlHandler finds this slot by its name at run time, so renaming it means changing the
    // "Open" string as well.
    void Open(const QUrl& url) { urls.append(url); }
};

TEST(QtShellOpener, OpensThroughTheDesktopAndRefusesParameters)
{
    UrlRecorder recorder;
    for (const char* scheme : {"http", "file", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "Open");
    CQtShellOpener opener;
    EXPECT_TRUE(opener.Open("www.example.com", "", "www.example.com"));
    EXPECT_TRUE(opener.Open("/tmp/sound.wav", "", "/tmp"));
    // Any parameters make Open refuse, even with a good target.
    EXPECT_FALSE(opener.Open("/usr/bin/program", "--now", "/usr/bin"));
    EXPECT_FALSE(opener.Open("", "", ""));
    // Unset before the ASSERT below, which can leave the test early, while the recorder is still
    // alive.
    for (const char* scheme : {"http", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // Two, not four: the refused targets must not have reached the handler. The ASSERT also guards
    // the indexing that follows.
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0], QUrl(QStringLiteral("http://www.example.com")));
    EXPECT_EQ(recorder.urls[1], QUrl::fromLocalFile(QStringLiteral("/tmp/sound.wav")));
}

TEST(QtShellOpener, WithoutADesktopOpenerItSaysSo)
{
    vorlinde::test::ScriptedMessageBox boxes;
    std::string error;
    // Declared before the opener, which gets only a raw pointer to it, so the library is destroyed
    // last.
    const std::unique_ptr<CResourceLibrary> library =
        CResourceLibrary::LoadFrom(std::string(VORLINDE_RES_DIR) + "/" + CResourceLibrary::FileName(), &error);
    ASSERT_TRUE(library) << error;
    CQtShellOpener missing(QStringLiteral("vorlinde-no-such-opener"));
    missing.SetResources(library.get());
    // A scheme no handler serves: the desktop cannot open it.
    EXPECT_FALSE(missing.Open("vorlinde-nothing:here", "", ""));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, FormatResource(*library, res::kStrNoOpener, "vorlinde-nothing:here"));
    // Neither the target nor the made-up opener name contains this, so it has to come from the
    // resource text.
    EXPECT_NE(boxes.calls[0].text.find("xdg-open"), std::string::npos);
    // A target that is refused before the desktop is asked says nothing.
    EXPECT_FALSE(missing.Open("", "", ""));
    EXPECT_EQ(boxes.calls.size(), 1u);
}

// ---- Screen depth ----

TEST(QtScreenDepth, TheDisplayDepthUnlessTheEnvironmentChooses)
{
    // The display differs between machines, so the expected values are worked out from it.
    const int display = QtScreenBitsPerPixel();
    ASSERT_GT(display, 0);
    int installed = 0;
    {
        test::ScopedEnvironment none("VORLINDE_SCREEN_DEPTH", nullptr);
        installed = InstallQtScreenDepth();
        // Depths up to 8 are returned unchanged, others are rounded up to 16, 24 or 32: 15 gives
        // 16 and 30 gives 32.
        EXPECT_EQ(installed, display <= 16 ? (display <= 8 ? display : 16) : display <= 24 ? 24 : 32);
        // The tour's depth does not go below 16, so a display of 8 bits still gives 16. The "8" in
        // the table below follows the same rule.
        EXPECT_EQ(platform::ScreenDepth(), installed <= 8 ? 16 : installed);
    }
    const struct {
        const char* value;
        int depth;
    } cases[] = {{"16", 16}, {"24", 24}, {"32", 32}, {"8", 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        test::ScopedEnvironment chosen("VORLINDE_SCREEN_DEPTH", c.value);
        InstallQtScreenDepth();
        EXPECT_EQ(platform::ScreenDepth(), c.depth);
    }
    {
        // Not a depth: the display's.
        test::ScopedEnvironment nonsense("VORLINDE_SCREEN_DEPTH", "12");
        EXPECT_EQ(InstallQtScreenDepth(), installed);
    }
    // The depth is process-wide, and the value installed last would otherwise stay for later
    // tests.
    platform::SetScreenBitsPerPixel(0);
}

// ---- Installing it all ----

TEST(QtPlatform, InstallsItsServicesAndPutsBackThePrevious)
{
    vorlinde::test::TempFolder folder;
    // References taken before anything is installed, so their addresses can be compared once the
    // platform object is gone.
    platform::ISettings& before = platform::GetSettings();
    platform::IMessageBoxProvider& messagesBefore = platform::MessageBoxProvider();
    platform::IShellOpener& openerBefore = platform::GetShellOpener();
    {
        // Settings in the temporary folder keep the test away from the user's own store. The
        // platform object takes ownership of them.
        CQtPlatform qt(std::make_unique<CQtSettings>(QString::fromStdString((folder / "v.conf").string())));
        EXPECT_EQ(&platform::GetSettings(), &qt.Settings());
        EXPECT_NE(dynamic_cast<CQtMessageBox*>(&platform::MessageBoxProvider()), nullptr);
        EXPECT_NE(dynamic_cast<CQtShellOpener*>(&platform::GetShellOpener()), nullptr);
        // No Sync follows, so the value reaches the file only if destroying the platform object
        // writes it.
        platform::WriteSetting(platform::GetSettings(), platform::kUsagePingAddress, "http://example.com/hit");
    }
    EXPECT_EQ(&platform::GetSettings(), &before);
    EXPECT_EQ(&platform::MessageBoxProvider(), &messagesBefore);
    EXPECT_EQ(&platform::GetShellOpener(), &openerBefore);
    // Written to its file when it went.
    CQtSettings reopened(QString::fromStdString((folder / "v.conf").string()));
    EXPECT_EQ(platform::ReadSetting(reopened, platform::kUsagePingAddress), "http://example.com/hit");
}

} // namespace
} // namespace vorlinde::shell

#include "QtPlatformTest.moc"
