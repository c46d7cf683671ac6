// The viewer program: the Qt application, the platform layer on Qt, and the
// application object that starts the viewer.
#include <QApplication>

#include "shell/CommandLine.h"
#include "shell/QtPlatform.h"
#include "shell/VorlindeApp.h"

int main(int argc, char** argv)
{
    if (vorlinde::shell::HasPrintSwitch(argc, argv))
        vorlinde::shell::QuietQtMessages();
    QApplication qt(argc, argv);
    vorlinde::shell::CQtPlatform platform;

    vorlinde::shell::AppOptions options;
    // For scripted runs (screenshots, xvfb): no modal about box first.
    options.showAbout = !QCoreApplication::arguments().contains("--no-about");
    vorlinde::shell::CVorlindeApp app(options);
    if (!app.InitInstance(QCoreApplication::arguments())) {
        app.ExitInstance();
        // 0 after a print switch printed.
        return app.ExitCode();
    }
    const int code = qt.exec();
    app.ExitInstance();
    return code;
}
