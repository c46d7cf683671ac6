/*
 * Runs Qt's print dialog as the window of a CDialog. BuildWindow translates the flags into Qt's
 * options and adds the template, if there is one, as a tab; confirming goes from the window to
 * OnOK, which reads the template and then hands back to Qt to set up the printer. The page bounds
 * live in CPrintDialog, while the chosen pages are read from the printer.
 */
#include "shell/PrintDialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

#include "shell/ResourceLibrary.h"

namespace vorlinde::shell {

// Qt's print dialog, whose OK goes through the dialog class first: the
// template's values are read (and may be refused) before Qt sets the printer up.
class CQtPrintWindow final : public QPrintDialog {
public:
    CQtPrintWindow(CPrintDialog& owner, QPrinter& printer, QWidget* parent)
        : QPrintDialog(&printer, parent), owner(owner)
    {
    }
    void accept() override { owner.OnOK(); }
    // Names the base class's accept explicitly: a plain accept() would reach the override above
    // and call OnOK again without end.
    void SetUpPrinterAndClose() { QPrintDialog::accept(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QPrintDialog::showEvent(event);
        ShowTemplateTab();
    }

private:
    // The template's tab lies among Qt's collapsed options: open them, at it.
    void ShowTemplateTab()
    {
        QWidget* tab = owner.TemplateWidget();
        auto* tabs = findChild<QTabWidget*>("tabs");
        if (!tab || !tabs)
            return;
        // The button toggles the options, so it is clicked only while they are collapsed. A child
        // counts as visible only when its window is shown, which is why this test runs from
        // showEvent.
        if (!tabs->isVisible()) {
            if (auto* box = findChild<QDialogButtonBox*>()) {
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QDialogButtonBox::ResetRole)
                        button->click();
            }
        }
        tabs->setCurrentWidget(tab);
    }

    CPrintDialog& owner;
};

CPrintDialog::CPrintDialog(bool printSetup, unsigned flags, QPrinter& printer, unsigned templateId,
                           const CResourceLibrary& library, QWidget* parent)
    : CDialog(templateId, library, parent), flags(flags | (printSetup ? kPrintSetup : 0)), printer(printer)
{
}

QDialog* CPrintDialog::BuildWindow(QWidget* owner)
{
    auto* window = new CQtPrintWindow(*this, printer, owner);
    qtWindow = window;
    // Every job starts from the whole range.
    printer.setPrintRange((flags & kPageNums) ? QPrinter::PageRange : QPrinter::AllPages);
    // With kDefaultFlags both the page range and the selection stay out of these options, since
    // kNoPageNums and kNoSelection are set.
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                       QAbstractPrintDialog::PrintShowPageSize |
                                                       QAbstractPrintDialog::PrintCollateCopies;
    // Print to file stays offered whatever the flags say: on a desktop
    // without printers a PDF file is the printer.
    if (!(flags & kNoPageNums))
        options |= QAbstractPrintDialog::PrintPageRange;
    if (!(flags & kNoSelection))
        options |= QAbstractPrintDialog::PrintSelection;
    window->setOptions(options);
    window->setMinMax(minPage, maxPage);
    // Setup and printing have separate enabling bits, and the bit alone is not enough: with
    // template id 0, or when loading gives null, the dialog opens without the extra tab.
    const bool wantsTemplate = (flags & (IsPrintSetup() ? kEnableSetupTemplate : kEnablePrintTemplate)) != 0;
    if (wantsTemplate && TemplateId() != 0) {
        templateWidget = Library().LoadDialog(TemplateId(), nullptr);
        if (templateWidget)
            window->setOptionTabs({templateWidget});
    }
    if (IsPrintSetup()) {
        window->setWindowTitle(QObject::tr("Print Setup"));
        if (auto* box = window->findChild<QDialogButtonBox*>())
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                ok->setText(QObject::tr("OK"));
    }
    return window;
}

void CPrintDialog::OnOK()
{
    // A refused value returns before Qt's accept, so the window stays open and the printer is not
    // set up.
    if (!UpdateData(true))
        return;
    if (qtWindow)
        qtWindow->SetUpPrinterAndClose();
    EndDialog(kIdOk);
}

void CPrintDialog::SetMinMaxPage(int minimum, int maximum)
{
    minPage = minimum;
    // The maximum never falls below the minimum: asking for 5 to 3 gives 5 to 5.
    maxPage = std::max(minimum, maximum);
    if (qtWindow)
        qtWindow->setMinMax(minPage, maxPage);
}

int CPrintDialog::FromPage() const
{
    // Qt reports page 0 when no range was set, which falls back to the bound. With bounds 2 to 8,
    // a chosen range of 1 to 20 comes back as 2 here and 8 from ToPage.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        return std::max(minPage, printer.fromPage());
    return minPage;
}

int CPrintDialog::ToPage() const
{
    if (printer.printRange() == QPrinter::PageRange && printer.toPage() > 0)
        return std::min(maxPage, printer.toPage());
    return maxPage;
}

std::vector<QWidget*> CPrintDialog::PageRangeControls() const
{
    std::vector<QWidget*> controls;
    if (!qtWindow)
        return controls;
    // The group is found by its name inside Qt's dialog; without it, or before the window is
    // built, the result is empty. The widgets still belong to that window.
    if (auto* group = qtWindow->findChild<QGroupBox*>("gbPrintRange")) {
        controls.push_back(group);
        for (QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            controls.push_back(child);
    }
    return controls;
}

} // namespace vorlinde::shell
