// Every stored preference through the preferences dialog: its default, its
// bounds on the dialog's controls, and what confirming the dialog makes of a
// stored value beyond them.
#include <QSlider>

#include <gtest/gtest.h>

#include <string_view>

#include "DialogTestSupport.h"
#include "platform/Settings.h"
#include "resources/ResourceIds.h"
#include "shell/PreferencesDialog.h"
#include "tour/PreferenceSettings.h"

namespace vorlinde::test {
namespace {

using shell::CDialog;
using shell::CdlgPreferences;

// The control each preference is shown on, and the stored value that
// confirming the dialog saves for one below its minimum and one above its
// maximum. Sliders clamp; the wide-view check box saves the narrow view; a
// check box shows 2 as its third state and anything else outside 0..2 as
// clear; the list selects nothing for an index it lacks.
struct Shown {
    std::string_view key;
    unsigned control;
    bool slider;
    int savedBelow, savedAbove;
};

constexpr Shown kShown[] = {
    {"AAState", res::kCtlPrefsQuality, false, -1, -1},
    {"CoolPhysics", res::kCtlPrefsInertia, false, 0, 2},
    {"AutoSpinFlag", res::kCtlPrefsAutoSpin, false, 0, 2},
    {"DefaultFov", res::kCtlPrefsWideView, false, 60, 60},
    {"SpinSpeed", res::kCtlPrefsSpinSpeed, true, 1, 20},
    {"ZoomSpeed", res::kCtlPrefsZoomSpeed, true, 1, 20},
    {"AutoSpinSpeed", res::kCtlPrefsAutoSpinSpeed, true, 1, 50},
};

const Shown* ShownFor(const PreferenceSetting& setting)
{
    for (const Shown& shown : kShown) {
        if (shown.key == setting.stored.key)
            return &shown;
    }
    return nullptr;
}

// Reads prefs from store, opens the dialog on them, confirms it and answers
// what the settings then store.
platform::CMemorySettings ThroughTheDialog(const platform::ISettings& store, bool pressDefaults = false)
{
    CPreferences prefs;
    ReadPreferences(store, prefs);
    CdlgPreferences dialog(shell::test::Library());
    dialog.FillFrom(prefs);
    EXPECT_TRUE(dialog.Create());
    shell::test::Show(dialog);
    if (pressDefaults)
        shell::test::Click(dialog, res::kCtlPrefsDefaults);
    shell::test::Click(dialog, res::kCtlOk);
    EXPECT_EQ(dialog.Result(), CDialog::kIdOk);
    dialog.CopyTo(prefs);
    platform::CMemorySettings saved;
    WritePreferences(saved, prefs);
    return saved;
}

TEST(PreferenceSettingsDialog, EverySettingIsShown)
{
    for (const PreferenceSetting& setting : kPreferenceSettings)
        EXPECT_NE(ShownFor(setting), nullptr) << setting.stored.key;
}

TEST(PreferenceSettingsDialog, SliderRangesAreTheSettingsBounds)
{
    CdlgPreferences dialog(shell::test::Library());
    ASSERT_TRUE(dialog.Create());
    for (const PreferenceSetting& setting : kPreferenceSettings) {
        const Shown* shown = ShownFor(setting);
        if (!shown || !shown->slider)
            continue;
        auto* slider = dialog.Control<QSlider>(shown->control);
        ASSERT_NE(slider, nullptr) << setting.stored.key;
        EXPECT_EQ(slider->minimum(), setting.minimum) << setting.stored.key;
        EXPECT_EQ(slider->maximum(), setting.maximum) << setting.stored.key;
    }
}

TEST(PreferenceSettingsDialog, DefaultsReadBackUnchanged)
{
    platform::CMemorySettings changed;
    for (const PreferenceSetting& setting : kPreferenceSettings)
        platform::WriteSetting(changed, setting.stored, setting.minimum);
    for (bool pressDefaults : {false, true}) {
        // An empty store as it is, or any store after the defaults button.
        const platform::CMemorySettings saved =
            ThroughTheDialog(pressDefaults ? changed : platform::CMemorySettings(), pressDefaults);
        for (const PreferenceSetting& setting : kPreferenceSettings)
            EXPECT_EQ(saved.GetInt(setting.stored.group, setting.stored.key, -1000), setting.stored.defaultValue)
                << setting.stored.key << (pressDefaults ? " after the defaults button" : "");
    }
}

TEST(PreferenceSettingsDialog, ValuesBeyondTheBoundsAreBroughtIn)
{
    for (const PreferenceSetting& setting : kPreferenceSettings) {
        const Shown* shown = ShownFor(setting);
        ASSERT_NE(shown, nullptr) << setting.stored.key;
        struct Case {
            int stored, saved;
        };
        for (const Case& c :
             {Case{setting.minimum - 1, shown->savedBelow}, Case{setting.maximum + 1, shown->savedAbove}}) {
            platform::CMemorySettings store;
            platform::WriteSetting(store, setting.stored, c.stored);
            const platform::CMemorySettings saved = ThroughTheDialog(store);
            EXPECT_EQ(platform::ReadSetting(saved, setting.stored), c.saved)
                << setting.stored.key << " stored as " << c.stored;
        }
    }
}

} // namespace
} // namespace vorlinde::test
