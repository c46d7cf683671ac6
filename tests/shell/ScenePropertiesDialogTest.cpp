/*
 * Drives the scene properties dialog through its real controls and reads back both the widgets and
 * the dialog's public members. The fixture holds one scene and one dialog; the members are filled
 * first and the window is created afterwards, because the opening state is worked out from them.
 * Tests then click, type, spin or slide through small helpers and compare the selected projection,
 * the enabled groups, the checked range button and the shown text. Tests about confirmed values
 * finish with a click on OK and look at the result before they trust the members.
 */
#include "shell/ScenePropertiesDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DialogTestSupport.h"
#include "resources/ResourceIds.h"
#include "scene/NavigableScene.h"
#include "scene/SceneNode.h"
#include "support/ScriptedMessageBox.h"

namespace vorlinde::shell {
namespace {

using test::Click;
using test::Library;

// The order matters: CheckedRange returns an index into this array, and the tests compare that
// index with kDerive, kFull, kHalf and kCustom of the dialog. Reordering the ids would break those
// comparisons without a compile error.
constexpr unsigned kRangeButtons[] = {res::kCtlScenePropsDerive, res::kCtlScenePropsFull, res::kCtlScenePropsHalf,
                                      res::kCtlScenePropsCustom};
// Controls that are usable only together, while the object movie entry is selected.
constexpr unsigned kFrameGroup[] = {res::kCtlScenePropsFrameLabel, res::kCtlScenePropsFrameLabel2,
                                    res::kCtlScenePropsFrameCount, res::kCtlScenePropsFrameSpin};
// The text field, its label and the slider switch on and off as one group, so ExpectGroup can test
// them with a single flag.
constexpr unsigned kCustomGroup[] = {res::kCtlScenePropsPanRange, res::kCtlScenePropsCustomLabel,
                                     res::kCtlScenePropsSlider};

// The dialog keeps a plain pointer to the fixture's scene, so the scene has to outlive it. Each
// test gets a fresh fixture, so a range stored in the scene by one test can't reach the next.
class ScenePropertiesTest : public ::testing::Test {
protected:
    // A scene whose picture, turned for the cylinder, is 120 columns by 300
    // rows: its derived pan range is 300 / (60 / tan 30°) radians.
    ScenePropertiesTest()
    {
        scene.Image().width = 120;
        scene.Image().height = 300;
    }

    // Worked through: tan 30° is about 0.5774, 60 / 0.5774 is about 103.92, 300 / 103.92 is about
    // 2.887 radians, which is about 165.4 degrees. The slider therefore shows 165 wherever this
    // range is expected.
    static double DerivedRange() { return 300 / (60 / std::tan(M_PI / 6)) * 180 / M_PI; }

    // The dialog as the document fills it, opened.
    CdlgSceneProperties& Open(int projection, double panRange, int frameCount = 1)
    {
        // A second call in the same test replaces the earlier dialog, so pointers to its controls
        // must not be kept across calls. The scene stays the same and keeps what an earlier dialog
        // wrote to it.
        dialog = std::make_unique<CdlgSceneProperties>(Library());
        dialog->scene = &scene;
        dialog->projection = projection;
        dialog->panRange = panRange;
        dialog->frameCount = frameCount;
        // The labels name the turned picture: the 300 stored rows become its width and the 120
        // stored columns its height.
        dialog->widthLabel = "300 pixels";
        dialog->heightLabel = "120 pixels";
        // A failure here is only recorded, since a function that returns a reference cannot use
        // ASSERT_TRUE.
        EXPECT_TRUE(dialog->Create());
        test::Show(*dialog);
        return *dialog;
    }

