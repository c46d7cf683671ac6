/*
 * Qt events become calls on the shared tour, and a timer turns its motion into repaints. Input
 * starts the timer; each tick advances the tour by the measured time and schedules a paint, until
 * the tour reports nothing more to do. Rendering happens in the paint handler, so updates that Qt
 * merges cost one render.
 */
#include "micro/MicroView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "shell/QtDeviceContext.h"
#include "shell/QtInputCodes.h"
#include "tour/TourManager.h"

namespace vorlinde::micro {

CMicroView::CMicroView(CTourManager& tour, QWidget* parent) : QWidget(parent), tour(tour)
{
    // Qt no longer clears the background, so paintEvent must cover the whole widget, hence its
    // black fill without a scene.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::SizeAllCursor);
    frames.setInterval(kFrameIntervalMs);
    connect(&frames, &QTimer::timeout, this, [this] { StepFrame(); });
}

void CMicroView::RequestFrames()
{
    // Restarting a running timer would let input arriving faster than the interval postpone every
    // tick. Starting the clock here keeps the time spent at rest out of the first step.
    if (!frames.isActive()) {
        clock.start();
        frames.start();
    }
}

void CMicroView::StepFrame()
{
    // The measured frame time keeps speeds in degrees per second.
    const double seconds = clock.isValid() ? clock.restart() / 1000.0 : 0.0;
    const int more = tour.Step(seconds);
    update();
    // The update comes before this test, so the last step is painted too.
    if (!more)
        frames.stop();
}

void CMicroView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!tour.HasScene()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    tour.RenderFrame();
    shell::CQtDeviceContext dc(painter);
    tour.Paint(dc);
}

void CMicroView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    tour.SetViewSize(this, width(), height());
    update();
}

void CMicroView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int flags = shell::MouseFlagsOf(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        tour.OnLButtonDown(flags, pos.x(), pos.y());
    else if (event->button() == Qt::RightButton)
        tour.OnRButtonDown(flags, pos.x(), pos.y());
    RequestFrames();
}

void CMicroView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int flags = shell::MouseFlagsOf(event->buttons(), event->modifiers());
    // On release, buttons() no longer contains the released button; only button() names it.
    if (event->button() == Qt::LeftButton)
        tour.OnLButtonUp(flags, pos.x(), pos.y());
    else if (event->button() == Qt::RightButton)
        tour.OnRButtonUp(flags, pos.x(), pos.y());
    RequestFrames();
}

void CMicroView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    tour.OnMouseMove(shell::MouseFlagsOf(event->buttons(), event->modifiers()), pos.x(), pos.y());
    if (event->buttons() != Qt::NoButton)
        RequestFrames();
}

void CMicroView::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can produce repeated release events; only the real one counts.
    if (event->isAutoRepeat())
        return;
    if (const int key = shell::VirtualKeyOf(event->key(), event->modifiers())) {
        tour.OnKeyUp(key);
        RequestFrames();
        update();
    }
}

} // namespace vorlinde::micro
