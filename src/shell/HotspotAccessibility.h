#pragma once

class QWidget;

namespace vorlinde::shell {

// Assistive technology meets the panorama view as a client area whose
// children are its child widgets (the control bar) followed by one child per
// hotspot of the current scene: named by the hotspot's name, described by its
// hint, placed at its focus ring while it is in view, pressed to follow it.

// Installs the interface factory for the view; the first call acts.
void InstallViewAccessibility();

// Tells assistive technology that hotspot `index` of view's current scene
// now has the keyboard focus (-1: none).
void NotifyHotspotFocus(QWidget& view, int index);

} // namespace vorlinde::shell
