/*
 * Pairs a list of entries with the rows of a list control purely by position. OnInitDialog adds
 * one row per entry in order, and ReadChecks walks both in step to bring the marks back. Rows and
 * entries must therefore keep the same order while the window is open.
 */
#include "shell/ExportCheckListDialog.h"

#include <QListWidget>

#include "resources/ResourceIds.h"

namespace vorlinde::shell {

CdlgExportCheckList::CdlgExportCheckList(const CResourceLibrary& library, QWidget* parent)
    : CDialog(res::kDlgExportCheckList, library, parent)
{
}

int CdlgExportCheckList::AddEntry(const std::string& text, bool checked)
{
    entries.push_back({text, checked});
    return int(entries.size());
}

CdlgExportCheckList::Entry* CdlgExportCheckList::FirstEntry()
{
    return entries.empty() ? nullptr : &entries.front();
}

// Finds the entry by address, not by text, so a copy or null gives null. A std::list never moves
// its elements, so pointers handed out stay good while AddEntry appends.
CdlgExportCheckList::Entry* CdlgExportCheckList::NextEntry(const Entry* entry)
{
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (&*it == entry) {
            ++it;
            return it == entries.end() ? nullptr : &*it;
        }
    }
    return nullptr;
}

bool CdlgExportCheckList::OnInitDialog()
{
    const bool focus = CDialog::OnInitDialog();
    if (auto* list = Control<QListWidget>(res::kCtlExportList)) {
        for (const Entry& entry : entries) {
            // Passing the list as parent appends the row and makes the list its owner.
            auto* item = new QListWidgetItem(QString::fromStdString(entry.text), list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    return focus;
}

void CdlgExportCheckList::ReadChecks()
{
    auto* list = Control<QListWidget>(res::kCtlExportList);
    if (!list)
        return;
    int row = 0;
    for (Entry& entry : entries) {
        // item() is null past the last row; such an entry keeps its mark.
        if (QListWidgetItem* item = list->item(row++))
            entry.checked = item->checkState() == Qt::Checked;
    }
}

void CdlgExportCheckList::OnOK()
{
    ReadChecks();
    CDialog::OnOK();
}

void CdlgExportCheckList::OnCancel()
{
    ReadChecks();
    CDialog::OnCancel();
}

} // namespace vorlinde::shell
