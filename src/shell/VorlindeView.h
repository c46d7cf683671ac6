#pragma once

#include <memory>
#include <optional>

#include <QCursor>
#include <QWidget>

class QPainter;
class QPrinter;

namespace vorlinde {
class CViewControlBar;
}

namespace vorlinde::shell {

class CControlBarHost;
class CControlBarWidgets;
class CHotspotKeys;
class CPrintDialog;
class CResourceLibrary;
class CVorlindeApp;
class CVorlindeDoc;
class CdlgVorlindePrint;
struct CPrintInfo;

// The window the panorama is shown in: the upper pane of the main frame's
// splitter and the document's first view. It paints the document's current
// frame, hosts the view control bar along its bottom edge, passes mouse and
// key input to the document and picks the cursor. It owns no timer: the
// application's idle loop steps the document, and the step repaints this view.
class CVorlindeView : public QWidget {
    Q_OBJECT

public:
    // The application (its printer and print choices) and the library outlive the view.
    CVorlindeView(CVorlindeApp& app, CVorlindeDoc& doc, const CResourceLibrary& resources, QWidget* parent = nullptr);
    ~CVorlindeView() override;

    CVorlindeDoc& Document() const { return doc; }
    // Null when the bar could not be made; the view works without it.
    CViewControlBar* ControlBar() const;
    CControlBarWidgets* BarWidgets() const;
    // The keyboard's focus ring among the hotspots in view.
    CHotspotKeys& HotspotKeys() const { return *hotspotKeys; }
    // Tells the document and the control bar the view's present size.
    void SendSize();
    // Whether a paint renders the current frame before presenting it (always,
    // but for measuring the presentation alone).
    void SetRendersOnPaint(bool on) { rendersOnPaint = on; }
    // Frames of a scene painted since the view was made (diagnostics and tests).
    long FramesPainted() const { return framesPainted; }

    // Device pixels per logical pixel, and a logical position in device
    // pixels: the frame is rendered, hit-tested and dragged in device pixels.
    double PixelRatio() const;
    QPoint ToDevice(QPointF logical) const;

    // The cursor for the pointer at client position pos; none without a
    // control bar (the view then keeps the cursor it has).
    std::optional<Qt::CursorShape> CursorShapeAt(QPoint pos) const;

    // The desktop toolkit's mouse key-state flags (left 1, right 2, Shift 4,
    // Control 8, middle 16) for the buttons held and modifiers.
    static int MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // The desktop toolkit's virtual-key code of a key (letters are their
    // capitals, digits their characters); 0 for a key without one.
    static int VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

    // Printing and the clipboard (VorlindeViewPrint.cpp). The commands: print
    // with the dialog or without it (false when nothing was printed), the
    // preview, and copying the view.
    bool OnFilePrint(bool direct);
    void OnFilePrintPreview();
    void OnEditCopy();
    // The steps of a print job or preview.
    bool OnPreparePrinting(CPrintInfo& info);
    void OnBeginPrinting(QPainter&, CPrintInfo&) {}
    void OnPrepareDC(QPainter& painter, CPrintInfo& info);
    void OnPrint(QPainter& painter, CPrintInfo& info);
    void OnEndPrinting(CPrintInfo& info);
    // The print dialog while a job runs; null otherwise.
    CdlgVorlindePrint* PrintDialog() const { return printDialog.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    // Tab and Shift-Tab go round the hotspots in view; with none in view they move the focus on.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControlBar();
    void PaintEmpty(QPainter& painter);
    void ApplyCursorRule(QPoint pos);
    // The pages of a prepared job onto printer; false when it cannot be opened.
    bool PrintPages(CPrintInfo& info, QPrinter& printer);

    CVorlindeApp& app;
    CVorlindeDoc& doc;
    const CResourceLibrary& resources;
    std::unique_ptr<CControlBarHost> controlBar;
    std::unique_ptr<CHotspotKeys> hotspotKeys;
    // The mouse is captured from a button press to the next button release,
    // as the desktop toolkit does: a release of either button ends it, and
    // from then on events outside the window are not this view's.
    bool captured = false;
    bool rendersOnPaint = true;
    long framesPainted = 0;
    std::unique_ptr<CdlgVorlindePrint> printDialog;
    CPrintDialog* savedPrintDialog = nullptr;
};

} // namespace vorlinde::shell
