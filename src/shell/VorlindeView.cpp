/*
 * Passes Qt's size, mouse, key and wheel events on to the document, and paints the frame that the
 * document's tour renders. Positions and sizes turn from logical into device pixels on the way,
 * while the window's bounds and the cursor rule stay in logical ones. The control bar can be
 * missing, so its users test for it first. A button press starts a capture that lets moves and the
 * release through from outside the window; without it they are dropped there. Each size or screen
 * change goes through SendSize, which keeps the tour, the document and the bar in step.
 */
#include "shell/VorlindeView.h"

#include <cmath>

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include "resources/ResourceIds.h"
#include "scene/ViewControlBar.h"
#include "shell/ControlBarHost.h"
#include "shell/ControlBarWidgets.h"
#include "shell/HotspotAccessibility.h"
#include "shell/HotspotKeys.h"
#include "shell/QtDeviceContext.h"
#include "shell/ResourceLibrary.h"
#include "shell/QtInputCodes.h"
#include "shell/VorlindeDoc.h"
#include "shell/VorlindePrintDialog.h"

namespace vorlinde::shell {

CVorlindeView::CVorlindeView(CVorlindeApp& app, CVorlindeDoc& doc, const CResourceLibrary& resources, QWidget* parent)
    : QWidget(parent), app(app), doc(doc), resources(resources), hotspotKeys(std::make_unique<CHotspotKeys>(doc, *this))
{
    // The document learns of the view last, when the hotspot keys and the control bar, if it could
    // be made, are already in place.
    InstallViewAccessibility();
    // Every frame covers the whole client area: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Focus comes by Tab as well as by click, so the hotspots can be reached without a mouse.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and the cursor would not
    // follow the pointer.
    setMouseTracking(true);
    setMinimumSize(1, 1);
    CreateControlBar();
    doc.SetFirstView(this);
}

CVorlindeView::~CVorlindeView()
{
    // The host makes the tour forget the bar before the bar goes.
    controlBar.reset();
    // Only this view's own entry is withdrawn: another view registered since then stays the first
    // one.
    if (doc.FirstView() == this)
        doc.SetFirstView(nullptr);
}

void CVorlindeView::CreateControlBar()
{
    controlBar = std::make_unique<CControlBarHost>(this, &doc.Tour(), res::kBmpControlBar);
    if (!controlBar->Bar().HasWindows()) {
        // Without its pictures the bar has no buttons; the view goes on without it.
        controlBar.reset();
        return;
    }
    controlBar->ApplyTexts(resources);
}

CViewControlBar* CVorlindeView::ControlBar() const { return controlBar ? &controlBar->Bar() : nullptr; }

CControlBarWidgets* CVorlindeView::BarWidgets() const { return controlBar ? &controlBar->Widgets() : nullptr; }

// ---- Painting ------------------------------------------------------------------

void CVorlindeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An empty view returns before the counter, so framesPainted counts scene frames alone.
    if (!doc.HasScene()) {
        PaintEmpty(painter);
        return;
    }
    ++framesPainted;
    if (rendersOnPaint)
        doc.Tour().RenderFrame();
    // The frame has the view's device pixels: drawn one to one, not scaled.
    const double ratio = PixelRatio();
    // At ratio 1.5 a view 800 wide has a frame 1200 wide; scaled by 1/1.5 it covers 800 logical
    // units, which are 1200 device pixels again.
    if (ratio != 1.0)
        painter.scale(1.0 / ratio, 1.0 / ratio);
    CQtDeviceContext dc(painter);
    dc.SetPixelRatio(ratio);
    doc.DrawScene(dc);
    // The ring comes after the scene, which would otherwise cover it.
    hotspotKeys->PaintRing(painter);
}

void CVorlindeView::PaintEmpty(QPainter& painter)
{
    // Qt clears nothing for this widget, so the whole area must be filled here, also where the
    // picture does not reach.
    painter.fillRect(rect(), Qt::white);
    const QImage picture = resources.Bitmap(res::kBmpEmptyView);
    if (picture.isNull())
        return;
    // Centred on each axis where it fits, else from the left or top edge.
    const int x = picture.width() < width() ? (width() - picture.width()) / 2 : 0;
    // In a view 800 wide, a picture 300 wide starts at x = 250; one 1000 wide starts at 0 and
    // loses its right part. Height works the same way.
    const int y = picture.height() < height() ? (height() - picture.height()) / 2 : 0;
    // The picture's pixels replace the white instead of being blended with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(x, y, picture);
}

void CVorlindeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SendSize();
}

double CVorlindeView::PixelRatio() const { return devicePixelRatioF(); }

// Rounds down, also below zero: a captured drag can leave the window, and at ratio 1.5 a logical x
// of -0.4 becomes -1, where a plain cast would give 0, a column inside the view. A logical 3
// becomes 4.
QPoint CVorlindeView::ToDevice(QPointF logical) const
{
    const double ratio = PixelRatio();
    return QPoint(int(std::floor(logical.x() * ratio)), int(std::floor(logical.y() * ratio)));
}

void CVorlindeView::SendSize()
{
    const double ratio = PixelRatio();
    // The ratio goes ahead of the size, which is computed with it.
    doc.Tour().SetPixelRatio(ratio);
    // Sizes round to the nearest pixel, unlike positions: 801 logical pixels at ratio 1.5 are
    // 1201.5 and become 1202.
    doc.ViewResized(this, int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    if (controlBar)
        controlBar->Bar().Layout();
    doc.RestartFrameTiming();
}

// ---- Input ---------------------------------------------------------------------

int CVorlindeView::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    return MouseFlagsOf(buttons, modifiers);
}

