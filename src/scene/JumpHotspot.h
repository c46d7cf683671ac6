#pragma once

#include <string>

#include "scene/Hotspot.h"

namespace vorlinde {

// A hotspot that takes the viewer to a view of another scene (or another view
// of its own): the current view glides to the approach view, then the target
// scene fades in with the destination view. -1 in an angle keeps it.
class CJumpHotspot : public CHotspot {
public:
    static constexpr double kDefaultSpeed = 20;

    CJumpHotspot() = default;
    ~CJumpHotspot() override = default;

    // The click: takes the sprite off and asks the owner to jump. → 1.
    int OnUp() override;

    std::string target = "noname.jpg";   // key of the target scene
    double approachPan = 0;
    double approachTilt = 0;
    double approachFov = 60;
    double destinationPan = 0;
    double destinationTilt = 0;
    double destinationFov = 60;
    double targetPanRange = 360;         // for a target the jump creates; 0 derives it
    double speed = kDefaultSpeed;        // degrees per second
    int tag = 0;                         // carried from the record without effect
};

} // namespace vorlinde
