#pragma once

namespace vorlinde {

// The viewer preferences. The application keeps the master copy (and stores
// it in the settings), the tour manager its own, which it hands to the
// navigation controller.
class CPreferences {
public:
    CPreferences() = default;
    CPreferences(const CPreferences&) = default;
    CPreferences& operator=(const CPreferences&) = default;
    virtual ~CPreferences() = default;

    // Copies every field of other. 1, or 0 (nothing changed) without a record.
    int CopyFrom(const CPreferences* other);

    bool ShowHotspots = true;     // hotspots are drawn; never stored
    int AAState = 1;              // quality index; the controller's smoothing mode
    int CoolPhysics = 1;          // inertia: a released drag coasts
    int AutoSpinFlag = 1;         // a newly opened scene starts spinning
    int DefaultFov = 180;         // degrees a scene starts with, capped by its largest
    double SpinSpeed = 0.4;       // drag speed
    double ZoomSpeed = 0.5;
    double AutoSpinSpeed = 1.0;   // the auto spin turns at 5 x this
};

} // namespace vorlinde
