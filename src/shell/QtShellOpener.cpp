/*
 * Turns a target text into one URL and hands it to the desktop. Open refuses parameters first,
 * lets TargetUrl classify the text and passes on only a valid URL; the message box is reached only
 * after openUrl has failed.
 */
#include "shell/QtShellOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "shell/ShellResources.h"

namespace vorlinde::shell {

namespace {

// "scheme:" with a scheme of two or more characters; one letter is a drive.
bool HasScheme(const QString& text)
{
    // The "+" demands at least one more character before the colon, so "C:\tours" does not match
    // and goes on to the file branch.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

} // namespace

QUrl CQtShellOpener::TargetUrl(const std::string& target)
{
    if (target.empty() || target.find('\0') != std::string::npos)
        return {};
    const QString text = QString::fromUtf8(target.data(), qsizetype(target.size()));
    if (text.trimmed().isEmpty())
        return {};
    QUrl url;
    if (HasScheme(text)) {
        url = QUrl(text, QUrl::StrictMode);
    } else if (text.startsWith(QLatin1String("www."))) {
        url = QUrl(QStringLiteral("http://") + text, QUrl::StrictMode);
    } else if (text.contains(QLatin1Char('@')) && !text.contains(QLatin1Char('/')) &&
               !text.contains(QLatin1Char('\\'))) {
        url = QUrl(QStringLiteral("mailto:") + text, QUrl::StrictMode);
    } else {
        QString path = text;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // An absolute path passes through absoluteFilePath without the current directory, and
        // fromLocalFile keeps a "#" or "?" as part of the file name.
        url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
    }
    return url.isValid() ? url : QUrl();
}

bool CQtShellOpener::Open(const std::string& target, const std::string& parameters, const std::string&)
{
    if (!parameters.empty())
        return false;
    const QUrl url = TargetUrl(target);
    if (!url.isValid())
        return false;
    if (QDesktopServices::openUrl(url))
        return true;
    // With the program present no message is shown, and the caller has only the false result to go
    // by.
    if (QStandardPaths::findExecutable(openerProgram).isEmpty()) {
        const std::string text = resources ? FormatResource(*resources, res::kStrNoOpener, target) : std::string();
        const std::string caption = resources ? MessageCaption(*resources) : std::string("Vorlinde");
        platform::ShowMessage(text, caption, platform::kMbOk | platform::kMbIconWarning);
    }
    return false;
}

} // namespace vorlinde::shell
