#pragma once

namespace vorlinde {

// Pointer events a hotspot reacts to; the codes are the hotspot's own.
enum HotspotEvent : int {
    kHotspotPress = 0,
    kHotspotRelease = 10,
    kHotspotEnter = 20,
    kHotspotLeave = 30,
};

// The part of a hotspot the navigation controller drives: it tracks the
// hotspot under the pointer and passes it the pointer's events.
class IHotspotTarget {
public:
    virtual ~IHotspotTarget() = default;
    // Runs the hotspot's event state machine for one HotspotEvent code; a click
    // (release after press) runs the hotspot's action from inside this call.
    // Answers 1, or 0 when the hotspot is in an undefined state.
    virtual int OnEvent(int code) = 0;
};

} // namespace vorlinde
