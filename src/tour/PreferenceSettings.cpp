#include "tour/PreferenceSettings.h"

namespace vorlinde {

int PreferenceSetting::ToStored(const CPreferences& prefs) const
{
    if (whole)
        return prefs.*whole;
    const double units = prefs.*scaled * scale;
    // Truncated toward zero; a speed read from a negative stored count (as an
    // unsigned one) lies beyond int and must not overflow the conversion.
    if (!(units > -2147483648.0 && units < 2147483648.0))
        return 0;
    return int(units);
}

void PreferenceSetting::FromStored(CPreferences& prefs, long long units) const
{
    if (whole) {
        prefs.*whole = int(units);
        return;
    }
    // Times the reciprocal, not divided by scale: 3 tenths must stay the
    // 0.30000000000000004 that stored settings have always read as.
    prefs.*scaled = double(units) * (1.0 / scale);
}

void ReadPreferences(const platform::ISettings& store, CPreferences& prefs)
{
    for (const PreferenceSetting& setting : kPreferenceSettings) {
        const int value = platform::ReadSetting(store, setting.stored);
        if (setting.scaled)
            setting.FromStored(prefs, static_cast<unsigned>(value));
        else
            setting.FromStored(prefs, value);
    }
}

void WritePreferences(platform::ISettings& store, const CPreferences& prefs)
{
    for (const PreferenceSetting& setting : kPreferenceSettings)
        platform::WriteSetting(store, setting.stored, setting.ToStored(prefs));
}

} // namespace vorlinde
