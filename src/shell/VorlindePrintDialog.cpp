/*
 * Adds a choice of three print modes and a number of strips to the base print dialog. The mode
 * field sets the radio buttons when the dialog opens, a click on one switches the page range on
 * for mode 2 and off for the others, and closing reads the buttons back into the field. A caller
 * therefore sets the mode before showing the dialog and reads it after the dialog has finished.
 */
#include "shell/VorlindePrintDialog.h"

#include <QAbstractButton>
#include <QDialog>

#include "resources/ResourceIds.h"
#include "shell/DataExchange.h"

namespace vorlinde::shell {

namespace {

struct ModeButton {
    int mode;
    unsigned id;
};

// In the order the mode is read back when the window goes.
constexpr ModeButton kModeButtons[] = {
    {0, res::kCtlPrintModeView},
    {1, res::kCtlPrintModeStrips},
    {2, res::kCtlPrintModePages},
};

} // namespace

// kNoPageNums is cleared whatever the caller passed, because mode 2 needs the page range.
CdlgVorlindePrint::CdlgVorlindePrint(bool setupOnly, unsigned flags, QPrinter& printer,
                                     const CResourceLibrary& library, QWidget* parent)
    : CPrintDialog(setupOnly, (flags | kEnablePrintTemplate | kEnableSetupTemplate) & ~kNoPageNums, printer,
                   setupOnly ? res::kDlgPrintSetup : res::kDlgPrint, library, parent),
      setupOnly(setupOnly)
{
}

bool CdlgVorlindePrint::OnInitDialog()
{
    CPrintDialog::OnInitDialog();
    WriteGuarded([this] {
        for (const ModeButton& button : kModeButtons)
            if (auto* radio = Control<QAbstractButton>(button.id))
                radio->setChecked(button.mode == mode);
    });
    // With any other value, such as the -1 left by an earlier close, no button is set and the page
    // range stays as it is.
    if (mode == 0 || mode == 1 || mode == 2)
        EnablePageRange(mode == 2);
    for (const ModeButton& button : kModeButtons) {
        const bool pages = button.mode == 2;
        OnClicked(button.id, [this, pages] { EnablePageRange(pages); });
    }
    // The buttons still exist when finished is emitted, so their state can be read then.
    connect(Window(), &QDialog::finished, this, [this] { OnDestroy(); });
    return true;
}

void CdlgVorlindePrint::DoDataExchange(CDataExchange& dx)
{
    dx.Text(res::kCtlPrintStrips, strips);
}

void CdlgVorlindePrint::EnablePageRange(bool enable)
{
    if (setupOnly)
        return;
    // The group's own widgets follow it; inside it, Qt keeps the page
    // numbers enabled only while their radio button is chosen.
    const std::vector<QWidget*> controls = PageRangeControls();
    if (!controls.empty()) {
        controls.front()->setEnabled(enable);
        controls.front()->update();
    }
}

void CdlgVorlindePrint::OnDestroy()
{
    for (const ModeButton& button : kModeButtons) {
        auto* radio = Control<QAbstractButton>(button.id);
        if (radio && radio->isChecked()) {
            mode = button.mode;
            return;
        }
    }
    mode = -1;
    EnablePageRange(true);
}

} // namespace vorlinde::shell