    int Selection() const { return dialog->Control<QComboBox>(res::kCtlScenePropsProjection)->currentIndex(); }
    int SliderValue() const { return dialog->Control<QSlider>(res::kCtlScenePropsSlider)->value(); }
    QString PanRangeText() const { return dialog->Control<QLineEdit>(res::kCtlScenePropsPanRange)->text(); }
    QString FrameCountText() const { return dialog->Control<QLineEdit>(res::kCtlScenePropsFrameCount)->text(); }
    // The enabled buttons of the range group, in the order derive, full, half, custom.
    std::vector<bool> EnabledRangeButtons() const
    {
        std::vector<bool> enabled;
        for (unsigned id : kRangeButtons)
            enabled.push_back(dialog->Control(id)->isEnabled());
        return enabled;
    }
    // Returns the position of the first checked button in kRangeButtons, or -1 when none is
    // checked, which equals none of the choices the tests expect.
    int CheckedRange() const
    {
        int index = 0;
        for (unsigned id : kRangeButtons) {
            if (dialog->Control<QRadioButton>(id)->isChecked())
                return index;
            ++index;
        }
        return -1;
    }
    // The array size is part of the parameter type, so the groups of four and of three controls
    // each need their own overload. The control id is printed on failure because the loop would
    // otherwise hide which one differed.
    void ExpectGroup(const unsigned (&group)[4], bool enabled) const
    {
        for (unsigned id : group)
            EXPECT_EQ(dialog->Control(id)->isEnabled(), enabled) << "control " << id;
    }
    void ExpectGroup(const unsigned (&group)[3], bool enabled) const
    {
        for (unsigned id : group)
            EXPECT_EQ(dialog->Control(id)->isEnabled(), enabled) << "control " << id;
    }
    // The user picks a projection entry from the list with the keyboard.
    void Choose(int entry)
    {
        // Home goes to the first entry and each Down moves one further, so the dialog sees the
        // intermediate entries as well: Choose(3) passes through 0, 1 and 2. The final state must
        // not depend on that path.
        auto* list = dialog->Control<QComboBox>(res::kCtlScenePropsProjection);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < entry; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(list->currentIndex(), entry);
    }
    void Spin(QAbstractSlider::SliderAction action)
    {
        // triggerAction goes through the same action signal as a click on an arrow, which setting
        // the value directly would not do.
        dialog->Control<QScrollBar>(res::kCtlScenePropsFrameSpin)->triggerAction(action);
    }

