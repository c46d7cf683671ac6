#pragma once

#include <QString>

#include "shell/Dialog.h"

class QComboBox;
class QLineEdit;
class QSlider;

namespace vorlinde {
class CSceneNode;
}

namespace vorlinde::shell {

// The scene properties dialog (template 237): how the current scene's
// picture is projected (full or partial cylinder with its pan range, flat, an
// object movie with its frame count, or a sphere). The document fills it and applies
// the result on OK; the dialog itself changes the scene only through its
// derive button, which makes the scene derive its pan range from its picture.
// A sphere (an equirectangular picture) is always the full turn.
class CdlgSceneProperties final : public CDialog {
    Q_OBJECT
public:
    // Entries of the projection list; the sphere's entry keeps a sphere a
    // sphere when the dialog is confirmed unchanged.
    enum ProjectionIndex { kFullCylinder = 0, kPartialCylinder = 1, kFlat = 2, kObjectMovie = 3, kSphere = 4 };
    // Decimals the pan range field shows.
    static constexpr int kPanRangeDecimals = 2;
    // Pan range radio group: derive, full, half, custom.
    enum RangeChoice { kDerive = 0, kFull = 1, kHalf = 2, kCustom = 3 };
    static constexpr int kSliderMin = 5;
    static constexpr int kSliderMax = 360;
    static constexpr double kPanRangeMin = 0.1;
    static constexpr double kPanRangeMax = 360;

    explicit CdlgSceneProperties(const CResourceLibrary& library, QWidget* parent = nullptr);

    // Set by the document before the dialog opens.
    CSceneNode* scene = nullptr;
    int projection = 0;

    double panRange = 0;
    QString widthLabel;
    QString heightLabel;
    int rangeChoice = kDerive;
    int frameCount = 1;
    int projectionIndex = kPartialCylinder;
    int sliderPos = 0;

    // The handlers of the controls, in the order of their table.
    void OnProjectionChanged();
    void OnDerive();
    void OnFull();
    void OnHalf();
    void OnCustom();
    // The spin button moved by delta (positive: down); 0 lets it move.
    int OnSpinDelta(int delta);
    void OnSliderScroll();
    void OnPanRangeFocus();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableFrameGroup(bool enable);
    void EnableCustomGroup(bool enable);
    void EnableRangeButtons(bool derive, bool full, bool half, bool custom);
    // Fixed pan ranges of the full and half buttons.
    void SetFixedRange(double degrees);
    static int SliderPosition(double degrees);
};

} // namespace vorlinde::shell
