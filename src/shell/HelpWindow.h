#pragma once

#include <QTextBrowser>
#include <QWidget>

namespace vorlinde::shell {

class CResourceLibrary;

// Shows the manual's pages, which the resource library carries; links
// between them are followed inside the browser, other addresses go to the
// desktop.
class CHelpBrowser : public QTextBrowser {
    Q_OBJECT

public:
    // The pages come from resources, which outlives the browser.
    explicit CHelpBrowser(const CResourceLibrary& resources, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    const CResourceLibrary& resources;
};

// The help window: a top-level window owned by the main window, so it
// closes with it.
class CHelpWindow : public QWidget {
    Q_OBJECT

public:
    CHelpWindow(const CResourceLibrary& resources, QWidget* owner);

    // Shows the manual's first page and brings the window forward.
    void ShowTopic();
    CHelpBrowser* Browser() const { return browser; }
    // Where the window opens: centred on the owner, size and place kept
    // within the available area (room left for the window manager's frame).
    static QRect Placement(const QRect& owner, const QRect& available, QSize size);

private:
    CHelpBrowser* browser;
};

} // namespace vorlinde::shell
