#pragma once

#include "platform/Settings.h"

namespace vorlinde::shell {

// Every value the viewer keeps in its settings store, each defined once.
namespace settings {

// The viewer's preferences (CPreferences) have their own table,
// kPreferenceSettings in tour/PreferenceSettings.h; the desktop's own habits
// theirs, kDesktopSettings below.
// Where the file dialogs start; may name a file, which the dialog then selects.
inline constexpr platform::StringSetting kOpenDir{"FileOpenDialog", "OpenDir", "."};
// The maker's upgrade page, opened by the Help menu's upgrade entry; the
// entry is greyed while no page is set.
inline constexpr platform::StringSetting kUpgradeAddress{"Settings", "UpgradeAddress", ""};
// The main frame's bars (tool-bar layout, status bar shown), under the maker's fixed name.
inline constexpr platform::StringSetting kBarState{"QuenmarkBars", "MainFrame", ""};
inline constexpr platform::IntSetting kStatusBarShown{"QuenmarkBars", "StatusBar", 1};
// The main window's size and place, and the story row's height once the user moved the divider
// (0: the height the document asks for).
inline constexpr platform::StringSetting kWindowGeometry{"QuenmarkBars", "Geometry", ""};
inline constexpr platform::IntSetting kStoryPanelHeight{"QuenmarkBars", "StoryPanelHeight", 0};
// The recent-file list: "File1" (newest) to "File4".
inline constexpr const char* kRecentFileGroup = "Recent File List";

} // namespace settings

// Preferences of the viewer as a desktop program, kept beside CPreferences:
// the wheel zooms the view, the about box shows at start.
struct DesktopPreferences {
    // Every field at its setting's default.
    DesktopPreferences();

    int wheelZoom;
    int showAbout;
};

// One desktop preference: its key and default, and its field. Each is a check
// box, stored as 0 or 1; reading takes any other value as 1.
struct DesktopSetting {
    platform::IntSetting stored;
    int DesktopPreferences::*field;
};

inline constexpr DesktopSetting kDesktopSettings[] = {
    {{"Settings", "WheelZoom", 1}, &DesktopPreferences::wheelZoom},
    {{"Settings", "ShowAbout", 1}, &DesktopPreferences::showAbout},
};

void ReadDesktopPreferences(const platform::ISettings& store, DesktopPreferences& prefs);
void WriteDesktopPreferences(platform::ISettings& store, const DesktopPreferences& prefs);

} // namespace vorlinde::shell
