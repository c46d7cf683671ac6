#include "shell/FramePacer.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QScreen>
#include <QWindow>

namespace vorlinde::shell {

CFramePacer::CFramePacer(Tick tick, QObject* parent) : QObject(parent), tick(std::move(tick))
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &CFramePacer::Fire);
    elapsed.start();
}

CFramePacer::~CFramePacer()
{
    timer.stop();
    cover.Watch(nullptr);
    if (window)
        window->removeEventFilter(this);
    if (watchedHandle)
        watchedHandle->removeEventFilter(this);
}

void CFramePacer::SetWindow(QWidget* target)
{
    if (window)
        window->removeEventFilter(this);
    window = target;
    if (window)
        window->installEventFilter(this);
    WatchWindowHandle();
    Schedule();
}

void CFramePacer::WatchWindowHandle()
{
    // The exposure events go to the native window, which exists only once
    // the widget was first shown.
    QObject* handle = window ? window->windowHandle() : nullptr;
    if (handle == watchedHandle)
        return;
    if (watchedHandle)
        watchedHandle->removeEventFilter(this);
    watchedHandle = handle;
    if (handle)
        handle->installEventFilter(this);
    cover.Watch(window ? window->windowHandle() : nullptr);
}

void CFramePacer::Start()
{
    wanted = true;
    Schedule();
}

void CFramePacer::Stop()
{
    wanted = false;
    timer.stop();
}

void CFramePacer::Hold(bool on)
{
    held = on;
    if (held)
        timer.stop();
    else
        Schedule();
}

void CFramePacer::DelayNext(std::uint32_t ms)
{
    notBefore = std::max(notBefore, elapsed.nsecsElapsed() + qint64(ms) * 1000000);
    if (timer.isActive())
        Schedule();
}

bool CFramePacer::CanDraw() const
{
    if (!window || !window->isVisible() || (window->windowState() & Qt::WindowMinimized))
        return false;
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed() && !cover.Covered();
}

double CFramePacer::IntervalFor(double refreshRate)
{
    if (!std::isfinite(refreshRate) || refreshRate < 1 || refreshRate > 1000)
        refreshRate = kFallbackRefreshRate;
    return 1.0 / refreshRate;
}

double CFramePacer::Interval() const
{
    const QScreen* screen = window ? window->screen() : nullptr;
    return IntervalFor(screen ? screen->refreshRate() : 0);
}

bool CFramePacer::MayTick()
{
    // A tick in progress schedules its successor when it returns.
    if (!wanted || ticking || held)
        return false;
    if (!CanDraw()) {
        // Parked: the window's next exposure starts the ticks again.
        timer.stop();
        return false;
    }
    return true;
}

void CFramePacer::Schedule()
{
    if (!MayTick())
        return;
    const qint64 wait = notBefore - elapsed.nsecsElapsed();
    // Whole milliseconds, rounded up: never sooner than the pace allows.
    const int ms = wait > 0 ? int((wait + 999999) / 1000000) : 0;
    timer.start(ms);
}

void CFramePacer::Fire()
{
    if (!MayTick())
        return;
    const qint64 now = elapsed.nsecsElapsed();
    if (now < notBefore) {
        Schedule();
        return;
    }
    const qint64 interval = qint64(Interval() * 1e9);
    // Keep the ticks on the display's beat unless one came a whole beat late.
    notBefore = (now - notBefore < interval ? notBefore : now) + interval;
    ticking = true;
    const bool more = tick ? tick() : false;
    ticking = false;
    if (!more)
        wanted = false;
    Schedule();
}

bool CFramePacer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::PlatformSurface:
        WatchWindowHandle();
        // After the event is handled the window's state is what it reports.
        QMetaObject::invokeMethod(this, &CFramePacer::Schedule, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vorlinde::shell
