#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>

#include "scene/ControlBarWindows.h"
#include "scene/ViewControlBar.h"

class QPainter;

namespace vorlinde::shell {

class CControlBarWidgets;

// One owner-drawn 20 x 20 button of the control bar. Its mouse events go to
// the bar first and then to the button's own handling; none reaches the view
// below. It takes no keyboard focus, so keys keep going to the view.
class CControlBarButton final : public QAbstractButton {
    Q_OBJECT
public:
    CControlBarButton(CControlBarWidgets& owner, int id, QWidget* parent);
    int Id() const { return id; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CControlBarWidgets& owner;
    int id;
    // The pressed state of the last paint.
    bool paintedDown = false;
};

// The message strip above the buttons. Clicks pass through it to the view.
class CControlBarStrip final : public QWidget {
    Q_OBJECT
public:
    CControlBarStrip(CControlBarWidgets& owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CControlBarWidgets& owner;
};

// The control bar's windows as child widgets of the view. The pictures are
// the program's own bitmap (ButtonPictures.h); text is measured and drawn in
// the default GUI font.
class CControlBarWidgets final : public IControlBarWindows {
public:
    // view must outlive this object.
    explicit CControlBarWidgets(QWidget* view);
    ~CControlBarWidgets() override;
    CControlBarWidgets(const CControlBarWidgets&) = delete;
    CControlBarWidgets& operator=(const CControlBarWidgets&) = delete;

    // Where events and paints go; set once the bar exists (null: nowhere).
    void SetBar(CViewControlBar* bar) { this->bar = bar; }
    CViewControlBar* Bar() const { return bar; }

    bool LoadPictures(unsigned bitmapId) override;
    void FreePictures() override;
    bool CreateButton(int id, int x, int y, int width, int height) override;
    void DestroyButton(int id) override;
    void MoveButton(int id, int x, int y, int width, int height) override;
    void ShowButton(int id, bool show) override;
    void InvalidateButton(int id) override;
    void CaptureMouse(int id) override;
    void ReleaseMouse() override;
    bool CreateStrip(int x, int y, int width, int height) override;
    void DestroyStrip() override;
    void MoveStrip(int x, int y, int width, int height) override;
    void InvalidateStrip() override;
    int ParentClientHeight() override;
    platform::TextExtent MeasureText(std::string_view text) override;
    void ShowMessageBox(std::string_view text, std::string_view caption) override;

    // The widgets, for the view and tests; null when not made.
    CControlBarButton* Button(int id) const;
    CControlBarStrip* Strip() const { return strip; }
    const QImage& Pictures() const { return pictures; }

private:
    QWidget* view;
    CViewControlBar* bar = nullptr;
    QImage pictures;
    std::array<QPointer<CControlBarButton>, CViewControlBar::kButtonCount> buttons{};
    QPointer<CControlBarStrip> strip;
};

} // namespace vorlinde::shell
