#pragma once

namespace vorlinde {

class IHotspotTarget;

// How the navigation controller reports to the document.
class INavigatorListener {
public:
    virtual ~INavigatorListener() = default;
    // Reserved: the controller itself never reports hotspot moves or selections.
    virtual void HotspotMoved(IHotspotTarget* hotspot, double pan, double tilt) = 0;
    virtual void HotspotSelected(IHotspotTarget* previous, IHotspotTarget* current) = 0;
    // The view after a step's limit checks.
    virtual void ViewChanged(double pan, double tilt, double fov) = 0;
    // Input arrived or the hotspot under the pointer changed: keep the frame loop running.
    virtual void NeedFrames() = 0;
};

} // namespace vorlinde
