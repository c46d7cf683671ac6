#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace vorlinde {
class CTourManager;
}

namespace vorlinde::micro {

// The package viewer's panorama window: renders the tour's current scene with
// the tour's renderer and relays mouse and keys to its navigation, like the
// viewer's own view. Frames run while the navigation moves, at most one per
// display refresh tick, and stop at rest.
class CMicroView final : public QWidget {
public:
    static constexpr int kFrameIntervalMs = 16;

    explicit CMicroView(CTourManager& tour, QWidget* parent = nullptr);

    // Starts the frame loop (after input, or once the tour is shown).
    void RequestFrames();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void StepFrame();

    CTourManager& tour;
    QTimer frames;
    QElapsedTimer clock;
};

} // namespace vorlinde::micro