    // Declared before the dialog on purpose: members are destroyed in reverse order, so the dialog
    // goes first and its scene pointer never dangles.
    CSceneNode scene;
    std::unique_ptr<CdlgSceneProperties> dialog;
};

TEST_F(ScenePropertiesTest, ListOffersTheFiveProjections)
{
    Open(kProjectionCylinder, 360);
    auto* list = dialog->Control<QComboBox>(res::kCtlScenePropsProjection);
    ASSERT_EQ(list->count(), 5);
    // The names are looked up by adding the list index to the first string id, so the five ids
    // must be consecutive and in list order.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->itemText(i), Library().String(res::kStrProjectionFirst + unsigned(i)));
    EXPECT_EQ(dialog->Control<QLabel>(res::kCtlScenePropsWidth)->text(), "300 pixels");
    EXPECT_EQ(dialog->Control<QLabel>(res::kCtlScenePropsHeight)->text(), "120 pixels");
}

TEST_F(ScenePropertiesTest, FullCylinderOpensOnTheFirstEntryWithOnlyTheFullButton)
{
    Open(kProjectionCylinder, 360);
    EXPECT_EQ(Selection(), 0);
    // A full turn leaves nothing to choose, so only the full button can be used. The field and
    // slider still show 360 although they are disabled.
    EXPECT_EQ(EnabledRangeButtons(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kFull);
    ExpectGroup(kFrameGroup, false);
    ExpectGroup(kCustomGroup, false);
    EXPECT_EQ(PanRangeText(), "360");
    EXPECT_EQ(SliderValue(), 360);
}

TEST_F(ScenePropertiesTest, PartialCylinderOpensWithTheCustomRangeOnTheSlider)
{
    Open(kProjectionCylinder, 200);
    // The range decides between the two cylinder entries: 360 selects entry 0, and 200 selects
    // entry 1, where the range can be changed.
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kCustom);
    EXPECT_EQ(dialog->rangeChoice, CdlgSceneProperties::kCustom);
    EXPECT_EQ(SliderValue(), 200);
    EXPECT_EQ(PanRangeText(), "200");
    EXPECT_EQ(EnabledRangeButtons(), (std::vector<bool>{true, false, false, true}));
    ExpectGroup(kCustomGroup, true);
    ExpectGroup(kFrameGroup, false);
}

TEST_F(ScenePropertiesTest, CylinderWithoutARangeOpensWithTheDerivedOne)
{
    // A range of 0 means that none is known yet, which makes the dialog ask the scene for one
    // while it opens.
    Open(kProjectionCylinder, 0);
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kDerive);
    EXPECT_NEAR(dialog->panRange, DerivedRange(), 1e-9);
    // Shown rounded for the eye; confirmed unchanged, the exact value stays.
    EXPECT_NEAR(PanRangeText().toDouble(), DerivedRange(), 0.005);
    // At about 165.4 degrees two decimals are enough, so the text must not carry the full
    // precision of the double.
    EXPECT_LE(PanRangeText().size(), 6) << PanRangeText().toStdString();
    EXPECT_EQ(SliderValue(), int(DerivedRange() + 0.5));
    EXPECT_NEAR(scene.GetPanRange(), DerivedRange(), 1e-9) << "the scene keeps the derived range at once";
    Click(*dialog, res::kCtlOk);
    ASSERT_EQ(dialog->Result(), CDialog::kIdOk);
    // The comparison is exact on purpose. Reading the rounded text back on OK would give a
    // slightly different number, so an untouched field must leave the stored value alone.
    EXPECT_EQ(dialog->panRange, scene.GetPanRange());
}

TEST_F(ScenePropertiesTest, ThePanRangeFieldRoundsForTheEyeAndReadsWhatIsTyped)
{
    struct Case {
        double range;
        const char* shown;
    };
    // The cases cover rounding to two decimals and the removal of trailing zeros: 33.0797...
    // becomes 33.08, 180 gets no decimal point, 90.5 keeps one digit, and 0.104 rounds to 0.10 and
    // shows as 0.1.
    for (const Case& c : {Case{33.079733725308, "33.08"}, Case{180, "180"}, Case{90.5, "90.5"}, Case{0.104, "0.1"}}) {
        Open(kProjectionCylinder, c.range);
        EXPECT_EQ(PanRangeText(), c.shown) << c.range;
        // Once the text differs from what the dialog put there, OK has to take the typed number
        // and not the earlier exact value.
        dialog->Control<QLineEdit>(res::kCtlScenePropsPanRange)->setText("45.25");
        Click(*dialog, res::kCtlOk);
        ASSERT_EQ(dialog->Result(), CDialog::kIdOk);
        EXPECT_EQ(dialog->panRange, 45.25) << c.range;
    }
}

TEST_F(ScenePropertiesTest, ObjectMovieOpensOnTheLastEntryWithTheFrameGroup)
{
    Open(kProjectionObjectMovie, 90, 36);
    EXPECT_EQ(Selection(), 3);
    ExpectGroup(kFrameGroup, true);
    ExpectGroup(kCustomGroup, false);
    // The 90 passed in is replaced: an object movie starts from a full turn, with half as the only
    // other choice on offer.
    EXPECT_EQ(dialog->panRange, 360);
    EXPECT_EQ(PanRangeText(), "360");
    EXPECT_EQ(FrameCountText(), "36");
    EXPECT_EQ(EnabledRangeButtons(), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kFull);
}

TEST_F(ScenePropertiesTest, FlatOpensOnTheThirdEntry)
{
    Open(kProjectionFlat, 120);
    EXPECT_EQ(Selection(), 2);
    ExpectGroup(kFrameGroup, false);
    EXPECT_EQ(EnabledRangeButtons(), (std::vector<bool>{false, true, true, false}));
    // A flat scene also drops the given 120 for 360, with the same buttons as an object movie but
    // without the frame group.
    EXPECT_EQ(dialog->panRange, 360);
}

TEST_F(ScenePropertiesTest, ASphereOpensOnItsOwnEntryAndStaysOneOnOk)
{
    Open(kProjectionSphere, 360);
    EXPECT_EQ(Selection(), CdlgSceneProperties::kSphere);
    ExpectGroup(kFrameGroup, false);
    ExpectGroup(kCustomGroup, false);
    // A sphere has the same single choice as a full cylinder, yet it must keep its own entry, so
    // that OK does not turn it into a cylinder.
    EXPECT_EQ(EnabledRangeButtons(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(PanRangeText(), "360");
    Click(*dialog, res::kCtlOk);
    ASSERT_EQ(dialog->Result(), CDialog::kIdOk);
    EXPECT_EQ(dialog->projectionIndex, CdlgSceneProperties::kSphere);
    EXPECT_EQ(dialog->panRange, 360);
}

TEST_F(ScenePropertiesTest, AnUnknownProjectionKeepsThePartialEntry)
{
    // A projection value with no entry of its own falls back to entry 1. Unlike flat scenes and
    // object movies, it keeps the range it came with.
    Open(7, 150);
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(dialog->panRange, 150);
}

TEST_F(ScenePropertiesTest, FrameCountSpinsButNeverBelowOne)
{
    Open(kProjectionObjectMovie, 360, 1);
    // The scroll bar counts downwards: an Add step lowers the frame count and a Sub step raises
    // it. At 1 the lower arrow has no effect on either the member or the text.
    Spin(QAbstractSlider::SliderSingleStepAdd);  // the lower arrow
    EXPECT_EQ(dialog->frameCount, 1);
    EXPECT_EQ(FrameCountText(), "1");
    Spin(QAbstractSlider::SliderSingleStepSub);
    Spin(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(FrameCountText(), "3");
    Spin(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(FrameCountText(), "2");
    // Many steps one way: the spin button never runs out of room.
    for (int i = 0; i < 120; ++i)
        Spin(QAbstractSlider::SliderSingleStepSub);
    // The count stood at 2 before the loop, and 2 + 120 is 122. The loop takes more steps than a
    // default QScrollBar has positions (0 to 99), so a dialog relying on the bar's own value would
    // stop early.
    EXPECT_EQ(FrameCountText(), "122");
}

TEST_F(ScenePropertiesTest, SpinReadsTheTypedFrameCount)
{
    Open(kProjectionObjectMovie, 360, 4);
    auto* edit = dialog->Control<QLineEdit>(res::kCtlScenePropsFrameCount);
    // The dialog opened with 4, so a step from the stored member would give 5. The expected 25
    // proves that the step starts from the text in the field.
    edit->clear();
    QTest::keyClicks(edit, "24");
    Spin(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(FrameCountText(), "25");
}

TEST_F(ScenePropertiesTest, MovingTheSliderSetsACustomRange)
{
    Open(kProjectionCylinder, 0);
    ASSERT_EQ(CheckedRange(), CdlgSceneProperties::kDerive);
    dialog->Control<QSlider>(res::kCtlScenePropsSlider)->setValue(125);
    EXPECT_EQ(dialog->panRange, 125);
    EXPECT_EQ(dialog->rangeChoice, CdlgSceneProperties::kCustom);
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kCustom);
    EXPECT_EQ(PanRangeText(), "125");

    auto* slider = dialog->Control<QSlider>(res::kCtlScenePropsSlider);
    slider->setFocus();
    // One arrow key press moves the slider by a single degree, and the field follows at once.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(PanRangeText(), "126");
}

TEST_F(ScenePropertiesTest, FullAndHalfButtonsFixTheRange)
{
    Open(kProjectionFlat, 360);
    Click(*dialog, res::kCtlScenePropsHalf);
    EXPECT_EQ(dialog->panRange, 180);
    // The button also moves the slider, but that move must not count as the user's own, or the
    // choice would jump to custom as it does in MovingTheSliderSetsACustomRange.
    EXPECT_EQ(SliderValue(), 180);
    EXPECT_EQ(PanRangeText(), "180");
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kHalf);
    Click(*dialog, res::kCtlScenePropsFull);
    EXPECT_EQ(PanRangeText(), "360");
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kFull);
    ExpectGroup(kCustomGroup, false);
}

TEST_F(ScenePropertiesTest, CustomButtonEnablesTheCustomGroup)
{
    Open(kProjectionCylinder, 0);
    Click(*dialog, res::kCtlScenePropsCustom);
    ExpectGroup(kCustomGroup, true);
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kCustom);
}

TEST_F(ScenePropertiesTest, DeriveButtonAsksTheScene)
{
    Open(kProjectionCylinder, 200);
    // Derive replaces the custom 200 with the picture's own range of about 165.4 degrees.
    Click(*dialog, res::kCtlScenePropsDerive);
    EXPECT_NEAR(dialog->panRange, DerivedRange(), 1e-9);
    EXPECT_EQ(SliderValue(), int(DerivedRange() + 0.5));
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kDerive);
}

TEST_F(ScenePropertiesTest, DeriveWithoutASceneDoesNothing)
{
    // Built by hand because Open would set the scene. With neither scene nor range, opening still
    // selects the partial entry and leaves the range at 0.
    dialog = std::make_unique<CdlgSceneProperties>(Library());
    dialog->projection = kProjectionCylinder;
    ASSERT_TRUE(dialog->Create());
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(dialog->panRange, 0);
    dialog->OnDerive();
    EXPECT_EQ(dialog->panRange, 0);
}

TEST_F(ScenePropertiesTest, ChoosingEntriesAppliesTheTableRules)
{
    Open(kProjectionCylinder, 200);
    Choose(3);
    ExpectGroup(kFrameGroup, true);
    // Moving to the object movie overwrites the 200 with 360. Going back to entry 1 does not
    // restore it, so the custom range shown there is 360.
    EXPECT_EQ(PanRangeText(), "360");
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kFull);
    Choose(1);
    ExpectGroup(kFrameGroup, false);
    ExpectGroup(kCustomGroup, true);
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kCustom) << "a range is known, so it is the custom one";
    EXPECT_EQ(PanRangeText(), "360");
    Choose(0);
    EXPECT_EQ(EnabledRangeButtons(), (std::vector<bool>{false, true, false, false}));
    Click(*dialog, res::kCtlOk);
    EXPECT_EQ(dialog->Result(), CDialog::kIdOk);
    EXPECT_EQ(dialog->projectionIndex, 0);
    EXPECT_EQ(dialog->panRange, 360);
}

