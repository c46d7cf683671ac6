#pragma once

#include "shell/AppSettings.h"
#include "shell/Dialog.h"

namespace vorlinde {
class CPreferences;
}

namespace vorlinde::shell {

// The preferences dialog (template 128): auto-spin, quality, inertia, the
// three speeds in tenths on sliders, the wide starting view, and the
// desktop's habits (the wheel zooms, the about box at start).
class CdlgPreferences final : public CDialog {
    Q_OBJECT
public:
    // Slider ranges, in tenths.
    static constexpr int kSpinSpeedMin = 1, kSpinSpeedMax = 20;
    static constexpr int kZoomSpeedMin = 1, kZoomSpeedMax = 20;
    static constexpr int kAutoSpinSpeedMin = 1, kAutoSpinSpeedMax = 50;
    // Field of view the wide-view check box stands for, and the one without it.
    static constexpr int kWideFov = 180;
    static constexpr int kNarrowFov = 60;

    explicit CdlgPreferences(const CResourceLibrary& library, QWidget* parent = nullptr);

    // The preferences command's transfer: the members from a record (speeds
    // times 10, truncated toward zero) and back into it (slider values times
    // 0.1; the wide view is 180 degrees, anything else 60).
    void FillFrom(const CPreferences& prefs);
    void CopyTo(CPreferences& prefs) const;
    void FillFrom(const DesktopPreferences& prefs);
    void CopyTo(DesktopPreferences& prefs) const;

    // The defaults button: the members and controls as a fresh installation has them.
    void OnDefaults();

    int autoSpin = 0;
    int quality = -1;
    int inertia = 0;
    int autoSpinSpeed = 0;
    int spinSpeed = 0;
    int zoomSpeed = 0;
    int wideView = 0;
    int wheelZoom = 1;
    int showAbout = 1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
};

} // namespace vorlinde::shell
