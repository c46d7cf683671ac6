/*
 * Keeps keyboard focus as a scene pointer plus a hotspot index, and checks that pair against a
 * fresh HotspotsInView list whenever it is used. Step and Focus set the pair, FocusedSpot and
 * FocusedIndex look it up, and Activate runs the hotspot's click action through them. Panning a
 * hotspot out of view hides its focus without clearing the pair.
 */
#include "scene/HotspotFocus.h"

#include "scene/Hotspot.h"
#include "scene/Navigator.h"
#include "scene/SceneNode.h"
#include "scene/SceneOwner.h"

namespace vorlinde {

namespace {

// The glide before a jump and the fade after it.
bool JumpUnderWay(int state)
{
    // Plain kMoving is left out, so Activate still runs during an ordinary timed move.
    return state == CNavigator::kMovingBeforeJump || state == CNavigator::kFadeBegins ||
           state == CNavigator::kFading || state == CNavigator::kSwitching || state == CNavigator::kTransitionDone;
}

// Timed moves take the sprites off the picture and put them back when done.
bool Gliding(int state)
{
    return state == CNavigator::kMoving || JumpUnderWay(state);
}

} // namespace

bool CHotspotFocus::Step(const CSceneNode* scene, bool forward)
{
    const std::vector<HotspotSpot> spots = scene ? HotspotsInView(*scene) : std::vector<HotspotSpot>();
    if (spots.empty()) {
        Clear();
        return false;
    }
    const int count = int(spots.size());
    // Stays -1 when the focus belongs to another scene or its hotspot is out of view.
    int at = -1;
    if (scene == focusScene)
        for (int i = 0; i < count; ++i)
            if (spots[size_t(i)].index == index)
                at = i;
    if (at < 0)
        at = forward ? 0 : count - 1;
    else
        at = (at + (forward ? 1 : count - 1)) % count;
    focusScene = scene;
    index = spots[size_t(at)].index;
    return true;
}

bool CHotspotFocus::Focus(const CSceneNode* scene, int hotspot)
{
    if (!scene)
        return false;
    for (const HotspotSpot& spot : HotspotsInView(*scene)) {
        if (spot.index == hotspot) {
            focusScene = scene;
            index = hotspot;
            return true;
        }
    }
    // Unlike a failed Step, this keeps the previous focus.
    return false;
}

std::optional<HotspotSpot> CHotspotFocus::FocusedSpot(const CSceneNode* scene) const
{
    if (!scene || scene != focusScene || index < 0)
        return std::nullopt;
    for (const HotspotSpot& spot : HotspotsInView(*scene))
        if (spot.index == index)
            return spot;
    return std::nullopt;
}

int CHotspotFocus::FocusedIndex(const CSceneNode* scene) const
{
    const std::optional<HotspotSpot> spot = FocusedSpot(scene);
    return spot ? spot->index : -1;
}

bool CHotspotFocus::Activate(CSceneNode* scene, const CNavigator& controller)
{
    // A null scene gives -1 here, so the dereference below is not reached.
    const int at = FocusedIndex(scene);
    if (at < 0 || JumpUnderWay(controller.GetState()))
        return false;
    CHotspot* hotspot = scene->Hotspot(at);
    hotspot->OnUp();
    // The action takes the sprite off; a click puts it back when the pointer
    // leaves, a glide when it ends.
    const bool shown = hotspot->State() != CHotspot::kStateAtRest ||
                       (hotspot->Owner() && hotspot->Owner()->ShowsHotspots());
    // The state is read again because OnUp may have started a glide.
    if (shown && !Gliding(controller.GetState()))
        hotspot->Draw();
    return true;
}

void CHotspotFocus::Clear()
{
    focusScene = nullptr;
    index = -1;
}

} // namespace vorlinde
