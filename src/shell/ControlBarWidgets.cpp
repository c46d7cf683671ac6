/*
 * Implements the window calls of the view control bar with Qt widgets: picture buttons and a
 * message strip, all children of the view. The bar creates, moves and repaints its windows through
 * CControlBarWidgets, and the widgets pass paints and mouse events back to the bar set with
 * SetBar. Painting goes through a CPainterCanvas that lives for one paint and takes button
 * pictures from the image LoadPictures filled. Guarded pointers hold the widgets, so a slot
 * becomes null when its widget is deleted, whoever deletes it. While no bar is set, paints draw
 * nothing.
 */
#include "shell/ControlBarWidgets.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <string>

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "shell/ButtonPictures.h"
#include "shell/QtDeviceContext.h"

namespace vorlinde::shell {

namespace {

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QColor ToQColor(platform::Colour colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

// The right and bottom edges of the incoming rectangle are exclusive: left 2 and right 10 give a
// width of 8, covering pixels 2 to 9.
QRect ToQRect(const platform::Rect& rect)
{
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// The bar's drawing calls on a painter; pictures come from the strip.
class CPainterCanvas final : public IControlBarCanvas {
public:
    CPainterCanvas(QPainter& painter, const QImage& pictures) : painter(painter), pictures(pictures) {}

    void DrawPicture(int row) override
    {
        const int size = CViewControlBar::kButtonSize;
        // The pictures are stacked vertically, one button size each: with a size of 20, row 3 is
        // cut from y 60 to 79.
        painter.drawImage(QPoint(0, 0), pictures, QRect(0, size * row, size, size));
    }
    void FillRect(const platform::Rect& rect, platform::Colour colour) override
    {
        painter.fillRect(ToQRect(rect), ToQColor(colour));
    }
    void FrameRect(const platform::Rect& rect, platform::Colour colour) override
    {
        const QRect box = ToQRect(rect);
        if (box.isEmpty())
            return;
        // Four one-pixel edges inside the box, drawn as fills: no pen geometry.
        const QColor c = ToQColor(colour);
        // QRect's right and bottom name the last pixel inside the box, so a box at left 2 with
        // width 8 has its right edge drawn at 9 and nothing falls outside.
        painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), c);
        painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), c);
        painter.fillRect(QRect(box.left(), box.top(), 1, box.height()), c);
        painter.fillRect(QRect(box.right(), box.top(), 1, box.height()), c);
    }
    void DrawTransparentText(int x, int y, std::string_view text) override
    {
        painter.setPen(Qt::black);
        painter.setBackgroundMode(Qt::TransparentMode);
        // The caller's y is the top of the text, while drawText expects the baseline: with an
        // ascent of 12, y 3 puts the baseline at 15.
        const QFontMetrics metrics(painter.font());
        painter.drawText(QPoint(x, y + metrics.ascent()), FromUtf8(text));
    }

private:
    QPainter& painter;
    const QImage& pictures;
};

} // namespace