TEST_F(ScenePropertiesTest, OkRefusesAPanRangeOutsideItsBounds)
{
    // Created before the dialog opens, so that refusals are recorded in calls and can be counted.
    vorlinde::test::ScriptedMessageBox messages;
    Open(kProjectionCylinder, 200);
    auto* edit = dialog->Control<QLineEdit>(res::kCtlScenePropsPanRange);
    struct Typed {
        const char* text;
        const char* message;
    };
    // Two kinds of refusal: 400 and 0.05 are numbers outside the bounds, while a word or an empty
    // field is no number at all and gets the other message.
    for (const Typed& t : {Typed{"400", "Please enter a number between 0.1 and 360."},
                           Typed{"0.05", "Please enter a number between 0.1 and 360."},
                           Typed{"wide", "Please enter a number."}, Typed{"", "Please enter a number."}}) {
        edit->setText(t.text);
        // Clearing before each click makes the expected count of one belong to this case alone.
        messages.calls.clear();
        Click(*dialog, res::kCtlOk);
        EXPECT_FALSE(dialog->HasEnded()) << t.text;
        ASSERT_EQ(messages.calls.size(), 1u) << t.text;
        EXPECT_EQ(messages.calls[0].text, t.message);
    }
    // The lower bound itself is accepted, and blanks around the number are ignored.
    edit->setText(" 0.1 ");
    Click(*dialog, res::kCtlOk);
    EXPECT_TRUE(dialog->HasEnded());
    EXPECT_DOUBLE_EQ(dialog->panRange, 0.1);
}

