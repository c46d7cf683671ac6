/*
 * Initialises, reads and writes the desktop preferences by walking one table of key, default and
 * member pointer, so a new table row needs no change here.
 */
#include "shell/AppSettings.h"

namespace vorlinde::shell {

DesktopPreferences::DesktopPreferences()
{
    for (const DesktopSetting& setting : kDesktopSettings)
        this->*setting.field = setting.stored.defaultValue;
}

void ReadDesktopPreferences(const platform::ISettings& store, DesktopPreferences& prefs)
{
    for (const DesktopSetting& setting : kDesktopSettings)
        prefs.*setting.field = platform::ReadSetting(store, setting.stored) != 0 ? 1 : 0;
}

void WriteDesktopPreferences(platform::ISettings& store, const DesktopPreferences& prefs)
{
    // Fields go out unchanged; only reading folds them to 0 or 1.
    for (const DesktopSetting& setting : kDesktopSettings)
        platform::WriteSetting(store, setting.stored, prefs.*setting.field);
}

} // namespace vorlinde::shell
