/*
 * Carries preferences between a CPreferences record, the dialog's int members and the controls,
 * driven by one table that ties each setting to its member, its control and a way of showing it.
 * Filling turns the record into stored units and then into member values; the data exchange moves
 * those to and from the controls, and copying runs both conversions backwards. The desktop's own
 * preferences bypass the table and are copied whole.
 */
#include "shell/PreferencesDialog.h"

#include <QComboBox>
#include <QSlider>

#include "resources/ResourceIds.h"
#include "shell/DataExchange.h"
#include "tour/PreferenceSettings.h"

namespace vorlinde::shell {

namespace {

// How a member shows its preference.
enum class Shown {
    Check,   // a check box of the stored value
    List,    // the list entry of that index
    Slider,  // a slider ranged by the setting's bounds
    // Only the two bounds survive this form: with a minimum of 60 and a maximum of 180, a stored
    // 90 shows as a clear box and is written back as 60.
    Choice,  // a check box: set for the setting's maximum, clear for its minimum
};

struct Binding {
    size_t index;  // in kPreferenceSettings
    unsigned control;
    int CdlgPreferences::*member;
    Shown shown;

    const PreferenceSetting& Setting() const { return kPreferenceSettings[index]; }

    int FromStored(int units) const
    {
        if (shown == Shown::Choice)
            return units == Setting().maximum ? 1 : 0;
        return units;
    }

    int ToStored(int value) const
    {
        if (shown == Shown::Choice)
            return value ? Setting().maximum : Setting().minimum;
        return value;
    }
};

// In the order of the data exchange.
constexpr Binding kBindings[] = {
    {PreferenceSettingIndex(&CPreferences::AutoSpinFlag), res::kCtlPrefsAutoSpin, &CdlgPreferences::autoSpin,
     Shown::Check},
    {PreferenceSettingIndex(&CPreferences::AAState), res::kCtlPrefsQuality, &CdlgPreferences::quality, Shown::List},
    {PreferenceSettingIndex(&CPreferences::CoolPhysics), res::kCtlPrefsInertia, &CdlgPreferences::inertia,
     Shown::Check},
    {PreferenceSettingIndex(&CPreferences::AutoSpinSpeed), res::kCtlPrefsAutoSpinSpeed,
     &CdlgPreferences::autoSpinSpeed, Shown::Slider},
    {PreferenceSettingIndex(&CPreferences::SpinSpeed), res::kCtlPrefsSpinSpeed, &CdlgPreferences::spinSpeed,
     Shown::Slider},
    {PreferenceSettingIndex(&CPreferences::ZoomSpeed), res::kCtlPrefsZoomSpeed, &CdlgPreferences::zoomSpeed,
     Shown::Slider},
    {PreferenceSettingIndex(&CPreferences::DefaultFov), res::kCtlPrefsWideView, &CdlgPreferences::wideView,
     Shown::Choice},
};

// Evaluated while compiling: an index at or past the end of kPreferenceSettings stops the build,
// so Setting() can do without a bounds check.
constexpr bool EveryBindingHasASetting()
{
    for (const Binding& binding : kBindings) {
        if (binding.index >= kPreferenceSettings.size())
            return false;
    }
    return true;
}
static_assert(EveryBindingHasASetting());

} // namespace

CdlgPreferences::CdlgPreferences(const CResourceLibrary& library, QWidget* parent)
    : CDialog(res::kDlgPreferences, library, parent)
{
}

void CdlgPreferences::FillFrom(const CPreferences& prefs)
{
    for (const Binding& binding : kBindings)
        this->*binding.member = binding.FromStored(binding.Setting().ToStored(prefs));
}

void CdlgPreferences::CopyTo(CPreferences& prefs) const
{
    // The binding converts first, turning a choice's 0 or 1 into one of the setting's bounds,
    // which the setting then writes to the record.
    for (const Binding& binding : kBindings)
        binding.Setting().FromStored(prefs, binding.ToStored(this->*binding.member));
}

void CdlgPreferences::FillFrom(const DesktopPreferences& prefs)
{
    desktop = prefs;
}

void CdlgPreferences::CopyTo(DesktopPreferences& prefs) const
{
    prefs = desktop;
}

bool CdlgPreferences::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Position first, range second: a stored speed beyond the range ends up
    // at its end, and that is what OK saves.
    WriteGuarded([&] {
        for (const Binding& binding : kBindings) {
            if (binding.shown != Shown::Slider)
                continue;
            if (auto* slider = Control<QSlider>(binding.control)) {
                slider->setValue(this->*binding.member);
                slider->setRange(binding.Setting().minimum, binding.Setting().maximum);
            }
        }
        // A quality that is no entry's index, such as the -1 the member starts with, leaves the
        // list without a selection.
        if (auto* list = Control<QComboBox>(res::kCtlPrefsQuality))
            list->setCurrentIndex(quality >= 0 && quality < list->count() ? quality : -1);
    });
    OnClicked(res::kCtlPrefsDefaults, [this] { OnDefaults(); });
    return true;
}

void CdlgPreferences::DoDataExchange(CDataExchange& dx)
{
    for (const Binding& binding : kBindings) {
        int& value = this->*binding.member;
        switch (binding.shown) {
        case Shown::Check:
        // A choice can share the check box exchange because its member already holds 0 or 1, not
        // the stored value.
        case Shown::Choice:
            dx.Check(binding.control, value);
            break;
        case Shown::List:
            dx.ListIndex(binding.control, value);
            break;
        case Shown::Slider:
            dx.Slider(binding.control, value);
            break;
        }
    }
    dx.Check(res::kCtlPrefsWheelZoom, desktop.wheelZoom);
    dx.Check(res::kCtlPrefsShowAbout, desktop.showAbout);
}

void CdlgPreferences::OnDefaults()
{
    // Defaults are kept in stored units, so they need FromStored just as a record's values do; a
    // choice's default would otherwise land unconverted in a member meant for 0 or 1.
    for (const Binding& binding : kBindings)
        this->*binding.member = binding.FromStored(binding.Setting().stored.defaultValue);
    desktop = DesktopPreferences();
    // False sends the members to the controls; true would overwrite the new defaults with what the
    // controls still show.
    UpdateData(false);
}

} // namespace vorlinde::shell