int CVorlindeView::VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    return VirtualKeyOf(qtKey, modifiers);
}

void CVorlindeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = ToDevice(event->position());
    const int flags = MouseFlags(event->buttons(), event->modifiers());
    // button() is the one that changed, buttons() all that are down: a left press with the right
    // button held gives flags 3. The middle button only takes the focus and starts no capture.
    if (event->button() == Qt::LeftButton) {
        doc.ViewLButtonDown(flags, pos.x(), pos.y());
        captured = true;
    } else if (event->button() == Qt::RightButton) {
        doc.ViewRButtonDown(flags, pos.x(), pos.y());
        captured = true;
    }
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void CVorlindeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = ToDevice(event->position());
    // After the capture ended, only events inside the window reach it.
    if (!captured && !rect().contains(event->position().toPoint()))
        return;
    // On a release, buttons() no longer holds the released button: letting go of the left one
    // alone gives no button flag.
    const int flags = MouseFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton) {
        doc.ViewLButtonUp(flags, pos.x(), pos.y());
        captured = false;
    } else if (event->button() == Qt::RightButton) {
        doc.ViewRButtonUp(flags, pos.x(), pos.y());
        captured = false;
    }
    QWidget::mouseReleaseEvent(event);
}

void CVorlindeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint logical = event->position().toPoint();
    if (!captured && !rect().contains(logical))
        return;
    // The cursor rule takes the logical position, the document the device one.
    ApplyCursorRule(logical);
    const QPoint pos = ToDevice(event->position());
    doc.ViewMouseMove(MouseFlags(event->buttons(), event->modifiers()), pos.x(), pos.y());
    QWidget::mouseMoveEvent(event);
}

void CVorlindeView::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a jump before it drops the ring or leaves the full screen.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && doc.ViewEndJump())
        return;
    // The hotspot keys see a press first; only what they leave can move the view.
    if (hotspotKeys->KeyPress(*event))
        return;
    // Arrows pan and tilt, + and - zoom; held keys repeat.
    double pan = 0, tilt = 0, zoom = 0;
    switch (event->key()) {
    case Qt::Key_Left: pan = -1; break;
    case Qt::Key_Right: pan = 1; break;
    case Qt::Key_Up: tilt = 1; break;
    case Qt::Key_Down: tilt = -1; break;
    case Qt::Key_Plus:
    // The equals key counts as plus, so that zooming in needs no Shift on keyboards where both
    // share a key.
    case Qt::Key_Equal: zoom = 1; break;
    case Qt::Key_Minus: zoom = -1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Shift is missing from this list because typing a plus may need it. Other combinations go to
    // the base class, which lets them travel on to the parent.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    doc.ViewNudge(pan, tilt, zoom);
}

bool CVorlindeView::focusNextPrevChild(bool next)
{
    return hotspotKeys->Step(next) || QWidget::focusNextPrevChild(next);
}

void CVorlindeView::keyReleaseEvent(QKeyEvent* event)
{
    // Keys act when released; a held key's repeats do nothing.
    if (event->isAutoRepeat())
        return;
    if (const int key = VirtualKey(event->key(), event->modifiers()))
        doc.ViewKeyUp(key);
    // The base class ignores the event, so the parent gets the release too, even when the document
    // has had it.
    QWidget::keyReleaseEvent(event);
}

void CVorlindeView::wheelEvent(QWheelEvent* event)
{
    // Away from the user zooms in; with the preference off the parent may use it.
    const int delta = event->angleDelta().y();
    // One wheel notch is a delta of 120 and gives 1.0; a touchpad's 30 gives 0.25. Purely sideways
    // scrolling has a delta of 0 and is left to the parent.
    if (delta == 0 || !doc.ViewWheel(delta / double(QWheelEvent::DefaultDeltasPerStep)))
        event->ignore();
}

// ---- Cursor --------------------------------------------------------------------

std::optional<Qt::CursorShape> CVorlindeView::CursorShapeAt(QPoint pos) const
{
    if (!controlBar)
        return std::nullopt;
    if (!doc.HasScene())
        return Qt::ArrowCursor;
    return controlBar->Bar().IsOverButtons(pos.x(), pos.y(), height()) ? Qt::ArrowCursor : Qt::SizeAllCursor;
}

void CVorlindeView::ApplyCursorRule(QPoint pos)
{
    if (const std::optional<Qt::CursorShape> shape = CursorShapeAt(pos)) {
        // Moves come in quick succession, so the cursor is set only when its shape changes.
        if (cursor().shape() != *shape)
            setCursor(*shape);
    }
}

bool CVorlindeView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The bar's buttons take the view's cursor, which follows the rule
        // also while the pointer is over them.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
        break;
    case QEvent::Enter:
        // The pointer may enter without a move, so its position is asked for.
        ApplyCursorRule(mapFromGlobal(QCursor::pos()));
        break;
    case QEvent::ScreenChangeInternal:
        // Another screen may have another pixel ratio: a new surface.
        SendSize();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool CVorlindeView::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) && watched->isWidgetType()) {
        const QWidget* child = static_cast<QWidget*>(watched);
        QPoint pos = mapFromGlobal(QCursor::pos());
        // A child's event counts from the child's own corner: (5, 6) in a button at (40, 300) is
        // (45, 306) in the view.
        if (event->type() == QEvent::MouseMove)
            pos = child->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint());
        ApplyCursorRule(pos);
    }
    // The base class returns false, so the button still receives the event.
    return QWidget::eventFilter(watched, event);
}

} // namespace vorlinde::shell
