/*
 * Serves the manual out of the resource library and places its window on the owner's screen.
 * ShowTopic sets the browser's source, which makes QTextBrowser ask loadResource for the page and
 * then for the images it refers to.
 */
#include "shell/HelpWindow.h"

#include <QDesktopServices>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"

namespace vorlinde::shell {

namespace {

constexpr char kFirstPage[] = "index.html";
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
// Room the window manager's title bar and borders take around a window.
constexpr int kFrameAllowance = 40;

} // namespace

CHelpBrowser::CHelpBrowser(const CResourceLibrary& resources, QWidget* parent)
    : QTextBrowser(parent), resources(resources)
{
    setOpenExternalLinks(true);
    setOpenLinks(true);
}

QVariant CHelpBrowser::loadResource(int type, const QUrl& name)
{
    // Addresses without a scheme and qrc ones are looked up by path alone; a page the library
    // returns empty falls through to Qt's own loading.
    if (name.scheme().isEmpty() || name.scheme() == "qrc" || name.isRelative()) {
        const QByteArray page = resources.HelpPage(name.path());
        // HTML is decoded as UTF-8 here; other types, such as images, stay raw bytes.
        if (!page.isEmpty())
            return type == QTextDocument::HtmlResource ? QVariant(QString::fromUtf8(page)) : QVariant(page);
    }
    return QTextBrowser::loadResource(type, name);
}

CHelpWindow::CHelpWindow(const CResourceLibrary& resources, QWidget* owner)
    : QWidget(owner, Qt::Window), browser(new CHelpBrowser(resources, this))
{
    setWindowTitle(QString::fromStdString(MessageCaption(resources)) + " Help");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    resize(kWindowWidth, kWindowHeight);
}

QRect CHelpWindow::Placement(const QRect& owner, const QRect& available, QSize size)
{
    // An 800 x 480 area leaves 790 x 430 starting 40 down, so a 640 x 480 window shrinks to 640 x
    // 430.
    const QRect room = available.adjusted(0, kFrameAllowance, -kFrameAllowance / 4, -kFrameAllowance / 4);
    size = size.boundedTo(room.size());
    QRect place(QPoint(0, 0), size);
    place.moveCenter(owner.center());
    // Since the size already fits the room, pulling one edge in cannot push the opposite edge out.
    if (place.right() > room.right())
        place.moveRight(room.right());
    if (place.bottom() > room.bottom())
        place.moveBottom(room.bottom());
    if (place.left() < room.left())
        place.moveLeft(room.left());
    if (place.top() < room.top())
        place.moveTop(room.top());
    return place;
}

void CHelpWindow::ShowTopic()
{
    browser->setSource(QUrl(kFirstPage));
    // A window already showing stays where the user put it; a hidden one is placed anew at its
    // current size.
    if (!isVisible()) {
        QWidget* owner = parentWidget();
        const QScreen* screen = owner ? owner->screen() : this->screen();
        if (screen) {
            const QRect ownerRect = owner ? owner->frameGeometry() : screen->availableGeometry();
            setGeometry(Placement(ownerRect, screen->availableGeometry(), size()));
        }
    }
    show();
    raise();
    activateWindow();
}

} // namespace vorlinde::shell
