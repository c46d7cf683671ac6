/*
 * Starts a preferences record from the setting table's default counts, so SpinSpeed's 4 tenths
 * become 0.4, and copies whole records.
 */
#include "tour/Preferences.h"

#include "tour/PreferenceSettings.h"

namespace vorlinde {

CPreferences::CPreferences()
{
    for (const PreferenceSetting& setting : kPreferenceSettings)
        setting.FromStored(*this, setting.stored.defaultValue);
}

int CPreferences::CopyFrom(const CPreferences* other)
{
    if (!other)
        return 0;
    *this = *other;
    return 1;
}

} // namespace vorlinde
