/*
 * Presents the hotspots painted in the view to assistive technology as children of the view,
 * numbered after its child widgets. ViewFactory gives Qt a CViewAccessible for a view, which makes
 * a CHotspotAccessible for each index on demand and keeps its id. Those hold only the view and an
 * index and look the hotspot up again on each query, so they survive scene changes. Positions,
 * focus and actions go through the view's CHotspotKeys. InstallViewAccessibility has to run before
 * Qt can use the factory, and NotifyHotspotFocus reports focus changes using the same child
 * numbering.
 */
#include "shell/HotspotAccessibility.h"

#include <vector>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include "scene/JumpHotspot.h"
#include "scene/LinkHotspot.h"
#include "scene/SceneNode.h"
#include "shell/HotspotKeys.h"
#include "shell/VorlindeDoc.h"
#include "shell/VorlindeView.h"

namespace vorlinde::shell {

namespace {

CSceneNode* SceneOf(const CVorlindeView* view)
{
    return view ? view->Document().Tour().CurrentScene() : nullptr;
}

int HotspotCountOf(const CVorlindeView* view)
{
    const CSceneNode* scene = SceneOf(view);
    return scene ? scene->HotspotCount() : 0;
}

// Hotspot `index` of the view's current scene, whichever scene that is now:
// the interface outlives scene changes and answers for the scene shown.
class CHotspotAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CHotspotAccessible(CVorlindeView* view, int index) : view(view), index(index) {}

