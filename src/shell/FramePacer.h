#pragma once

#include <cstdint>
#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/Clock.h"
#include "shell/X11Visibility.h"

namespace vorlinde::shell {

// Drives the frame loop at the display's pace: at most one tick per refresh
// interval of the window's screen, and none while the window is hidden,
// minimised or fully covered (not exposed); ticking resumes when it shows
// again. A tick may ask for a pause before the next one (DelayNext), which
// takes the place of a sleep on the user-interface thread.
class CFramePacer : public QObject {
    Q_OBJECT

public:
    // One frame; true while further frames are wanted.
    using Tick = std::function<bool()>;
    // Refresh rate assumed when the screen reports none (or a nonsensical one).
    static constexpr double kFallbackRefreshRate = 60.0;

    explicit CFramePacer(Tick tick, QObject* parent = nullptr);
    ~CFramePacer() override;

    // The top-level window whose exposure gates the ticks (null: never ticks).
    void SetWindow(QWidget* window);
    // Frames are wanted: the next tick comes as soon as pace and window allow.
    void Start();
    void Stop();
    bool IsRunning() const { return wanted; }
    // While held (a picture is loading) no tick runs; a wanted one follows the release.
    void Hold(bool on);
    // The next tick comes no sooner than ms milliseconds from now.
    void DelayNext(std::uint32_t ms);

    // Whether the window can be seen at all: shown, not minimised, exposed.
    bool CanDraw() const;
    // Seconds between two ticks on the window's screen.
    double Interval() const;
    // The tick interval for a screen refreshing refreshRate times a second.
    static double IntervalFor(double refreshRate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether ticks are wanted and allowed now; stops the timer while the window cannot be seen.
    bool MayTick();
    void Schedule();
    void Fire();
    void WatchWindowHandle();

    Tick tick;
    QPointer<QWidget> window;
    QPointer<QObject> watchedHandle;
    QTimer timer;
    QElapsedTimer elapsed;
    // Nanoseconds on `elapsed` before which no tick may run.
    qint64 notBefore = 0;
    bool wanted = false;
    bool ticking = false;
    bool held = false;
    CX11Visibility cover{[this](bool) { Schedule(); }};
};

// A clock for the frame step: readings come from the clock it wraps, but a
// sleep only records how long the caller wanted to pause, so that the pause
// delays the next frame instead of blocking the event loop.
class CDeferringClock final : public platform::IClock {
public:
    explicit CDeferringClock(platform::IClock& inner) : inner(inner) {}
    std::uint32_t Milliseconds() override { return inner.Milliseconds(); }
    std::uint32_t TickCount() override { return inner.TickCount(); }
    void Sleep(std::uint32_t ms) override { deferred += ms; }
    std::uint32_t Deferred() const { return deferred; }

private:
    platform::IClock& inner;
    std::uint32_t deferred = 0;
};

} // namespace vorlinde::shell
