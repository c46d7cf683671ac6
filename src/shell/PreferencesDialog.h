#pragma once

#include "shell/AppSettings.h"
#include "shell/Dialog.h"

namespace vorlinde {
class CPreferences;
}

namespace vorlinde::shell {

// The preferences dialog (template 128): auto-spin, quality, inertia, the
// three speeds in tenths on sliders, the wide starting view, and the
// desktop's habits (the wheel zooms, the about box at start). The members
// that show CPreferences fields hold them in stored units (speeds in tenths)
// and take their defaults and slider ranges from kPreferenceSettings.
class CdlgPreferences final : public CDialog {
    Q_OBJECT
public:
    explicit CdlgPreferences(const CResourceLibrary& library, QWidget* parent = nullptr);

    // The preferences command's transfer: the members from a record (speeds
    // times 10, truncated toward zero) and back into it (slider values times
    // 0.1; the wide view is the field of view's maximum, 180 degrees, and
    // anything else its minimum, 60).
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
    // The wheel and the about box; their defaults until FillFrom.
    DesktopPreferences desktop;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
};

} // namespace vorlinde::shell
