/*
 * Runs a template dialog from building its window to its final result. DoModal calls Create when
 * needed; that builds the window, wires the buttons and lets OnInitDialog write the members to the
 * controls. Both directions of data exchange go through Exchange, which hands DoDataExchange a
 * fresh pass. All endings meet in the `ended` and `result` pair, which is set before the window
 * closes.
 */
#include "shell/Dialog.h"

#include <QAbstractButton>
#include <QDialog>

#include "shell/DataExchange.h"
#include "shell/ResourceLibrary.h"

namespace vorlinde::shell {

CDialog::CDialog(unsigned templateId, const CResourceLibrary& library, QWidget* parent)
    : templateId(templateId), library(library), parent(parent)
{
}

CDialog::~CDialog()
{
    // A dialog loaded without a parent is ours to delete; with one, the
    // parent would, but it may outlive us for long.
    delete window.data();
}

bool CDialog::Create()
{
    if (window)
        return false;
    QDialog* dialog = BuildWindow(parent);
    if (!dialog)
        return false;
    // Control answers null until `window` is set, so this must come before the OnClicked calls and
    // OnInitDialog.
    window = dialog;
    dialog->setModal(true);
    OnClicked(kIdOk, [this] { OnOK(); });
    OnClicked(kIdCancel, [this] { OnCancel(); });
    // Escape and the title bar's close reject the window without asking us.
    connect(dialog, &QDialog::finished, this, [this](int) {
        // EndDialog sets `ended` before done() raises this signal, so its result is not
        // overwritten by kIdCancel here.
        if (!ended) {
            ended = true;
            result = kIdCancel;
        }
    });
    OnInitDialog();
    return true;
}

int CDialog::DoModal()
{
    if (!window && !Create())
        return -1;
    // OnInitDialog may already have called EndDialog; the window is then never shown.
    if (ended)
        return result;
    window->exec();
    return ended ? result : kIdCancel;
}

void CDialog::EndDialog(int value)
{
    ended = true;
    result = value;
    if (window)
        window->done(value);
}

QDialog* CDialog::BuildWindow(QWidget* owner)
{
    QWidget* built = library.LoadDialog(templateId, owner);
    auto* dialog = qobject_cast<QDialog*>(built);
    // A template that is not a dialog is deleted here, since the caller only sees null.
    if (!dialog)
        delete built;
    return dialog;
}

QWidget* CDialog::Control(unsigned id) const
{
    if (!window || id == 0)
        return nullptr;
    return qobject_cast<QWidget*>(CResourceLibrary::FindControlObject(window.data(), id));
}

void CDialog::EnableControl(unsigned id, bool enable) const
{
    if (QWidget* control = Control(id)) {
        control->setEnabled(enable);
        control->update();
    }
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange&) {}

void CDialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(kIdOk);
}

void CDialog::OnCancel()
{
    EndDialog(kIdCancel);
}

void CDialog::OnClicked(unsigned id, std::function<void()> handler)
{
    if (auto* button = Control<QAbstractButton>(id))
        connect(button, &QAbstractButton::clicked, this, [handler = std::move(handler)] { handler(); });
}

bool CDialog::Exchange(bool save, bool quiet)
{
    if (!window)
        return false;
    CDataExchange dx(*this, save, quiet);
    if (save) {
        DoDataExchange(dx);
    } else {
        WriteGuarded([&] { DoDataExchange(dx); });
    }
    return !dx.Failed();
}

bool CDialog::UpdateData(bool saveAndValidate)
{
    return Exchange(saveAndValidate, false);
}

void CDialog::ReadControlsQuietly()
{
    Exchange(true, true);
}

void CDialog::WriteGuarded(const std::function<void()>& write)
{
    // A counter rather than a flag, so nested writes (0, 1, 2, 1, 0) keep WritingControls() true
    // until the outermost one returns.
    ++writing;
    write();
    --writing;
}

} // namespace vorlinde::shell