CControlBarButton::CControlBarButton(CControlBarWidgets& owner, int id, QWidget* parent)
    : QAbstractButton(parent), owner(owner), id(id)
{
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt reports moves only while a mouse button is held, and the bar would not
    // learn of plain hovering.
    setMouseTracking(true);
    // The view's cursor rule keeps the arrow over the visible buttons.
    setCursor(Qt::ArrowCursor);
    // Tells Qt not to fill the background first, so the drawing has to cover the whole button.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CControlBarButton::paintEvent(QPaintEvent*)
{
    CViewControlBar* bar = owner.Bar();
    if (!bar)
        return;
    // A change of the pressed state is the owner-draw selection action. Qt
    // repaints a held button far more often than the desktop would (with its
    // parent, on every frame of the view), so a held button keeps being
    // painted as selected rather than falling back to its resting picture.
    const bool down = isDown();
    // Pressing gives the select action with the selected state. The first paint after the release
    // gives the select action with state 0, because paintedDown is still true; the next one is an
    // ordinary full draw.
    const int action =
        down || down != paintedDown ? CViewControlBar::kDrawSelect : CViewControlBar::kDrawEntire;
    paintedDown = down;
    QPainter painter(this);
    CPainterCanvas canvas(painter, owner.Pictures());
    bar->DrawButton(id, canvas, action, down ? CViewControlBar::kStateSelected : 0);
}

void CControlBarButton::mouseMoveEvent(QMouseEvent* event)
{
    // The bar may hide or move this button; keep it alive across the call.
    QPointer<CControlBarButton> self(this);
    if (CViewControlBar* bar = owner.Bar()) {
        const QPoint at = event->position().toPoint();
        bar->OnButtonMouseMove(id, at.x(), at.y());
    }
    if (self)
        QAbstractButton::mouseMoveEvent(event);
    event->accept();
}

void CControlBarButton::mousePressEvent(QMouseEvent* event)
{
    // The guarded pointer turns null if the bar's handler deletes this button, and the base class
    // is then skipped, as it would work on a dead object.
    QPointer<CControlBarButton> self(this);
    if (event->button() == Qt::LeftButton) {
        if (CViewControlBar* bar = owner.Bar())
            bar->OnButtonLButtonDown(id);
        if (self)
            QAbstractButton::mousePressEvent(event);
    }
    // Accepted for the other mouse buttons too, although the bar is not told of them; an ignored
    // press would travel on to the view.
    event->accept();
}

void CControlBarButton::mouseReleaseEvent(QMouseEvent* event)
{
    QPointer<CControlBarButton> self(this);
    if (event->button() == Qt::LeftButton) {
        if (CViewControlBar* bar = owner.Bar())
            bar->OnButtonLButtonUp(id);
        if (self)
            QAbstractButton::mouseReleaseEvent(event);
    }
    event->accept();
}

CControlBarStrip::CControlBarStrip(CControlBarWidgets& owner, QWidget* parent) : QWidget(parent), owner(owner)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CControlBarStrip::paintEvent(QPaintEvent*)
{
    CViewControlBar* bar = owner.Bar();
    if (!bar)
        return;
    QPainter painter(this);
    painter.setFont(CQtDeviceContext::GuiFont());
    CPainterCanvas canvas(painter, owner.Pictures());
    bar->PaintStrip(canvas);
}

CControlBarWidgets::CControlBarWidgets(QWidget* view) : view(view) {}

CControlBarWidgets::~CControlBarWidgets()
{
    // Normally the bar has destroyed its windows already.
    for (auto& button : buttons)
        delete button.data();
    // Buttons and strip keep a reference to this object, so none may live on as a child of the
    // view after it. Deleting through an empty pointer does nothing.
    delete strip.data();
}

bool CControlBarWidgets::LoadPictures(unsigned bitmapId)
{
    // A failed load stores the null image, so pictures from an earlier load are gone as well.
    pictures = ProgramBitmap(bitmapId);
    return !pictures.isNull();
}

void CControlBarWidgets::FreePictures()
{
    pictures = QImage();
}

CControlBarButton* CControlBarWidgets::Button(int id) const
{
    if (id < 0 || id >= int(buttons.size()))
        return nullptr;
    return buttons[size_t(id)].data();
}

bool CControlBarWidgets::CreateButton(int id, int x, int y, int width, int height)
{
    // An id whose button still exists is refused, which prevents a second widget in the same slot.
    // After DestroyButton the slot is null and can be filled again.
    if (!view || id < 0 || id >= int(buttons.size()) || buttons[size_t(id)])
        return false;
    auto* button = new CControlBarButton(*this, id, view);
    // Control ids in object names, as dialog templates carry them.
    button->setObjectName(QStringLiteral("controlBarButton_idc_%1").arg(id));
    button->setGeometry(x, y, width, height);
    button->show();
    buttons[size_t(id)] = button;
    return true;
}

void CControlBarWidgets::DestroyButton(int id)
{
    if (CControlBarButton* button = Button(id)) {
        if (QWidget::mouseGrabber() == button)
            button->releaseMouse();
        delete button;
    }
}

void CControlBarWidgets::MoveButton(int id, int x, int y, int width, int height)
{
    if (CControlBarButton* button = Button(id))
        button->setGeometry(x, y, width, height);
}

void CControlBarWidgets::ShowButton(int id, bool show)
{
    CControlBarButton* button = Button(id);
    if (!button)
        return;
    // A hidden button cannot keep the pointer.
    if (!show && QWidget::mouseGrabber() == button)
        button->releaseMouse();
    button->setVisible(show);
}

void CControlBarWidgets::InvalidateButton(int id)
{
    if (CControlBarButton* button = Button(id))
        button->update();
}

void CControlBarWidgets::CaptureMouse(int id)
{
    CControlBarButton* button = Button(id);
    // A hidden button must not take the mouse, since the grab would draw all mouse input to
    // something the user cannot see.
    if (button && !button->isHidden())
        button->grabMouse();
}

void CControlBarWidgets::ReleaseMouse()
{
    // Releases the grab only when one of these buttons holds it; a grab by another widget stays
    // untouched.
    for (const auto& button : buttons) {
        if (button && QWidget::mouseGrabber() == button.data())
            button->releaseMouse();
    }
}

bool CControlBarWidgets::CreateStrip(int x, int y, int width, int height)
{
    if (!view || strip)
        return false;
    strip = new CControlBarStrip(*this, view);
    strip->setObjectName(QStringLiteral("messageStrip_idc_%1").arg(res::kCtlMessageStrip));
    strip->setGeometry(x, y, width, height);
    strip->show();
    return true;
}

void CControlBarWidgets::DestroyStrip()
{
    delete strip.data();
}

void CControlBarWidgets::MoveStrip(int x, int y, int width, int height)
{
    if (strip)
        strip->setGeometry(x, y, width, height);
}

void CControlBarWidgets::InvalidateStrip()
{
    if (strip)
        strip->update();
}

int CControlBarWidgets::ParentClientHeight()
{
    return view ? view->height() : 0;
}

platform::TextExtent CControlBarWidgets::MeasureText(std::string_view text)
{
    // This must be the font the strip paints with, or the measured width would not match the drawn
    // text. The height is that of a full line, whatever the text contains.
    const QFontMetrics metrics(CQtDeviceContext::GuiFont());
    return {metrics.horizontalAdvance(FromUtf8(text)), metrics.height()};
}

void CControlBarWidgets::ShowMessageBox(std::string_view text, std::string_view caption)
{
    platform::ShowMessage(std::string(text), std::string(caption), platform::kMbOk);
}

} // namespace vorlinde::shell
