#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace vorlinde::shell {

// The value of "--screenshot=OUT.png" in the arguments as an absolute path
// (against the current folder), or an empty string.
QString ScreenshotArgument(const QStringList& arguments);

// Once the main window has drawn its first frames, saves a picture of it to
// `path` and ends the event loop: 0 when written, 1 (with one line on standard
// error naming the file) when not. `reported` is asked last: true when the run
// had a message for the user, which it has reported, and so ends with 1 too.
// Used for the desktop description's screenshot and to check an installed
// viewer without a display.
void SnapshotMainWindowAndQuit(const QString& path, std::function<bool()> reported = {});

} // namespace vorlinde::shell
