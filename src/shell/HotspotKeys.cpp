#include "shell/HotspotKeys.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include "scene/SceneNode.h"
#include "shell/HotspotAccessibility.h"
#include "shell/VorlindeDoc.h"

namespace vorlinde::shell {

namespace {

// The ring stands this far outside the sprite, and is never smaller than a
// zoomed-out sprite could make it.
constexpr double kRingMargin = 4;
constexpr double kSmallestHalfSize = 6;
// A dark ring inside a light one shows on any picture.
constexpr double kOuterPen = 3;
constexpr double kInnerPen = 1.5;

} // namespace

CHotspotKeys::CHotspotKeys(CVorlindeDoc& doc, QWidget& view) : doc(doc), view(view) {}

bool CHotspotKeys::Step(bool forward)
{
    const bool moved = focus.Step(doc.Tour().CurrentScene(), forward);
    if (moved)
        FocusChanged();
    return moved;
}

bool CHotspotKeys::KeyPress(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Activate();
    case Qt::Key_Escape:
        // Only a ring that shows is cleared; otherwise Escape goes on (it leaves the full screen).
        if (FocusedIndex() < 0)
            return false;
        Clear();
        return true;
    default:
        return false;
    }
}

bool CHotspotKeys::Focus(int index)
{
    const bool focused = focus.Focus(doc.Tour().CurrentScene(), index);
    if (focused)
        FocusChanged();
    return focused;
}

bool CHotspotKeys::Activate()
{
    CTourManager& tour = doc.Tour();
    if (!focus.Activate(tour.CurrentScene(), *tour.Controller()))
        return false;
    // A jump glides and fades in the frame loop.
    doc.RequestAnimation();
    view.update();
    return true;
}

void CHotspotKeys::Clear()
{
    const bool shown = FocusedIndex() >= 0;
    focus.Clear();
    if (shown)
        view.update();
}

int CHotspotKeys::FocusedIndex() const
{
    return focus.FocusedIndex(doc.Tour().CurrentScene());
}

std::optional<QRectF> CHotspotKeys::RingRect(int index) const
{
    const CSceneNode* scene = doc.Tour().CurrentScene();
    if (!scene || index < 0)
        return std::nullopt;
    for (const HotspotSpot& spot : HotspotsInView(*scene)) {
        if (spot.index != index)
            continue;
        const double half = std::max(spot.halfSize, kSmallestHalfSize) + kRingMargin;
        // Spot coordinates are pixel centres; painting puts those at +0.5.
        return QRectF(spot.x + 0.5 - half, spot.y + 0.5 - half, 2 * half, 2 * half);
    }
    return std::nullopt;
}

void CHotspotKeys::PaintRing(QPainter& painter) const
{
    const std::optional<QRectF> ring = RingRect(FocusedIndex());
    if (!ring)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, kOuterPen));
    painter.drawEllipse(*ring);
    painter.setPen(QPen(Qt::black, kInnerPen));
    painter.drawEllipse(ring->adjusted(kOuterPen / 2, kOuterPen / 2, -kOuterPen / 2, -kOuterPen / 2));
    painter.restore();
}

void CHotspotKeys::FocusChanged()
{
    view.update();
    NotifyHotspotFocus(view, FocusedIndex());
}

} // namespace vorlinde::shell
