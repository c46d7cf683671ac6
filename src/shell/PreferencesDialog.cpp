/*
 * Carries preference values between the stored records, plain integer members and the dialog's
 * controls. FillFrom loads the members from a record, DoDataExchange moves them to or from the
 * controls, and CopyTo writes them back, so a caller fills before the dialog opens and copies
 * after it is confirmed. The records hold speeds as doubles, the members as whole tenths.
 */
#include "shell/PreferencesDialog.h"

#include <QComboBox>
#include <QSlider>

#include "resources/ResourceIds.h"
#include "shell/DataExchange.h"
#include "tour/Preferences.h"

namespace vorlinde::shell {

namespace {

// Speeds are edited in tenths.
int Tenths(double speed)
{
    // A speed of 1.25 gives 12.5 and then 12, so CopyTo later writes back about 1.2. The negated
    // test below also catches NaN, for which both comparisons are false, and turns it into 0.
    const double tenths = speed * 10;
    // Truncated toward zero; values beyond int cannot come from a slider anyway.
    if (!(tenths > -2147483648.0 && tenths < 2147483648.0))
        return 0;
    return int(tenths);
}

} // namespace

CdlgPreferences::CdlgPreferences(const CResourceLibrary& library, QWidget* parent)
    : CDialog(res::kDlgPreferences, library, parent)
{
}

void CdlgPreferences::FillFrom(const CPreferences& prefs)
{
    autoSpin = prefs.AutoSpinFlag;
    quality = prefs.AAState;
    inertia = prefs.CoolPhysics;
    spinSpeed = Tenths(prefs.SpinSpeed);
    zoomSpeed = Tenths(prefs.ZoomSpeed);
    autoSpinSpeed = Tenths(prefs.AutoSpinSpeed);
    // The comparison is exact: a stored view of 90 leaves the box clear, and CopyTo then stores
    // 60.
    wideView = prefs.DefaultFov == kWideFov ? 1 : 0;
}

void CdlgPreferences::CopyTo(CPreferences& prefs) const
{
    prefs.AutoSpinFlag = autoSpin;
    prefs.AAState = quality;
    prefs.CoolPhysics = inertia;
    prefs.SpinSpeed = spinSpeed * 0.1;
    prefs.ZoomSpeed = zoomSpeed * 0.1;
    prefs.AutoSpinSpeed = autoSpinSpeed * 0.1;
    prefs.DefaultFov = wideView ? kWideFov : kNarrowFov;
}

// Touches only the two desktop members; loading the whole dialog takes both overloads.
void CdlgPreferences::FillFrom(const DesktopPreferences& prefs)
{
    wheelZoom = prefs.wheelZoom;
    showAbout = prefs.showAbout;
}

void CdlgPreferences::CopyTo(DesktopPreferences& prefs) const
{
    prefs.wheelZoom = wheelZoom;
    prefs.showAbout = showAbout;
}

bool CdlgPreferences::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Position first, range second: a stored speed beyond the range ends up
    // at its end, and that is what OK saves.
    struct SliderSetup {
        unsigned id;
        int position;
        int min, max;
    };
    // A stored spin speed of 3.5 arrives as 35, is held to 20 by the range, and goes back as 2.0.
    const SliderSetup sliders[] = {
        {res::kCtlPrefsSpinSpeed, spinSpeed, kSpinSpeedMin, kSpinSpeedMax},
        {res::kCtlPrefsZoomSpeed, zoomSpeed, kZoomSpeedMin, kZoomSpeedMax},
        {res::kCtlPrefsAutoSpinSpeed, autoSpinSpeed, kAutoSpinSpeedMin, kAutoSpinSpeedMax},
    };
    WriteGuarded([&] {
        for (const SliderSetup& s : sliders) {
            if (auto* slider = Control<QSlider>(s.id)) {
                slider->setValue(s.position);
                slider->setRange(s.min, s.max);
            }
        }
        // An index outside the list, such as the initial -1, shows no choice at all.
        if (auto* list = Control<QComboBox>(res::kCtlPrefsQuality))
            list->setCurrentIndex(quality >= 0 && quality < list->count() ? quality : -1);
    });
    OnClicked(res::kCtlPrefsDefaults, [this] { OnDefaults(); });
    return true;
}

// One list serves both directions, so a member missing here would neither be shown nor read back.
void CdlgPreferences::DoDataExchange(CDataExchange& dx)
{
    dx.Check(res::kCtlPrefsAutoSpin, autoSpin);
    dx.ListIndex(res::kCtlPrefsQuality, quality);
    dx.Check(res::kCtlPrefsInertia, inertia);
    dx.Slider(res::kCtlPrefsAutoSpinSpeed, autoSpinSpeed);
    dx.Slider(res::kCtlPrefsSpinSpeed, spinSpeed);
    dx.Slider(res::kCtlPrefsZoomSpeed, zoomSpeed);
    dx.Check(res::kCtlPrefsWideView, wideView);
    dx.Check(res::kCtlPrefsWheelZoom, wheelZoom);
    dx.Check(res::kCtlPrefsShowAbout, showAbout);
}

void CdlgPreferences::OnDefaults()
{
    autoSpin = 1;
    quality = 1;
    inertia = 1;
    // Tenths again: 0.4, 0.5 and 1.0.
    spinSpeed = 4;
    zoomSpeed = 5;
    autoSpinSpeed = 10;
    wideView = 1;
    const DesktopPreferences defaults;
    FillFrom(defaults);
    // Pushes the members to the controls; without it the next read of the controls would overwrite
    // the defaults just set.
    UpdateData(false);
}

} // namespace vorlinde::shell
