// The application's printer, print setup and the print switches of the
// command line.
#include "shell/VorlindeApp.h"

#include <cstdio>

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

#include "shell/CommandLine.h"
#include "shell/MainFrame.h"
#include "shell/MessageCollector.h"
#include "shell/PrintInfo.h"
#include "shell/ResourceLibrary.h"
#include "shell/VorlindeDoc.h"
#include "shell/VorlindePrintDialog.h"
#include "shell/VorlindeView.h"

namespace vorlinde::shell {

namespace {

// Case does not matter, so "Tour.PDF" counts as a PDF file name as well as "tour.pdf".
bool EndsWithPdf(const std::string& name)
{
    return QString::fromStdString(name).endsWith(".pdf", Qt::CaseInsensitive);
}

} // namespace

// Tells whether a job has a complete destination without asking the user: PDF output needs a file
// name, while a real printer must be valid and have a name.
bool CanPrintDirectly(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return printer.isValid() && !printer.printerName().isEmpty();
}

bool CanPrintAtAll(const QPrinter& printer)
{
    return printer.isValid();
}

// Created on first use and then kept, so the setup dialog and the command line's print run work on
// the same object and its settings carry over between calls.
QPrinter& CVorlindeApp::Printer()
{
    if (!printer) {
        // Qt picks the system's default printer and, when there is none,
        // its PDF output.
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setFullPage(true);
    }
    return *printer;
}

// The dialog is handed the shared printer itself, but the mode and strip count are edited as
// copies and stored only after OK.
void CVorlindeApp::OnFilePrintSetup()
{
    if (!resourceLibrary)
        return;
    CdlgVorlindePrint dialog(true, CPrintDialog::kDefaultFlags, Printer(), *resourceLibrary, mainWindow);
    dialog.mode = printMode;
    dialog.strips = printStrips;
    if (dialog.DoModal() != CDialog::kIdOk)
        return;
    printMode = dialog.mode;
    printStrips = dialog.strips;
}

void CVorlindeApp::ReportRunFailure(const std::string& file, const std::string& reason)
{
    // A message may span several lines; simplified() folds each run of whitespace into one space,
    // which keeps the report on a single line.
    const std::string line = QString::fromStdString(reason).simplified().toStdString();
    std::fprintf(stderr, "vorlinde: %s: %s\n", file.empty() ? "(no file)" : file.c_str(), line.c_str());
}

void CVorlindeApp::PrintFromCommandLine(const CCommandLineInfo& line)
{
    exitCode = 1;
    // Installed by start-up for every print switch.
    std::string& first = unattendedMessages->first;
    first.clear();
    const std::string& file = line.fileName;
    auto fail = [&](const std::string& reason) { ReportRunFailure(file, reason); };
    if (!line.problem.empty())
        return fail(line.problem);
    QPrinter& target = Printer();
    if (line.command == CCommandLineInfo::Command::FilePrintTo) {
        // The suffix is tested before the printer list, so "out.pdf" becomes a file in the current
        // directory even if a printer has that name.
        if (EndsWithPdf(line.printerName)) {
            target.setOutputFormat(QPrinter::PdfFormat);
            target.setOutputFileName(QDir::current().absoluteFilePath(QString::fromStdString(line.printerName)));
        } else if (QPrinterInfo::printerInfo(QString::fromStdString(line.printerName)).isNull()) {
            return fail("there is no printer named \"" + line.printerName + "\"");
        } else {
            target.setOutputFormat(QPrinter::NativeFormat);
            target.setPrinterName(QString::fromStdString(line.printerName));
        }
    }
    // An empty file name fails here without a message, which is when the general reason is used.
    if (!OpenDocumentFile(file))
        return fail(first.empty() ? "cannot open the file" : first);
    // The view comes from frame because mainWindow is still null during a print run.
    CVorlindeView* view = frame ? frame->View() : nullptr;
    if (!view || !view->OnFilePrint(true)) {
        if (!first.empty())
            return fail(first);
        return fail(document->HasScene() ? "cannot print on " + target.outputFileName().toStdString() +
                                               target.printerName().toStdString()
                                         : "there is no scene to print");
    }
    // Reached only when both opening and printing succeeded; each earlier return leaves 1.
    exitCode = 0;
}

} // namespace vorlinde::shell
