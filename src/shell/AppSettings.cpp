/*
 * Copies preferences between memory and the settings store, one setting at a time. Reading and
 * writing mirror each other field by field, so a new preference needs a line in both directions.
 * Speeds pass through FromTenths and ToTenths on the way.
 */
#include "shell/AppSettings.h"

#include "tour/Preferences.h"

namespace vorlinde::shell {

// A stored 4 gives 0.4. A negative number wraps before scaling: -1 becomes about 429496729.5.
double FromTenths(int stored) { return static_cast<unsigned>(stored) * 0.1; }

// Anything below a tenth is lost: 0.48 is stored as 4. The product must fit an int, since the
// conversion is undefined otherwise.
int ToTenths(double speed) { return static_cast<int>(speed * 10); }

void ReadPreferences(const platform::ISettings& store, CPreferences& prefs)
{
    using platform::ReadSetting;
    prefs.AAState = ReadSetting(store, settings::kAAState);
    prefs.CoolPhysics = ReadSetting(store, settings::kCoolPhysics);
    prefs.AutoSpinFlag = ReadSetting(store, settings::kAutoSpinFlag);
    prefs.DefaultFov = ReadSetting(store, settings::kDefaultFov);
    prefs.SpinSpeed = FromTenths(ReadSetting(store, settings::kSpinSpeed));
    prefs.ZoomSpeed = FromTenths(ReadSetting(store, settings::kZoomSpeed));
    prefs.AutoSpinSpeed = FromTenths(ReadSetting(store, settings::kAutoSpinSpeed));
}

void ReadDesktopPreferences(const platform::ISettings& store, DesktopPreferences& prefs)
{
    // Any nonzero number counts as on, so a stored 5 reads as 1. Writing stores the fields as they
    // are.
    prefs.wheelZoom = platform::ReadSetting(store, settings::kWheelZoom) != 0 ? 1 : 0;
    prefs.showAbout = platform::ReadSetting(store, settings::kShowAbout) != 0 ? 1 : 0;
}

void WriteDesktopPreferences(platform::ISettings& store, const DesktopPreferences& prefs)
{
    platform::WriteSetting(store, settings::kWheelZoom, prefs.wheelZoom);
    platform::WriteSetting(store, settings::kShowAbout, prefs.showAbout);
}

void WritePreferences(platform::ISettings& store, const CPreferences& prefs)
{
    using platform::WriteSetting;
    WriteSetting(store, settings::kAAState, prefs.AAState);
    WriteSetting(store, settings::kCoolPhysics, prefs.CoolPhysics);
    WriteSetting(store, settings::kAutoSpinFlag, prefs.AutoSpinFlag);
    WriteSetting(store, settings::kDefaultFov, prefs.DefaultFov);
    WriteSetting(store, settings::kSpinSpeed, ToTenths(prefs.SpinSpeed));
    WriteSetting(store, settings::kZoomSpeed, ToTenths(prefs.ZoomSpeed));
    WriteSetting(store, settings::kAutoSpinSpeed, ToTenths(prefs.AutoSpinSpeed));
}

} // namespace vorlinde::shell
