#pragma once

#include <list>
#include <string>

#include "shell/Dialog.h"

namespace vorlinde::shell {

// The exports' check list (template 236): the files an export will write or
// copy, each with a check box. Opening shows the entries as checkable items
// of list 1055; closing it, with OK or Cancel, writes each item's state back.
class CdlgExportCheckList final : public CDialog {
    Q_OBJECT
public:
    struct Entry {
        std::string text;
        bool checked = false;
    };

    explicit CdlgExportCheckList(const CResourceLibrary& library, QWidget* parent = nullptr);

    // → the number of entries now.
    int AddEntry(const std::string& text, bool checked);
    // Null when there are none / after the last.
    Entry* FirstEntry();
    Entry* NextEntry(const Entry* entry);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ReadChecks();

    std::list<Entry> entries;
};

} // namespace vorlinde::shell
