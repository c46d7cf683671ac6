/*
 * Keeps the dialog's members and its controls in step while the user picks a projection and pan
 * range. OnInitDialog turns the projection into a list entry, connects the controls, writes the
 * members out and runs OnProjectionChanged once, so opening and later choices follow the same
 * path. Handlers that change a value share one order: read the controls into the members, change
 * the members concerned, then write everything back with UpdateData(false). Reading later would
 * replace the change with the old field contents.
 */
#include "shell/ScenePropertiesDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <climits>

#include "resources/ResourceIds.h"
#include "scene/NavigableScene.h"
#include "scene/SceneNode.h"
#include "shell/DataExchange.h"
#include "shell/ResourceLibrary.h"

namespace vorlinde::shell {

namespace {

// The spin button is a small scroll bar kept in the middle of its range, so
// that both arrows always work; only the direction of each step counts.
constexpr int kSpinMiddle = 50;

} // namespace

CdlgSceneProperties::CdlgSceneProperties(const CResourceLibrary& library, QWidget* parent)
    : CDialog(res::kDlgSceneProperties, library, parent)
{
}

int CdlgSceneProperties::SliderPosition(double degrees)
{
    // Adding a half before truncating rounds 359.6 to 360 and 123.45 to 123. The negated test also
    // catches NaN, which fails both comparisons; NaN and values outside int's range give 0 instead
    // of an undefined conversion.
    const double position = degrees + 0.5;
    if (!(position > -2147483648.0 && position < 2147483648.0))
        return 0;
    return int(position);
}

bool CdlgSceneProperties::OnInitDialog()
{
    CDialog::OnInitDialog();

    auto* slider = Control<QSlider>(res::kCtlScenePropsSlider);
    auto* list = Control<QComboBox>(res::kCtlScenePropsProjection);
    WriteGuarded([&] {
        if (slider)
            slider->setRange(kSliderMin, kSliderMax);
        if (list) {
            list->clear();
            for (unsigned i = 0; i < res::kStrProjectionCount; ++i)
                list->addItem(Library().String(res::kStrProjectionFirst + i));
        }
    });
    sliderPos = SliderPosition(panRange);

    switch (projection) {
    case kProjectionCylinder:
        // Only exactly 360 counts as full; 359.99 opens as a partial cylinder.
        projectionIndex = panRange == 360 ? kFullCylinder : kPartialCylinder;
        break;
    case kProjectionFlat:
        projectionIndex = kFlat;
        break;
    case kProjectionObjectMovie:
        projectionIndex = kObjectMovie;
        break;
    case kProjectionSphere:
        projectionIndex = kSphere;
        break;
    default:
        break;
    }

    // The user's changes of the controls; writing members to them is not one.
    if (list) {
        connect(list, qOverload<int>(&QComboBox::activated), this, [this](int) { OnProjectionChanged(); });
    }
    OnClicked(res::kCtlScenePropsDerive, [this] { OnDerive(); });
    OnClicked(res::kCtlScenePropsFull, [this] { OnFull(); });
    OnClicked(res::kCtlScenePropsHalf, [this] { OnHalf(); });
    OnClicked(res::kCtlScenePropsCustom, [this] { OnCustom(); });
    if (auto* spin = Control<QScrollBar>(res::kCtlScenePropsFrameSpin)) {
        WriteGuarded([&] {
            spin->setRange(0, 2 * kSpinMiddle);
            spin->setValue(kSpinMiddle);
        });
        // The signal comes before the new position becomes the value, so returning to the middle
        // here discards the movement and keeps only its direction. A drag gives delta 0 and is
        // just recentred.
        connect(spin, &QAbstractSlider::actionTriggered, this, [this, spin](int action) {
            int delta = 0;
            if (action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderPageStepAdd)
                delta = 1;
            else if (action == QAbstractSlider::SliderSingleStepSub || action == QAbstractSlider::SliderPageStepSub)
                delta = -1;
            if (delta != 0)
                OnSpinDelta(delta);
            WriteGuarded([&] { spin->setValue(kSpinMiddle); });
        });
    }
    if (slider) {
        // Moves made while the dialog writes its controls are skipped; otherwise showing a range
        // of 123.45 would move the slider to 123 and OnSliderScroll would take that as the new
        // range.
        connect(slider, &QAbstractSlider::valueChanged, this, [this](int) {
            if (!WritingControls())
                OnSliderScroll();
        });
    }
    if (auto* edit = Control<QLineEdit>(res::kCtlScenePropsPanRange))
        edit->installEventFilter(this);

    // The controls must hold the members first: OnProjectionChanged takes the selection from the
    // list, and the handlers it calls read the fields back.
    UpdateData(false);
    OnProjectionChanged();
    return true;
}

void CdlgSceneProperties::DoDataExchange(CDataExchange& dx)
{
    dx.Text(res::kCtlScenePropsPanRange, panRange, kPanRangeDecimals);
    dx.MinMax(panRange, kPanRangeMin, kPanRangeMax);
    dx.Text(res::kCtlScenePropsWidth, widthLabel);
    dx.Text(res::kCtlScenePropsHeight, heightLabel);
    dx.Radio({res::kCtlScenePropsDerive, res::kCtlScenePropsFull, res::kCtlScenePropsHalf, res::kCtlScenePropsCustom},
             rangeChoice);
    dx.Text(res::kCtlScenePropsFrameCount, frameCount);
    dx.ListIndex(res::kCtlScenePropsProjection, projectionIndex);
    dx.Slider(res::kCtlScenePropsSlider, sliderPos);
}

bool CdlgSceneProperties::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == Control(res::kCtlScenePropsPanRange))
        OnPanRangeFocus();
    return CDialog::eventFilter(watched, event);
}

