#pragma once

#include "shell/PrintDialog.h"

namespace vorlinde::shell {

// The program's print dialog: Qt's print dialog with the choice of what to
// print (template 1538 for printing, 1539 for print setup): the current
// view, the panorama in strips, or the panorama across pages, and the number
// of strips. Only printing across pages takes a page range.
class CdlgVorlindePrint final : public CPrintDialog {
    Q_OBJECT
public:
    CdlgVorlindePrint(bool setupOnly, unsigned flags, QPrinter& printer, const CResourceLibrary& library,
                      QWidget* parent = nullptr);

    // Enables or disables the page-range controls; nothing in a setup-only dialog.
    void EnablePageRange(bool enable);

    // The print mode 0, 1 or 2; -1 after the dialog closed without a mode chosen.
    int mode = 0;
    int strips = 1;
    bool setupOnly;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

private:
    // The window goes: the mode is the one whose button is set.
    void OnDestroy();
};

} // namespace vorlinde::shell
