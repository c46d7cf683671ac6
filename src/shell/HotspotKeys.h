#pragma once

#include <optional>

#include <QRectF>

#include "scene/HotspotFocus.h"

class QKeyEvent;
class QPainter;
class QWidget;

namespace vorlinde::shell {

class CVorlindeDoc;

// The panorama view's keyboard way to its hotspots: Tab and Shift-Tab move a
// focus ring through the hotspots in view, in order of pan; Enter (or
// Return) follows the focused one as a click would; Escape clears the ring.
// The ring is painted over the frame where the last frame shows the
// hotspot, so it follows it as the view moves.
class CHotspotKeys {
public:
    CHotspotKeys(CVorlindeDoc& doc, QWidget& view);

    // Tab (forward) or Shift-Tab. False when no hotspot is in view: the key
    // then moves the keyboard focus on as usual.
    bool Step(bool forward);
    // Enter, Return and Escape (Escape only while a ring shows); true when used.
    bool KeyPress(const QKeyEvent& event);
    // Focuses hotspot `index` of the current scene when it is in view.
    bool Focus(int index);
    // Follows the focused hotspot; false when none is focused in view.
    bool Activate();
    void Clear();

    // The focused hotspot of the current scene while it is in view, else -1.
    int FocusedIndex() const;
    // Where the ring of hotspot `index` of the current scene goes, in the
    // frame's (device) pixels; none when it is not in view.
    std::optional<QRectF> RingRect(int index) const;
    // The ring around the focused hotspot, painted in device pixels.
    void PaintRing(QPainter& painter) const;

private:
    // Repaints and tells assistive technology where the focus went.
    void FocusChanged();

    CVorlindeDoc& doc;
    QWidget& view;
    CHotspotFocus focus;
};

} // namespace vorlinde::shell
