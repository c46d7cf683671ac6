#pragma once

#include <QObject>

namespace vorlinde::shell {

// Keeps the window alive while a picture loads on the user-interface thread.
// At each progress step the window-system events are handled, so the window
// repaints (where a closed dialog was, and the progress itself); the user's
// input is held back meanwhile, except that Escape, or closing the window,
// asks the load to stop.
class CLoadingInput : public QObject {
    Q_OBJECT

public:
    CLoadingInput() = default;
    ~CLoadingInput() override;

    // A load phase begins and ends: input is held back in between.
    void Begin();
    void End();
    // Handles what the window system has queued, input aside.
    void Pump();

    bool Active() const { return active; }
    // Whether the user asked to stop the load; stays set until Clear.
    bool Cancelled() const { return cancelled; }
    void Clear() { cancelled = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool active = false;
    bool cancelled = false;
    bool pumping = false;
};

} // namespace vorlinde::shell
