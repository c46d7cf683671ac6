#pragma once

#include <memory>

#include "shell/PrintDialog.h"

class QPrinter;

namespace vorlinde::shell {

// One print job or preview as the view's print steps see it: the printer,
// the dialog the job asks with (its own unless the view puts another in its
// place) and where the job stands.
struct CPrintInfo {
    CPrintInfo(QPrinter& printer, const CResourceLibrary& library, QWidget* parent)
        : printer(printer),
          ownDialog(std::make_unique<CPrintDialog>(false, CPrintDialog::kDefaultFlags, printer, 0, library, parent)),
          printDialog(ownDialog.get())
    {
    }

    void SetMinPage(int page) { printDialog->SetMinMaxPage(page, printDialog->MaxPage()); }
    void SetMaxPage(int page) { printDialog->SetMinMaxPage(printDialog->MinPage(), page); }
    int GetMinPage() const { return printDialog->MinPage(); }
    int GetMaxPage() const { return printDialog->MaxPage(); }
    int GetFromPage() const { return printDialog->FromPage(); }
    int GetToPage() const { return printDialog->ToPage(); }

    QPrinter& printer;
    std::unique_ptr<CPrintDialog> ownDialog;
    // The dialog of the job; never null.
    CPrintDialog* printDialog;
    bool preview = false;
    // Printing without asking.
    bool direct = false;
    bool continuePrinting = true;
    int currentPage = 1;
};

// Whether a job can print on the printer without asking where to: a system
// printer, or a PDF file already named.
bool CanPrintDirectly(const QPrinter& printer);
// Whether the printer can take any output at all; without a system printer
// Qt still prints to a PDF file, which the print dialog asks for.
bool CanPrintAtAll(const QPrinter& printer);

} // namespace vorlinde::shell
