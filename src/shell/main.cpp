// The viewer program: the Qt application, the platform layer on Qt, and the
// application object that starts the viewer.
#include <QApplication>

#include "shell/AppIcon.h"
#include "shell/CommandLine.h"
#include "shell/HeadlessRun.h"
#include "shell/QtPlatform.h"
#include "shell/VorlindeApp.h"
#include "shell/WindowSnapshot.h"

int main(int argc, char** argv)
{
    if (vorlinde::shell::HasPrintSwitch(argc, argv)) {
        vorlinde::shell::DrawOffscreenWithoutDisplay();
        vorlinde::shell::QuietQtMessages();
    }
    QApplication qt(argc, argv);
    QApplication::setWindowIcon(vorlinde::shell::ApplicationIcon());
    // Matches the desktop entry's StartupWMClass and icon name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vorlinde.Vorlinde"));
    vorlinde::shell::CQtPlatform platform;

    // Read before a tour is opened: opening changes the current folder.
    const QString screenshot = vorlinde::shell::ScreenshotArgument(QCoreApplication::arguments());
    vorlinde::shell::AppOptions options;
    // For scripted runs (screenshots, xvfb): no modal about box first. A
    // screenshot waits for no click at all.
    options.showAbout = !QCoreApplication::arguments().contains("--no-about");
    options.unattended = !screenshot.isEmpty();
    vorlinde::shell::CVorlindeApp app(options);
    if (!app.InitInstance(QCoreApplication::arguments())) {
        app.ExitInstance();
        // 0 after a print switch printed.
        return app.ExitCode();
    }
    // Links that the desktop cannot open are reported in the library's words.
    platform.ShellOpener().SetResources(app.Resources());
    if (!screenshot.isEmpty())
        vorlinde::shell::SnapshotMainWindowAndQuit(screenshot, [&app] { return app.ReportUnattendedMessage(); });
    const int code = qt.exec();
    app.ExitInstance();
    platform.ShellOpener().SetResources(nullptr);
    return code;
}
