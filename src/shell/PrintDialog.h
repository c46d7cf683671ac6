#pragma once

#include <vector>

#include "shell/Dialog.h"

class QPrinter;
class QWidget;

namespace vorlinde::shell {

class CQtPrintWindow;

// The desktop's print dialog: Qt's print dialog on a printer, which it sets
// up when confirmed, with a page range and, when the dialog has a template,
// the template's controls on a tab of their own. Flags are the desktop's.
class CPrintDialog : public CDialog {
    Q_OBJECT
public:
    static constexpr unsigned kAllPages = 0x0;
    static constexpr unsigned kSelection = 0x1;
    static constexpr unsigned kPageNums = 0x2;
    static constexpr unsigned kNoSelection = 0x4;
    static constexpr unsigned kNoPageNums = 0x8;
    static constexpr unsigned kPrintSetup = 0x40;
    static constexpr unsigned kEnablePrintTemplate = 0x4000;
    static constexpr unsigned kEnableSetupTemplate = 0x8000;
    static constexpr unsigned kUseDevModeCopies = 0x40000;
    static constexpr unsigned kHidePrintToFile = 0x100000;
    // What the program always passes.
    static constexpr unsigned kDefaultFlags = kAllPages | kUseDevModeCopies | kNoPageNums | kHidePrintToFile | kNoSelection;

    // The printer must outlive the dialog. templateId 0: no template.
    CPrintDialog(bool printSetup, unsigned flags, QPrinter& printer, unsigned templateId,
                 const CResourceLibrary& library, QWidget* parent = nullptr);

    QPrinter& Printer() const { return printer; }
    bool IsPrintSetup() const { return (flags & kPrintSetup) != 0; }
    // The widget the template was built into; null without one.
    QWidget* TemplateWidget() const { return templateWidget; }

    // The page range offered, and the pages chosen (the whole range unless
    // the user chose a range of pages).
    void SetMinMaxPage(int minimum, int maximum);
    int MinPage() const { return minPage; }
    int MaxPage() const { return maxPage; }
    int FromPage() const;
    int ToPage() const;

    // The page-range controls of Qt's dialog: the print range group with
    // everything in it (its own widgets enable the page numbers by the
    // chosen radio button).
    std::vector<QWidget*> PageRangeControls() const;

    unsigned flags;

protected:
    QDialog* BuildWindow(QWidget* owner) override;
    // Reads the template's controls, then lets Qt's dialog set up the printer.
    void OnOK() override;

private:
    friend class CQtPrintWindow;
    QPrinter& printer;
    QWidget* templateWidget = nullptr;
    CQtPrintWindow* qtWindow = nullptr;
    int minPage = 1;
    int maxPage = 0xffff;
};

} // namespace vorlinde::shell
