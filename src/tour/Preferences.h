#pragma once

namespace vorlinde {

// The viewer preferences. The application keeps the master copy (and stores
// it in the settings), the tour manager its own, which it hands to the
// navigation controller. Every stored field is described once, with its key,
// default and bounds, in kPreferenceSettings (tour/PreferenceSettings.h).
class CPreferences {
public:
    // Every stored field at its setting's default.
    CPreferences();
    CPreferences(const CPreferences&) = default;
    CPreferences& operator=(const CPreferences&) = default;
    virtual ~CPreferences() = default;

    // Copies every field of other. 1, or 0 (nothing changed) without a record.
    int CopyFrom(const CPreferences* other);

    bool ShowHotspots = true;     // hotspots are drawn; never stored
    int AAState = 0;              // quality index; the controller's smoothing mode
    int CoolPhysics = 0;          // inertia: a released drag coasts
    int AutoSpinFlag = 0;         // a newly opened scene starts spinning
    int DefaultFov = 0;           // degrees a scene starts with, capped by its largest
    double SpinSpeed = 0;         // drag speed
    double ZoomSpeed = 0;
    double AutoSpinSpeed = 0;     // the auto spin turns at 5 x this
};

} // namespace vorlinde
