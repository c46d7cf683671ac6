#include "shell/HelpWindow.h"

#include <QDesktopServices>
#include <QVBoxLayout>

#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"

namespace vorlinde::shell {

namespace {

constexpr char kFirstPage[] = "index.html";
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

} // namespace

CHelpBrowser::CHelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setOpenExternalLinks(true);
    setOpenLinks(true);
}

QVariant CHelpBrowser::loadResource(int type, const QUrl& name)
{
    if (name.scheme().isEmpty() || name.scheme() == "qrc" || name.isRelative()) {
        if (CResourceLibrary* library = Resources()) {
            const QByteArray page = library->HelpPage(name.path());
            if (!page.isEmpty())
                return type == QTextDocument::HtmlResource ? QVariant(QString::fromUtf8(page)) : QVariant(page);
        }
    }
    return QTextBrowser::loadResource(type, name);
}

CHelpWindow::CHelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), browser(new CHelpBrowser(this))
{
    setWindowTitle(QString::fromStdString(MessageCaption()) + " Help");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    resize(kWindowWidth, kWindowHeight);
}

void CHelpWindow::ShowTopic()
{
    browser->setSource(QUrl(kFirstPage));
    show();
    raise();
    activateWindow();
}

} // namespace vorlinde::shell
