/*
 * Copies the preference fields one by one, so a field added to the class must be added here too or
 * its old value stays.
 */
#include "tour/Preferences.h"

namespace vorlinde {

int CPreferences::CopyFrom(const CPreferences* other)
{
    if (!other)
        return 0;
    ShowHotspots = other->ShowHotspots;
    AAState = other->AAState;
    CoolPhysics = other->CoolPhysics;
    AutoSpinFlag = other->AutoSpinFlag;
    DefaultFov = other->DefaultFov;
    SpinSpeed = other->SpinSpeed;
    ZoomSpeed = other->ZoomSpeed;
    AutoSpinSpeed = other->AutoSpinSpeed;
    return 1;
}

} // namespace vorlinde
