#pragma once

#include "platform/Settings.h"

namespace vorlinde {
class CPreferences;
}

namespace vorlinde::shell {

// Every value the viewer keeps in its settings store, each defined once.
namespace settings {

inline constexpr platform::IntSetting kAAState{"Settings", "AAState", 1};
inline constexpr platform::IntSetting kCoolPhysics{"Settings", "CoolPhysics", 1};
inline constexpr platform::IntSetting kAutoSpinFlag{"Settings", "AutoSpinFlag", 1};
inline constexpr platform::IntSetting kDefaultFov{"Settings", "DefaultFov", 180};
// The three speeds are stored in tenths.
inline constexpr platform::IntSetting kSpinSpeed{"Settings", "SpinSpeed", 4};
inline constexpr platform::IntSetting kZoomSpeed{"Settings", "ZoomSpeed", 5};
inline constexpr platform::IntSetting kAutoSpinSpeed{"Settings", "AutoSpinSpeed", 10};
// The desktop's own habits, beside the viewer's preferences.
inline constexpr platform::IntSetting kWheelZoom{"Settings", "WheelZoom", 1};
inline constexpr platform::IntSetting kShowAbout{"Settings", "ShowAbout", 1};
// Where the file dialogs start; may name a file, which the dialog then selects.
inline constexpr platform::StringSetting kOpenDir{"FileOpenDialog", "OpenDir", "."};
// The maker's upgrade page, opened by the Help menu's upgrade entry; the
// entry is greyed while no page is set.
inline constexpr platform::StringSetting kUpgradeAddress{"Settings", "UpgradeAddress", ""};
// The main frame's bars (tool-bar layout, status bar shown), under the maker's fixed name.
inline constexpr platform::StringSetting kBarState{"QuenmarkBars", "MainFrame", ""};
inline constexpr platform::IntSetting kStatusBarShown{"QuenmarkBars", "StatusBar", 1};
// The recent-file list: "File1" (newest) to "File4".
inline constexpr const char* kRecentFileGroup = "Recent File List";

} // namespace settings

// Preferences of the viewer as a desktop program, kept beside CPreferences:
// the wheel zooms the view, the about box shows at start.
struct DesktopPreferences {
    int wheelZoom = 1;
    int showAbout = 1;
};

void ReadDesktopPreferences(const platform::ISettings& store, DesktopPreferences& prefs);
void WriteDesktopPreferences(platform::ISettings& store, const DesktopPreferences& prefs);

// A speed as stored (tenths, read as an unsigned number) and back (times 10,
// truncated toward zero).
double FromTenths(int stored);
int ToTenths(double speed);

// Reads the "Settings" values into prefs; ShowHotspots is never stored.
void ReadPreferences(const platform::ISettings& store, CPreferences& prefs);
void WritePreferences(platform::ISettings& store, const CPreferences& prefs);

} // namespace vorlinde::shell
