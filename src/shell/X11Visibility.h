#pragma once

#include <functional>

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>

namespace vorlinde::shell {

// Tells whether a window is fully covered by others on an X11 desktop. Qt
// reports a covered window as still exposed there, so the window's
// visibility events are asked for and read here. Elsewhere (other
// platforms, a compositing window manager) it never reports a cover.
class CX11Visibility final : public QAbstractNativeEventFilter {
public:
    // changed(covered) runs whenever the watched window's cover changes.
    explicit CX11Visibility(std::function<void(bool covered)> changed);
    ~CX11Visibility() override;
    CX11Visibility(const CX11Visibility&) = delete;
    CX11Visibility& operator=(const CX11Visibility&) = delete;

    // Watches window (null: none); a new window starts uncovered.
    void Watch(QWindow* window);
    bool Covered() const { return covered; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void(bool)> changed;
    QPointer<QWindow> window;
    unsigned long windowId = 0;
    bool covered = false;
    bool installed = false;
};

} // namespace vorlinde::shell