    // Turns false when the current scene has too few hotspots, and true again once a scene with
    // enough of them is shown.
    bool isValid() const override { return Hotspot() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view ? view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override
    {
        const CHotspot* hotspot = Hotspot();
        if (!hotspot)
            return QString();
        switch (type) {
        case QAccessible::Name: return QString::fromStdString(hotspot->name);
        case QAccessible::Description: return QString::fromStdString(hotspot->HintText());
        default: return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const std::optional<QRectF> ring = view ? view->HotspotKeys().RingRect(index) : std::nullopt;
        if (!ring)
            return QRect();
        // The ring is in device pixels; assistive technology works in logical screen ones.
        const double ratio = view->PixelRatio();
        // At a ratio of 2, a ring at (200, 100) sized 40x40 becomes (100, 50) sized 20x20 before
        // it is mapped to the screen.
        const QRectF logical(ring->topLeft() / ratio, ring->size() / ratio);
        return QRect(view->mapToGlobal(logical.topLeft().toPoint()), logical.size().toSize());
    }

    // A jump is a button and a link of the label type is plain text; whatever remains is a link,
    // including a missing hotspot, since dynamic_cast of null gives null.
    QAccessible::Role role() const override
    {
        const CHotspot* hotspot = Hotspot();
        if (dynamic_cast<const CJumpHotspot*>(hotspot))
            return QAccessible::Button;
        const auto* link = dynamic_cast<const CLinkHotspot*>(hotspot);
        return link && link->linkType == CLinkHotspot::kLinkLabel ? QAccessible::StaticText : QAccessible::Link;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        // Without a ring rectangle the hotspot is reported as hidden, and focus is not looked at.
        if (!view || !view->HotspotKeys().RingRect(index)) {
            state.invisible = true;
            state.offscreen = true;
        } else if (view->HotspotKeys().FocusedIndex() == index) {
            state.focused = true;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the result is a bare void pointer, so it must already point at the
        // action base, not at the start of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override
    {
        if (!view)
            return;
        CHotspotKeys& keys = view->HotspotKeys();
        // Activate takes no index, so the hotspot is focused first; when Focus refuses, nothing is
        // activated.
        if (action == pressAction() && keys.Focus(index))
            keys.Activate();
        else if (action == setFocusAction())
            keys.Focus(index);
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList();
    }

private:
    const CHotspot* Hotspot() const
    {
        const CSceneNode* scene = SceneOf(view.data());
        // The index was fixed under some earlier scene, so it is checked against the present
        // count: index 5 finds nothing in a scene of three.
        return scene && index < scene->HotspotCount() ? scene->Hotspot(index) : nullptr;
    }

    QPointer<CVorlindeView> view;
    int index;
};

// The view: its child widgets, then the hotspots.
class CViewAccessible final : public QAccessibleWidget {
public:
    explicit CViewAccessible(CVorlindeView* view) : QAccessibleWidget(view, QAccessible::Client) {}

    ~CViewAccessible() override
    {
        // Ids are kept instead of pointers so that an interface Qt has already removed is noticed
        // and not deleted twice.
        for (QAccessible::Id id : hotspots)
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return WidgetChildren() + HotspotCountOf(View()); }

    // With two child widgets and three hotspots, indices 0 and 1 are the widgets and 2 to 4 are
    // hotspots 0 to 2. childCount, indexOfChild and NotifyHotspotFocus rely on the same order.
    QAccessibleInterface* child(int index) const override
    {
        const int widgets = WidgetChildren();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        return Hotspot(index - widgets);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Interfaces made for a scene with more hotspots stay registered; those past the present
        // count answer -1, as they are no children now.
        for (size_t i = 0; i < hotspots.size(); ++i)
            if (QAccessible::accessibleInterface(hotspots[i]) == child)
                return int(i) < HotspotCountOf(View()) ? WidgetChildren() + int(i) : -1;
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Child widgets win over hotspots at the same point; among overlapping hotspots the lowest
        // index wins.
        if (QAccessibleInterface* widget = QAccessibleWidget::childAt(x, y))
            return widget;
        for (int i = 0; i < HotspotCountOf(View()); ++i) {
            QAccessibleInterface* hotspot = Hotspot(i);
            if (hotspot && hotspot->rect().contains(x, y))
                return hotspot;
        }
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const int focused = View()->HotspotKeys().FocusedIndex();
        return focused >= 0 ? Hotspot(focused) : QAccessibleWidget::focusChild();
    }

    // The interface of hotspot `index`, made the first time it is asked for.
    QAccessibleInterface* Hotspot(int index) const
    {
        if (index < 0 || index >= HotspotCountOf(View()))
            return nullptr;
        // Fills the gap up to `index`, so that a position in the vector is always the hotspot's
        // index: asking for 2 first makes 0, 1 and 2.
        while (int(hotspots.size()) <= index)
            hotspots.push_back(
                QAccessible::registerAccessibleInterface(new CHotspotAccessible(View(), int(hotspots.size()))));
        return QAccessible::accessibleInterface(hotspots[size_t(index)]);
    }

    // Names the base class explicitly, because the override of childCount adds the hotspots and
    // itself calls this.
    int WidgetChildren() const { return QAccessibleWidget::childCount(); }

private:
    // The constructor accepts only a CVorlindeView, which is what makes the static cast valid.
    CVorlindeView* View() const { return static_cast<CVorlindeView*>(widget()); }

    // Registered with Qt, which owns them; deleted with the view's interface.
    mutable std::vector<QAccessible::Id> hotspots;
};

QAccessibleInterface* ViewFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<CVorlindeView*>(object))
        return new CViewAccessible(view);
    // Null tells Qt that this factory does not handle the object.
    return nullptr;
}

} // namespace

void InstallViewAccessibility()
{
    // A local static is initialised once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(ViewFactory);
        return true;
    }();
    (void)installed;
}

void NotifyHotspotFocus(QWidget& view, int index)
{
    if (!QAccessible::isActive() || index < 0)
        return;
    auto* face = dynamic_cast<CViewAccessible*>(QAccessible::queryAccessibleInterface(&view));
    // Asking for the hotspot also creates its interface, so the child exists before the event
    // names it.
    if (!face || !face->Hotspot(index))
        return;
    QAccessibleEvent event(&view, QAccessible::Focus);
    // The event goes out on the view with a child number: hotspot 1 behind two widgets is child 3.
    event.setChild(face->WidgetChildren() + index);
    QAccessible::updateAccessibility(&event);
}

} // namespace vorlinde::shell
