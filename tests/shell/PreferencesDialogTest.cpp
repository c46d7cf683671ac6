/*
 * Drives the preferences dialog through real Qt widgets and checks the round trip from
 * CPreferences to the controls and back. FillFrom loads the dialog's members before the window is
 * created, the controls then show them, OK reads the controls back into the members, and CopyTo
 * writes the members to a CPreferences. Cancel skips the reading back, so the members keep what
 * FillFrom gave them. Speeds are factors in the preferences but whole tenths in the sliders and
 * members, so 0.7 appears as 7.
 */
#include "shell/PreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "resources/ResourceIds.h"
#include "tour/Preferences.h"

namespace vorlinde::shell {
namespace {

using test::Click;
using test::Library;

// The dialog filled from prefs and opened (not modal, so the test can act on it).
std::unique_ptr<CdlgPreferences> Open(const CPreferences& prefs)
{
    auto dialog = std::make_unique<CdlgPreferences>(Library());
    // Has to come before Create, so that the controls start from these values.
    dialog->FillFrom(prefs);
    // EXPECT rather than ASSERT, since ASSERT can only stand in a function that returns void.
    EXPECT_TRUE(dialog->Create());
    test::Show(*dialog);
    return dialog;
}

// A missing slider gives -1, which lies below every slider range here, so the comparison fails
// instead of the test crashing on a null pointer.
int SliderValue(const CDialog& dialog, unsigned id)
{
    auto* slider = dialog.Control<QSlider>(id);
    return slider ? slider->value() : -1;
}

TEST(PreferencesDialog, TemplateHasEveryControl)
{
    CdlgPreferences dialog(Library());
    ASSERT_TRUE(dialog.Create());
    for (unsigned id : {res::kCtlPrefsAutoSpin, res::kCtlPrefsInertia, res::kCtlPrefsWideView})
        EXPECT_NE(dialog.Control<QCheckBox>(id), nullptr) << id;
    for (unsigned id : {res::kCtlPrefsSpinSpeed, res::kCtlPrefsZoomSpeed, res::kCtlPrefsAutoSpinSpeed})
        EXPECT_NE(dialog.Control<QSlider>(id), nullptr) << id;
    auto* quality = dialog.Control<QComboBox>(res::kCtlPrefsQuality);
    ASSERT_NE(quality, nullptr);
    // The quality state is used directly as the list index, so state 2 needs a third entry.
    EXPECT_GE(quality->count(), 3) << "the quality states 0, 1 and 2";
    for (unsigned id : {res::kCtlOk, res::kCtlCancel, res::kCtlPrefsDefaults})
        EXPECT_NE(dialog.Control<QAbstractButton>(id), nullptr) << id;
}

TEST(PreferencesDialog, OpensWithTheStoredValues)
{
    CPreferences prefs;
    prefs.AutoSpinFlag = 0;
    prefs.AAState = 2;
    prefs.CoolPhysics = 1;
    // 0.7, 1.2 and 3.3 have no exact binary form, yet the sliders must land on 7, 12 and 33 and
    // not one below.
    prefs.SpinSpeed = 0.7;
    prefs.ZoomSpeed = 1.2;
    prefs.AutoSpinSpeed = 3.3;
    // The field of view has no number in the dialog: 180 appears as the checked wide view box.
    prefs.DefaultFov = 180;
    auto dialog = Open(prefs);
    EXPECT_FALSE(dialog->Control<QCheckBox>(res::kCtlPrefsAutoSpin)->isChecked());
    EXPECT_TRUE(dialog->Control<QCheckBox>(res::kCtlPrefsInertia)->isChecked());
    EXPECT_TRUE(dialog->Control<QCheckBox>(res::kCtlPrefsWideView)->isChecked());
    EXPECT_EQ(dialog->Control<QComboBox>(res::kCtlPrefsQuality)->currentIndex(), 2);
    EXPECT_EQ(SliderValue(*dialog, res::kCtlPrefsSpinSpeed), 7);
    EXPECT_EQ(SliderValue(*dialog, res::kCtlPrefsZoomSpeed), 12);
    EXPECT_EQ(SliderValue(*dialog, res::kCtlPrefsAutoSpinSpeed), 33);
}

TEST(PreferencesDialog, SlidersCoverTheirRanges)
{
    CdlgPreferences dialog(Library());
    ASSERT_TRUE(dialog.Create());
    struct Range {
        unsigned id;
        int min, max;
    };
    // In tenths: 0.1 to 2.0 for the first two speeds and 0.1 to 5.0 for auto spin. The lowest
    // position is 1, so no slider can give a speed of zero.
    for (const Range& r : {Range{res::kCtlPrefsSpinSpeed, 1, 20}, Range{res::kCtlPrefsZoomSpeed, 1, 20},
                           Range{res::kCtlPrefsAutoSpinSpeed, 1, 50}}) {
        auto* slider = dialog.Control<QSlider>(r.id);
        EXPECT_EQ(slider->minimum(), r.min) << r.id;
        EXPECT_EQ(slider->maximum(), r.max) << r.id;
    }
}

TEST(PreferencesDialog, SpeedBeyondItsRangeShowsTheEndAndSavesIt)
{
    CPreferences prefs;
    prefs.SpinSpeed = 25 * 0.1;  // 25 tenths, as read from the settings
    prefs.AutoSpinSpeed = 0;     // below the range
    auto dialog = Open(prefs);
    EXPECT_EQ(SliderValue(*dialog, res::kCtlPrefsSpinSpeed), 20);
    EXPECT_EQ(SliderValue(*dialog, res::kCtlPrefsAutoSpinSpeed), 1);
    // Nothing was touched, yet OK saves what the sliders show: 2.5 comes back as 2.0, and 0 as
    // 0.1.
    Click(*dialog, res::kCtlOk);
    ASSERT_TRUE(dialog->HasEnded());
    EXPECT_EQ(dialog->Result(), CDialog::kIdOk);
    EXPECT_EQ(dialog->spinSpeed, 20);
    CPreferences saved = prefs;
    dialog->CopyTo(saved);
    EXPECT_DOUBLE_EQ(saved.SpinSpeed, 2.0);
    // The cast cuts off the fraction, so a speed even slightly below 2.0 would be stored as 19.
    EXPECT_EQ(int(saved.SpinSpeed * 10), 20) << "stored as 20 tenths";
    EXPECT_DOUBLE_EQ(saved.AutoSpinSpeed, 0.1);
}

TEST(PreferencesDialog, DefaultsThenOkGiveAFreshInstallation)
{
    CPreferences prefs;
    // The flags, the speeds and the field of view are all set away from the values expected at the
    // end, so one that the button fails to reset shows up.
    prefs.AutoSpinFlag = 0;
    prefs.AAState = 0;
    prefs.CoolPhysics = 0;
    prefs.SpinSpeed = 1.5;
    prefs.ZoomSpeed = 0.1;
    prefs.AutoSpinSpeed = 4.2;
    prefs.DefaultFov = 60;
    auto dialog = Open(prefs);
    Click(*dialog, res::kCtlPrefsDefaults);
    EXPECT_FALSE(dialog->HasEnded()) << "the defaults button only fills the controls";
    EXPECT_EQ(SliderValue(*dialog, res::kCtlPrefsSpinSpeed), 4);
    EXPECT_TRUE(dialog->Control<QCheckBox>(res::kCtlPrefsWideView)->isChecked());
    Click(*dialog, res::kCtlOk);
    ASSERT_EQ(dialog->Result(), CDialog::kIdOk);

    dialog->CopyTo(prefs);
    // Comparing with a new CPreferences ties the button to the defaults of that type: if one
    // changes without the other, this fails.
    const CPreferences fresh;
    EXPECT_EQ(prefs.AutoSpinFlag, 1);
    EXPECT_EQ(prefs.AAState, 1);
    EXPECT_EQ(prefs.CoolPhysics, 1);
    EXPECT_EQ(prefs.DefaultFov, 180);
    EXPECT_DOUBLE_EQ(prefs.SpinSpeed, fresh.SpinSpeed);
    EXPECT_DOUBLE_EQ(prefs.ZoomSpeed, fresh.ZoomSpeed);
    EXPECT_DOUBLE_EQ(prefs.AutoSpinSpeed, fresh.AutoSpinSpeed);
    // What the settings then store, in tenths.
    EXPECT_EQ(int(prefs.SpinSpeed * 10), 4);
    EXPECT_EQ(int(prefs.ZoomSpeed * 10), 5);
    EXPECT_EQ(int(prefs.AutoSpinSpeed * 10), 10);
}

TEST(PreferencesDialog, UserChangesAreReadBackOnOk)
{
    auto dialog = Open(CPreferences());
    // Both boxes start checked with default preferences, so one click each clears them.
    Click(*dialog, res::kCtlPrefsAutoSpin);
    Click(*dialog, res::kCtlPrefsWideView);
    auto* zoom = dialog->Control<QSlider>(res::kCtlPrefsZoomSpeed);
    zoom->setFocus();
    QTest::keyClick(zoom, Qt::Key_Right);
    // End goes to the maximum of 20 wherever Right left the slider, which is why exactly 2.0 is
    // expected.
    QTest::keyClick(zoom, Qt::Key_End);
    Click(*dialog, res::kCtlOk);
    CPreferences prefs;
    dialog->CopyTo(prefs);
    EXPECT_EQ(prefs.AutoSpinFlag, 0);
    EXPECT_EQ(prefs.DefaultFov, 60) << "the dialog offers 180 and 60 only";
    EXPECT_DOUBLE_EQ(prefs.ZoomSpeed, 2.0);
}

// Only 180 checks the wide view box, and an unchecked box is saved as 60. A stored 90 is therefore
// replaced by 60 on OK even when the user changes nothing.
TEST(PreferencesDialog, AnUnusualFieldOfViewBecomesNarrow)
{
    CPreferences prefs;
    prefs.DefaultFov = 90;
    auto dialog = Open(prefs);
    EXPECT_FALSE(dialog->Control<QCheckBox>(res::kCtlPrefsWideView)->isChecked());
    Click(*dialog, res::kCtlOk);
    dialog->CopyTo(prefs);
    EXPECT_EQ(prefs.DefaultFov, 60);
}

TEST(PreferencesDialog, CheckValuesOutsideTheStatesAreShownUnchecked)
{
    CPreferences prefs;
    prefs.AutoSpinFlag = 7;
    prefs.CoolPhysics = -1;
    auto dialog = Open(prefs);
    // The full state is compared because isChecked does not tell a partly checked box from a
    // checked one.
    EXPECT_EQ(dialog->Control<QCheckBox>(res::kCtlPrefsAutoSpin)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog->Control<QCheckBox>(res::kCtlPrefsInertia)->checkState(), Qt::Unchecked);
    Click(*dialog, res::kCtlOk);
    // OK reads the boxes back, so the stored 7 and -1 both end as 0 in the members.
    EXPECT_EQ(dialog->autoSpin, 0);
    EXPECT_EQ(dialog->inertia, 0);
}

TEST(PreferencesDialog, CancelLeavesTheMembers)
{
    auto dialog = Open(CPreferences());
    Click(*dialog, res::kCtlPrefsAutoSpin);
    Click(*dialog, res::kCtlCancel);
    EXPECT_EQ(dialog->Result(), CDialog::kIdCancel);
    // The click cleared the box but not the member, which still holds the 1 from the default
    // preferences.
    EXPECT_EQ(dialog->autoSpin, 1);
}

TEST(PreferencesDialog, RunsModallyUntilConfirmed)
{
    CdlgPreferences dialog(Library());
    dialog.FillFrom(CPreferences());
    // DoModal blocks, so the clicks are queued first and run once its event loop turns. The
    // controls are looked up inside the callback because the window does not exist before DoModal
    // creates it.
    QTimer::singleShot(0, [&] {
        test::Click(dialog.Control<QCheckBox>(res::kCtlPrefsInertia));
        if (auto* ok = dialog.Control<QAbstractButton>(res::kCtlOk))
            ok->click();
    });
    EXPECT_EQ(dialog.DoModal(), CDialog::kIdOk);
    EXPECT_EQ(dialog.inertia, 0);
}

TEST(PreferencesDialog, EscapeCancels)
{
    CdlgPreferences dialog(Library());
    // QDialog answers the Escape key with reject(), so the test calls that directly and sends no
    // key.
    QTimer::singleShot(0, [&] { dialog.Window()->reject(); });
    EXPECT_EQ(dialog.DoModal(), CDialog::kIdCancel);
}

} // namespace
} // namespace vorlinde::shell
