/*
 * Takes the sprite off the picture, then clears the hint and requests the jump; without an owner
 * only the erase happens.
 */
#include "scene/JumpHotspot.h"

#include "scene/SceneOwner.h"

namespace vorlinde {

int CJumpHotspot::OnUp()
{
    Erase();
    ISceneOwner* tour = Owner();
    if (!tour)
        return 1;
    tour->SetHintText(std::string());
    tour->JumpTo(target, approachPan, approachTilt, approachFov, destinationPan, destinationTilt, destinationFov,
                 targetPanRange, speed);
    return 1;
}

} // namespace vorlinde
