#include "shell/AppSettings.h"

namespace vorlinde::shell {

void ReadDesktopPreferences(const platform::ISettings& store, DesktopPreferences& prefs)
{
    prefs.wheelZoom = platform::ReadSetting(store, settings::kWheelZoom) != 0 ? 1 : 0;
    prefs.showAbout = platform::ReadSetting(store, settings::kShowAbout) != 0 ? 1 : 0;
}

void WriteDesktopPreferences(platform::ISettings& store, const DesktopPreferences& prefs)
{
    platform::WriteSetting(store, settings::kWheelZoom, prefs.wheelZoom);
    platform::WriteSetting(store, settings::kShowAbout, prefs.showAbout);
}

} // namespace vorlinde::shell
