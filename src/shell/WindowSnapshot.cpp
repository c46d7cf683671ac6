/*
 * Saves a picture of the main window and ends the event loop with a result code. A timer delays
 * the picture, so the call returns at once and the event loop must run afterwards for anything to
 * be saved.
 */
#include "shell/WindowSnapshot.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace vorlinde::shell {

namespace {

constexpr const char* kPrefix = "--screenshot=";
// A desktop-sized window shows more of the program than the small default.
constexpr int kShotWidth = 1024, kShotHeight = 640;
// Time for the resized window to lay out and draw its frames.
constexpr int kSettleMs = 400;

QWidget* MainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return nullptr;
}

} // namespace

QString ScreenshotArgument(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // The first match wins. The prefix has 13 characters, so "--screenshot=a.png" leaves
        // "a.png" to be made absolute.
        if (argument.startsWith(QLatin1String(kPrefix)))
            return QFileInfo(argument.mid(int(std::char_traits<char>::length(kPrefix)))).absoluteFilePath();
    }
    return {};
}

void SnapshotMainWindowAndQuit(const QString& path, std::function<bool()> reported)
{
    if (QWidget* window = MainWindow())
        window->resize(kShotWidth, kShotHeight);
    QTimer::singleShot(kSettleMs, [path, reported = std::move(reported)] {
        // Looked up again because the window may have closed during the wait; null then counts as
        // not saved.
        QWidget* window = MainWindow();
        const bool saved = window && window->grab().save(path, "PNG");
        if (!saved)
            std::fprintf(stderr, "vorlinde: %s: cannot take or write the screenshot\n", path.toLocal8Bit().constData());
        // After a failed save, reported is not called.
        const bool failed = !saved || (reported && reported());
        QCoreApplication::exit(failed ? 1 : 0);
    });
}

} // namespace vorlinde::shell
