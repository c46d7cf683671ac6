// The stored preferences: the keys, defaults and formats users' settings
// already hold, read and written through the one table.
#include <gtest/gtest.h>

#include <string>

#include "platform/Settings.h"
#include "tour/PreferenceSettings.h"

namespace vorlinde::test {
namespace {

// What settings files hold: the key, its default as text, and its scale. A
// change here breaks the settings users already have.
struct StoredFormat {
    const char* key;
    const char* defaultText;
    int scale;
};

constexpr StoredFormat kFormats[] = {
    {"AAState", "1", 1},        {"CoolPhysics", "1", 1}, {"AutoSpinFlag", "1", 1},
    {"DefaultFov", "180", 1},   {"SpinSpeed", "4", 10},  {"ZoomSpeed", "5", 10},
    {"AutoSpinSpeed", "10", 10},
};

TEST(PreferenceSettings, FreshRecordWritesTheFormatSettingsFilesHold)
{
    ASSERT_EQ(std::size(kFormats), kPreferenceSettings.size());
    platform::CMemorySettings store;
    WritePreferences(store, CPreferences());
    for (size_t i = 0; i < std::size(kFormats); ++i) {
        const StoredFormat& format = kFormats[i];
        const PreferenceSetting& setting = kPreferenceSettings[i];
        EXPECT_EQ(setting.stored.group, "Settings") << format.key;
        EXPECT_EQ(setting.stored.key, format.key);
        EXPECT_EQ(setting.scale, format.scale) << format.key;
        EXPECT_EQ(store.GetString("Settings", format.key, "?"), format.defaultText) << format.key;
        EXPECT_EQ(std::to_string(setting.stored.defaultValue), format.defaultText) << format.key;
    }
}

TEST(PreferenceSettings, EmptyStoreReadsTheDefaultsOfAFreshRecord)
{
    CPreferences prefs;
    for (const PreferenceSetting& setting : kPreferenceSettings) {
        ASSERT_NE(setting.minimum, setting.stored.defaultValue) << setting.stored.key;
        setting.FromStored(prefs, setting.minimum);
    }
    ReadPreferences(platform::CMemorySettings(), prefs);
    const CPreferences fresh;
    for (const PreferenceSetting& setting : kPreferenceSettings) {
        EXPECT_EQ(setting.ToStored(prefs), setting.stored.defaultValue) << setting.stored.key;
        EXPECT_EQ(setting.ToStored(fresh), setting.stored.defaultValue) << setting.stored.key;
    }
    // The doubles exactly as the tenths have always read.
    EXPECT_EQ(prefs.SpinSpeed, 4 * 0.1);
    EXPECT_EQ(prefs.ZoomSpeed, 5 * 0.1);
    EXPECT_EQ(prefs.AutoSpinSpeed, 10 * 0.1);
    EXPECT_EQ(fresh.SpinSpeed, 0.4);
    EXPECT_TRUE(fresh.ShowHotspots) << "never stored";
    EXPECT_EQ(FindPreferenceSetting(&CPreferences::ShowHotspots), nullptr);
}

// Reading takes a value beyond the dialog's bounds as it is, and writes it
// back unchanged; only the dialog brings it into its range.
TEST(PreferenceSettings, ValuesBeyondTheBoundsReadAndWriteUnchanged)
{
    for (const PreferenceSetting& setting : kPreferenceSettings) {
        for (int stored : {setting.minimum - 1, setting.maximum + 1, setting.maximum * 100}) {
            platform::CMemorySettings store;
            platform::WriteSetting(store, setting.stored, stored);
            CPreferences prefs;
            ReadPreferences(store, prefs);
            EXPECT_EQ(setting.ToStored(prefs), stored) << setting.stored.key;
            platform::CMemorySettings written;
            WritePreferences(written, prefs);
            EXPECT_EQ(platform::ReadSetting(written, setting.stored), stored) << setting.stored.key;
        }
    }
}

TEST(PreferenceSettings, NegativeTenthsReadAsUnsignedAndWriteBackWithoutOverflow)
{
    for (const PreferenceSetting& setting : kPreferenceSettings) {
        if (!setting.scaled)
            continue;
        platform::CMemorySettings store;
        platform::WriteSetting(store, setting.stored, -1);
        CPreferences prefs;
        ReadPreferences(store, prefs);
        EXPECT_EQ(prefs.*setting.scaled, 4294967295.0 * 0.1) << setting.stored.key;
        // Beyond int: no count to store, so none is kept.
        EXPECT_EQ(setting.ToStored(prefs), 0) << setting.stored.key;
    }
}

// Tenths read as count x 0.1, bit for bit what settings have always given
// (3 tenths are 0.30000000000000004, not 0.3), and are written as the field
// x 10 truncated toward zero.
TEST(PreferenceSettings, TenthsConvertAsTheyAlwaysHave)
{
    const PreferenceSetting& speed = *FindPreferenceSetting(&CPreferences::SpinSpeed);
    CPreferences prefs;
    for (int stored : {3, 7, 33, 49}) {
        speed.FromStored(prefs, stored);
        EXPECT_EQ(prefs.SpinSpeed, stored * 0.1) << stored;
    }
    speed.FromStored(prefs, 3);
    EXPECT_NE(prefs.SpinSpeed, 0.3);

    struct Case {
        double field;
        int stored;
    };
    for (const Case& c : {Case{0.79, 7}, Case{-0.79, -7}, Case{2.0, 20}, Case{0.3, 3}, Case{1e300, 0}}) {
        prefs.SpinSpeed = c.field;
        EXPECT_EQ(speed.ToStored(prefs), c.stored) << c.field;
    }
}

} // namespace
} // namespace vorlinde::test
