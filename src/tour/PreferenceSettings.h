#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "platform/Settings.h"
#include "tour/Preferences.h"

namespace vorlinde {

// One stored field of CPreferences: its key and default, how the field
// relates to the integer stored, and the range the preferences dialog offers.
// The record's defaults, reading and writing the settings, and the dialog all
// work from these entries, so a preference is spelled out only here.
struct PreferenceSetting {
    platform::IntSetting stored;  // group, key and default in stored units
    int scale;                    // stored units per unit of the field: 10 for tenths, 1 as is
    int minimum, maximum;         // in stored units: what the dialog offers
    // The field: whole for a field stored as is, scaled for one kept in units
    // of 1 / scale; the other is null.
    int CPreferences::*whole;
    double CPreferences::*scaled;

    // The field in stored units; a scaled one is multiplied by scale and
    // truncated toward zero, and becomes 0 when that leaves int's range.
    int ToStored(const CPreferences& prefs) const;
    // Sets the field from a count of stored units (a scaled field gets
    // units x 1 / scale).
    void FromStored(CPreferences& prefs, long long units) const;

    // Whether field is this entry's.
    template <typename Field>
    constexpr bool Holds(Field CPreferences::*field) const
    {
        if constexpr (std::is_same_v<Field, int>)
            return whole == field;
        else if constexpr (std::is_same_v<Field, double>)
            return scaled == field;
        else
            return false;
    }
};

constexpr PreferenceSetting StoredAsIs(const char* key, int defaultValue, int minimum, int maximum,
                                       int CPreferences::*field)
{
    return {{"Settings", key, defaultValue}, 1, minimum, maximum, field, nullptr};
}

constexpr PreferenceSetting StoredInTenths(const char* key, int defaultValue, int minimum, int maximum,
                                           double CPreferences::*field)
{
    return {{"Settings", key, defaultValue}, 10, minimum, maximum, nullptr, field};
}

// Every stored preference. ShowHotspots is never stored. Bounds are those of
// the dialog's controls: a quality list of three entries, check boxes, the
// wide or narrow starting view, and sliders in tenths. Reading keeps a value
// beyond them; the dialog brings it in when confirmed.
inline constexpr std::array kPreferenceSettings{
    StoredAsIs("AAState", 1, 0, 2, &CPreferences::AAState),
    StoredAsIs("CoolPhysics", 1, 0, 1, &CPreferences::CoolPhysics),
    StoredAsIs("AutoSpinFlag", 1, 0, 1, &CPreferences::AutoSpinFlag),
    StoredAsIs("DefaultFov", 180, 60, 180, &CPreferences::DefaultFov),
    StoredInTenths("SpinSpeed", 4, 1, 20, &CPreferences::SpinSpeed),
    StoredInTenths("ZoomSpeed", 5, 1, 20, &CPreferences::ZoomSpeed),
    StoredInTenths("AutoSpinSpeed", 10, 1, 50, &CPreferences::AutoSpinSpeed),
};

// The index of a field's entry, or the table's size for a field that is
// never stored.
template <typename Field>
constexpr size_t PreferenceSettingIndex(Field CPreferences::*field)
{
    for (size_t i = 0; i < kPreferenceSettings.size(); ++i) {
        if (kPreferenceSettings[i].Holds(field))
            return i;
    }
    return kPreferenceSettings.size();
}

// The entry of a field; null for one that is never stored.
template <typename Field>
constexpr const PreferenceSetting* FindPreferenceSetting(Field CPreferences::*field)
{
    const size_t index = PreferenceSettingIndex(field);
    return index < kPreferenceSettings.size() ? &kPreferenceSettings[index] : nullptr;
}

// Reads every entry into prefs, a value that was never written as its
// default. Values are taken as stored, even outside the bounds; scaled ones
// are read as unsigned counts.
void ReadPreferences(const platform::ISettings& store, CPreferences& prefs);
// Writes every entry in stored units.
void WritePreferences(platform::ISettings& store, const CPreferences& prefs);

} // namespace vorlinde