void CdlgSceneProperties::EnableFrameGroup(bool enable)
{
    for (unsigned id : {res::kCtlScenePropsFrameLabel, res::kCtlScenePropsFrameLabel2, res::kCtlScenePropsFrameCount,
                        res::kCtlScenePropsFrameSpin})
        EnableControl(id, enable);
}

void CdlgSceneProperties::EnableCustomGroup(bool enable)
{
    for (unsigned id : {res::kCtlScenePropsPanRange, res::kCtlScenePropsCustomLabel, res::kCtlScenePropsSlider})
        EnableControl(id, enable);
}

void CdlgSceneProperties::EnableRangeButtons(bool derive, bool full, bool half, bool custom)
{
    EnableControl(res::kCtlScenePropsDerive, derive);
    EnableControl(res::kCtlScenePropsFull, full);
    EnableControl(res::kCtlScenePropsHalf, half);
    EnableControl(res::kCtlScenePropsCustom, custom);
}

void CdlgSceneProperties::OnProjectionChanged()
{
    auto* list = Control<QComboBox>(res::kCtlScenePropsProjection);
    const int selection = list ? list->currentIndex() : -1;
    switch (selection) {
    case kFullCylinder:
    case kFlat:
    case kObjectMovie:
    case kSphere:
        EnableFrameGroup(selection == kObjectMovie);
        EnableCustomGroup(false);
        OnFull();
        // Set after OnFull, whose read of the controls can bring the previous radio choice back
        // into rangeChoice.
        rangeChoice = kFull;
        UpdateData(false);
        EnableRangeButtons(false, true, selection == kFlat || selection == kObjectMovie, false);
        break;
    case kPartialCylinder:
        EnableFrameGroup(false);
        EnableCustomGroup(true);
        // A range already set, such as 360 left by the full cylinder, is kept as a custom one; 0
        // makes the scene derive it.
        if (panRange != 0) {
            ReadControlsQuietly();
            rangeChoice = kCustom;
            UpdateData(false);
        } else {
            rangeChoice = kDerive;
            OnDerive();
        }
        // OnDerive returns early without a scene, so this write is what shows the derive choice
        // then.
        UpdateData(false);
        EnableRangeButtons(true, false, false, true);
        break;
    default:
        break;
    }
}

void CdlgSceneProperties::OnDerive()
{
    if (!scene)
        return;
    // Changes the scene at once, before the dialog is confirmed; through OnProjectionChanged this
    // can happen while the dialog is still opening.
    scene->DerivePanRange();
    ReadControlsQuietly();
    panRange = scene->GetPanRange();
    rangeChoice = kDerive;
    sliderPos = SliderPosition(panRange);
    UpdateData(false);
}

// Leaves rangeChoice to others: after a click the read picks up the new radio button, and
// OnProjectionChanged sets it itself.
void CdlgSceneProperties::SetFixedRange(double degrees)
{
    EnableCustomGroup(false);
    ReadControlsQuietly();
    panRange = degrees;
    sliderPos = SliderPosition(degrees);
    UpdateData(false);
}

void CdlgSceneProperties::OnFull()
{
    SetFixedRange(360);
}

void CdlgSceneProperties::OnHalf()
{
    SetFixedRange(180);
}

void CdlgSceneProperties::OnCustom()
{
    EnableCustomGroup(true);
}

int CdlgSceneProperties::OnSpinDelta(int delta)
{
    ReadControlsQuietly();
    // A positive delta lowers the count: 5 with delta 1 becomes 4, while 1 stays 1. The wider type
    // keeps INT_MAX minus -1 from overflowing before the clamp.
    const long long count = static_cast<long long>(frameCount) - delta;
    frameCount = int(std::clamp<long long>(count, 1, INT_MAX));
    UpdateData(false);
    return 0;
}

void CdlgSceneProperties::OnSliderScroll()
{
    ReadControlsQuietly();
    rangeChoice = kCustom;
    // Replaces the range just read from the field, so the slider yields whole degrees only.
    if (auto* slider = Control<QSlider>(res::kCtlScenePropsSlider))
        panRange = slider->value();
    UpdateData(false);
}

void CdlgSceneProperties::OnPanRangeFocus()
{
    ReadControlsQuietly();
    rangeChoice = kCustom;
    UpdateData(false);
}

} // namespace vorlinde::shell