TEST_F(ScenePropertiesTest, OkRefusesAFrameCountThatIsNoNumber)
{
    vorlinde::test::ScriptedMessageBox messages;
    Open(kProjectionObjectMovie, 360, 12);
    auto* edit = dialog->Control<QLineEdit>(res::kCtlScenePropsFrameCount);
    edit->setText("twelve");
    Click(*dialog, res::kCtlOk);
    EXPECT_FALSE(dialog->HasEnded());
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, "Please enter an integer.");
    EXPECT_EQ(messages.calls[0].style, platform::kMbOk | platform::kMbIconWarning);
    // The text consists of digits only but exceeds the largest 32-bit integer, 2147483647, so it
    // has to be refused and not wrapped or cut off.
    edit->setText("99999999999");
    Click(*dialog, res::kCtlOk);
    EXPECT_FALSE(dialog->HasEnded()) << "beyond the integers";
    edit->setText("12");
    Click(*dialog, res::kCtlOk);
    EXPECT_TRUE(dialog->HasEnded());
    EXPECT_EQ(dialog->frameCount, 12);
}

TEST_F(ScenePropertiesTest, ControlsReadWhileTypingNeverAskQuestions)
{
    vorlinde::test::ScriptedMessageBox messages;
    Open(kProjectionCylinder, 200);
    // The same unreadable text on OK would bring up a message. Moving the slider reads the field
    // quietly and then overwrites it.
    dialog->Control<QLineEdit>(res::kCtlScenePropsPanRange)->setText("abc");
    dialog->Control<QSlider>(res::kCtlScenePropsSlider)->setValue(90);
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_EQ(PanRangeText(), "90") << "the slider's range replaces what could not be read";
}

