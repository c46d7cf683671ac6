#pragma once

#include <optional>

#include "scene/HotspotsInView.h"

namespace vorlinde {

class CHotspot;
class CNavigator;
class CSceneNode;

// The keyboard's way to the hotspots of the scene on screen: one of them
// holds the focus, Step moves it through those in view from left to right
// (wrapping around, skipping those out of view) and Activate follows it as
// a click would. The focus belongs to one scene; asked about any other it
// has none. A focused hotspot out of view shows no focus and cannot be
// followed until it is back.
class CHotspotFocus {
public:
    // Moves the focus to the next hotspot in view (the previous one when not
    // forward) of scene's last frame; from no focus, or from one out of view,
    // to the first (last). False, with the focus cleared, when none is in view.
    bool Step(const CSceneNode* scene, bool forward);
    // Focuses hotspot `index` of scene when it is in view; false otherwise.
    bool Focus(const CSceneNode* scene, int index);
    // The focused hotspot of scene where its last frame shows it; none when
    // nothing of scene is focused or it is out of view.
    std::optional<HotspotSpot> FocusedSpot(const CSceneNode* scene) const;
    // The focused hotspot's index in scene while it is in view, else -1.
    int FocusedIndex(const CSceneNode* scene) const;
    // Runs the click action of the focused hotspot: a link opens (asking
    // first when the link rule says so), a jump glides and fades. Nothing
    // while a jump is already under way. False when nothing was run.
    bool Activate(CSceneNode* scene, const CNavigator& controller);
    void Clear();

private:
    const CSceneNode* focusScene = nullptr;
    int index = -1;
};

} // namespace vorlinde