TEST_F(ScenePropertiesTest, FocusOnThePanRangeSelectsTheCustomChoice)
{
    Open(kProjectionCylinder, 0);
    ASSERT_EQ(CheckedRange(), CdlgSceneProperties::kDerive);
    // Qt sends focus events only within the active window, so without this wait setFocus might not
    // reach the dialog's handler.
    dialog->Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->Window()));
    dialog->Control<QLineEdit>(res::kCtlScenePropsPanRange)->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->rangeChoice, CdlgSceneProperties::kCustom);
    EXPECT_EQ(CheckedRange(), CdlgSceneProperties::kCustom);
}

TEST_F(ScenePropertiesTest, ObjectMovieConfirmedGivesTheFrameCount)
{
    Open(kProjectionCylinder, 360, 1);
    // The dialog opened as a cylinder with its frame group disabled; choosing the object movie
    // must make the field count on OK.
    Choose(3);
    auto* edit = dialog->Control<QLineEdit>(res::kCtlScenePropsFrameCount);
    edit->setText("18");
    Click(*dialog, res::kCtlOk);
    ASSERT_EQ(dialog->Result(), CDialog::kIdOk);
    EXPECT_EQ(dialog->projectionIndex, CdlgSceneProperties::kObjectMovie);
    EXPECT_EQ(dialog->frameCount, 18);
}

} // namespace
} // namespace vorlinde::shell
