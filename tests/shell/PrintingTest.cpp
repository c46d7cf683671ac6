// Printing as the user meets it: the print dialog with its modes, print
// setup, the preview, scenes that cannot be printed, and copying the view.
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

#include "resources/ResourceIds.h"
#include "scene/PrintLayout.h"
#include "shell/CommandLine.h"
#include "shell/CommandTable.h"
#include "shell/DialogTestSupport.h"
#include "shell/QtDeviceContext.h"
#include "shell/ShellResources.h"
#include "shell/ViewerRig.h"
#include "shell/VorlindePrintDialog.h"

namespace vorlinde::test {
namespace {

using shell::CdlgVorlindePrint;
using shell::CPrintDialog;
using shell::test::Library;

// A printer writing a PDF file nobody reads: the dialogs need one.
class PdfPrinter {
public:
    // A file name is set together with the PDF format, because a PDF printer without one has
    // nowhere to write. The path points into this object's own temporary folder, so two PdfPrinter
    // objects do not share an output file.
    PdfPrinter() : printer(QPrinter::HighResolution)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((folder.Root() / "out.pdf").string()));
    }
    // Declared before the printer, so it is constructed first and destroyed last: the constructor
    // can use its path, and the printer is gone before the folder object is.
    vorlinde::test::TempFolder folder;
    QPrinter printer;
};

// An empty list gives false for both values of `enabled`, so a dialog whose page range controls
// were not found cannot pass as "all disabled". A false result for `enabled` = true means at least
// one control is disabled, not that all are.
bool AllEnabled(const std::vector<QWidget*>& controls, bool enabled)
{
    for (QWidget* control : controls)
        if (control->isEnabled() != enabled)
            return false;
    return !controls.empty();
}

// The position in `ids` is the mode number the dialog uses: 0 for the view, 1 for strips, 2 for
// pages. -1 means that no button is checked, which the test with mode 7 relies on.
int CheckedMode(const CdlgVorlindePrint& dialog)
{
    const unsigned ids[] = {res::kCtlPrintModeView, res::kCtlPrintModeStrips, res::kCtlPrintModePages};
    for (int mode = 0; mode < 3; ++mode)
        if (dialog.Control<QAbstractButton>(ids[mode])->isChecked())
            return mode;
    return -1;
}

TEST(PrintDialog, OpensWithTheModeAndStripsAndThePageRangeOnlyForPages)
{
    struct Case {
        int mode;
        bool rangeEnabled;
    };
    // Modes 0 and 1 must disable the page range; mode 2 must leave it usable.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.mode);
        PdfPrinter pdf;
        CdlgVorlindePrint dialog(false, CPrintDialog::kDefaultFlags, pdf.printer, Library());
        // Both fields are filled before Create(), and the checks below read them back from the
        // controls. Values set here must therefore show up as the checked button and the text "3".
        dialog.mode = c.mode;
        dialog.strips = 3;
        ASSERT_TRUE(dialog.Create());
        shell::test::Show(dialog);
        // Built on Qt's print dialog, with the template's tab in front.
        EXPECT_NE(qobject_cast<QPrintDialog*>(dialog.Window()), nullptr);
        EXPECT_TRUE(dialog.TemplateWidget()->isVisible());
        EXPECT_EQ(CheckedMode(dialog), c.mode);
        EXPECT_EQ(dialog.Control<QLineEdit>(res::kCtlPrintStrips)->text(), "3");
        // Disabled, the whole group is; enabled, Qt's own radio buttons
        // decide over the page numbers inside it.
        if (c.rangeEnabled)
            EXPECT_TRUE(dialog.PageRangeControls().front()->isEnabled());
        else
            EXPECT_TRUE(AllEnabled(dialog.PageRangeControls(), false));
        // Ends the dialog inside the round, before it and its printer are destroyed at the end of
        // the loop body.
        dialog.Window()->reject();
    }
}

TEST(PrintDialog, ModeButtonsSwitchThePageRangeAndOkReadsModeAndStrips)
{
    PdfPrinter pdf;
    CdlgVorlindePrint dialog(false, CPrintDialog::kDefaultFlags, pdf.printer, Library());
    ASSERT_TRUE(dialog.Create());
    shell::test::Show(dialog);
    ASSERT_FALSE(AllEnabled(dialog.PageRangeControls(), true));
    // Pages comes first so that the next click, on the view mode, has an enabled range to switch
    // off. Strips then has to leave it off.
    shell::test::Click(dialog, res::kCtlPrintModePages);
    EXPECT_TRUE(dialog.PageRangeControls().front()->isEnabled());
    shell::test::Click(dialog, res::kCtlPrintModeView);
    EXPECT_TRUE(AllEnabled(dialog.PageRangeControls(), false));
    shell::test::Click(dialog, res::kCtlPrintModeStrips);
    EXPECT_TRUE(AllEnabled(dialog.PageRangeControls(), false));

    // Strips that are no number are refused and the dialog stays.
    auto* strips = dialog.Control<QLineEdit>(res::kCtlPrintStrips);
    strips->setText("many");
    // Built before accept() so that the refusal's message is recorded in `boxes` instead of
    // waiting for a user. One call is expected: a refused OK speaks once.
    vorlinde::test::ScriptedMessageBox boxes;
    dialog.Window()->accept();
    EXPECT_FALSE(dialog.HasEnded());
    ASSERT_EQ(boxes.calls.size(), 1u);
    // The blanks around the number are deliberate: " 5 " has to be read as 5, while "many" above
    // was refused.
    strips->setText(" 5 ");
    dialog.Window()->accept();
    EXPECT_EQ(dialog.Result(), shell::CDialog::kIdOk);
    // Strips was the last button clicked, so the mode read on OK is 1. The refused attempt before
    // it must not have changed that.
    EXPECT_EQ(dialog.mode, 1);
    EXPECT_EQ(dialog.strips, 5);
}

TEST(PrintDialog, ClosingWithoutAModeGivesMinusOneAndFreesThePageRange)
{
    PdfPrinter pdf;
    CdlgVorlindePrint dialog(false, CPrintDialog::kDefaultFlags, pdf.printer, Library());
    // 7 matches none of the three buttons, so the dialog opens with nothing checked.
    dialog.mode = 7;
    ASSERT_TRUE(dialog.Create());
    shell::test::Show(dialog);
    EXPECT_EQ(CheckedMode(dialog), -1);
    // Disabled by hand, so that the last check can tell whether closing enables the range again;
    // otherwise it could have been enabled all along.
    dialog.PageRangeControls().front()->setEnabled(false);
    dialog.Window()->reject();
    // The mode is written back even though the dialog was rejected: the 7 has become -1, the value
    // for "no button checked".
    EXPECT_EQ(dialog.mode, -1);
    EXPECT_TRUE(dialog.PageRangeControls().front()->isEnabled());
}

TEST(PrintDialog, ASetupDialogNeverTouchesThePageRange)
{
    PdfPrinter pdf;
    // The first argument makes this the setup dialog, which uses the template kDlgPrintSetup; the
    // print dialogs above pass false.
    CdlgVorlindePrint dialog(true, CPrintDialog::kDefaultFlags, pdf.printer, Library());
    dialog.mode = 0;
    ASSERT_TRUE(dialog.Create());
    shell::test::Show(dialog);
    EXPECT_EQ(dialog.TemplateId(), res::kDlgPrintSetup);
    QWidget* range = dialog.PageRangeControls().front();
    // The state found after opening is remembered rather than assumed, as the test is about change
    // and not about a particular value.
    const bool before = range->isEnabled();
    // In the print dialog Pages enables the range and the other two disable it. Clicking all three
    // therefore exposes a wrong reaction whichever state `before` holds.
    for (const unsigned id : {res::kCtlPrintModePages, res::kCtlPrintModeView, res::kCtlPrintModeStrips}) {
        shell::test::Click(dialog, id);
        EXPECT_EQ(range->isEnabled(), before) << id;
    }
    // Asking directly for the opposite state must have no effect either, so the setup dialog
    // ignores the request itself and not just the clicks.
    dialog.EnablePageRange(!before);
    EXPECT_EQ(range->isEnabled(), before);
    dialog.Window()->reject();
}

// ---- The command line ----

TEST(CommandLine, FilesAndPrintSwitches)
{
    using Command = shell::CCommandLineInfo::Command;
    struct Case {
        QStringList arguments;
        Command command;
        std::string file, printer, problem;
    };
    // The first argument is the program's own name and is not taken as a file. Of two files the
    // first is opened, and --no-about counts as neither file nor command. An incomplete print
    // switch keeps its command but leaves file and printer empty: with "--print-to out.pdf" the
    // lone name is not kept as a printer, and `problem` carries the text.
    const Case cases[] = {
        {{"vorlinde"}, Command::FileNew, "", "", ""},
        {{"vorlinde", "--no-about", "a.jpg", "b.jpg"}, Command::FileOpen, "a.jpg", "", ""},
        {{"vorlinde", "--print", "a.jpg"}, Command::FilePrint, "a.jpg", "", ""},
        // The printer's name is not taken for the file.
        {{"vorlinde", "--print-to", "Office", "a.jpg"}, Command::FilePrintTo, "a.jpg", "Office", ""},
        {{"vorlinde", "--print-to", "out.pdf", "a.jpg"}, Command::FilePrintTo, "a.jpg", "out.pdf", ""},
        {{"vorlinde", "--print"}, Command::FilePrint, "", "", "--print needs a file"},
        {{"vorlinde", "--print-to", "out.pdf"}, Command::FilePrintTo, "", "", "--print-to needs a printer and a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const shell::CCommandLineInfo line = shell::CCommandLineInfo::Parse(c.arguments);
        EXPECT_EQ(line.command, c.command);
        EXPECT_EQ(line.fileName, c.file);
        EXPECT_EQ(line.printerName, c.printer);
        EXPECT_EQ(line.problem, c.problem);
    }
}

// ---- Through the viewer ----

class Printing : public ::testing::Test {
protected:
    // The setting is stored before Start(), so it is in place when the viewer comes up. The
    // application's printer is then redirected to a PDF in the rig's folder; the tests take the
    // presence or absence of "printed.pdf" as the sign that a job ran.
    void SetUp() override
    {
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        ASSERT_TRUE(rig.Start());
        QPrinter& printer = rig.App().Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((rig.folder.Root() / "printed.pdf").string()));
    }
    shell::CommandContext Context() { return {rig.App(), rig.Doc(), rig.Frame()}; }

    // Runs `act` on the modal window the next command opens.
    static void OnNextModal(std::function<void(QWidget&)> act)
    {
        // A command with a modal dialog does not return until the dialog ends, so this has to be
        // called before the command. The zero timer fires once events are processed again, which
        // is inside the dialog's own loop. `act` is captured by copy because this function has
        // returned by then, and it must close the window or the command keeps waiting. The timer
        // fires once, so a second command needs a second call.
        QTimer::singleShot(0, [act] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            act(*modal);
        });
    }

    ViewerRig rig;
};

TEST_F(Printing, PrintSetupKeepsModeAndStripsOnlyWhenConfirmed)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg")));
    OnNextModal([](QWidget& window) {
        shell::test::Click(shell::CResourceLibrary::FindControl<QAbstractButton>(&window, res::kCtlPrintModePages));
        shell::CResourceLibrary::FindControl<QLineEdit>(&window, res::kCtlPrintStrips)->setText("4");
        qobject_cast<QDialog*>(&window)->accept();
    });
    shell::CommandContext context = Context();
    ASSERT_TRUE(shell::ExecuteCommand(res::kCmdFilePrintSetup, context));
    EXPECT_EQ(rig.App().printMode, 2);
    EXPECT_EQ(rig.App().printStrips, 4);

    // The second round picks another mode and then cancels. The values 2 and 4 confirmed in the
    // first round must survive it.
    OnNextModal([](QWidget& window) {
        shell::test::Click(shell::CResourceLibrary::FindControl<QAbstractButton>(&window, res::kCtlPrintModeView));
        qobject_cast<QDialog*>(&window)->reject();
    });
    ASSERT_TRUE(shell::ExecuteCommand(res::kCmdFilePrintSetup, context));
    EXPECT_EQ(rig.App().printMode, 2);
    EXPECT_EQ(rig.App().printStrips, 4);
}

TEST_F(Printing, ThePrintCommandAsksWithTheProgramsDialogAndPrintsTheChosenMode)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg")));
    // Starts as false, so a callback that does not run also fails the test. Capturing it by
    // reference is fine, because the command returns only after the dialog has been closed.
    bool asked = false;
    OnNextModal([&](QWidget& window) {
        // The view's dialog pointer is tested before use; the window on top must be that very
        // dialog and not one of Qt's own.
        asked = rig.View().PrintDialog() && rig.View().PrintDialog()->Window() == &window;
        shell::test::Click(shell::CResourceLibrary::FindControl<QAbstractButton>(&window, res::kCtlPrintModeStrips));
        shell::CResourceLibrary::FindControl<QLineEdit>(&window, res::kCtlPrintStrips)->setText("2");
        qobject_cast<QDialog*>(&window)->accept();
    });
    shell::CommandContext context = Context();
    ASSERT_TRUE(shell::ExecuteCommand(res::kCmdFilePrint, context));
    EXPECT_TRUE(asked);
    EXPECT_EQ(rig.App().printMode, 1);
    EXPECT_EQ(rig.App().printStrips, 2);
    // The job's own dialog is back and the program's is gone.
    EXPECT_EQ(rig.View().PrintDialog(), nullptr);
    // file_size throws when the file is missing, so this covers both that the PDF exists and that
    // it has content.
    EXPECT_GT(std::filesystem::file_size(rig.folder.Root() / "printed.pdf"), 0u);
}

TEST_F(Printing, ScenesOtherThanCylindersAreRefusedWith63008)
{
    const std::string text = rig.Text(res::kStrNotCylinder);
    for (const unsigned projection : {res::kCmdProjectionSphere, res::kCmdProjectionFlat}) {
        SCOPED_TRACE(projection);
        // Opened anew in each round, so the second projection does not start from the scene the
        // first one left behind.
        ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg")));
        shell::CommandContext context = Context();
        ASSERT_TRUE(shell::ExecuteCommand(projection, context));
        // Whatever opening the file and changing the projection reported is dropped. The two equal
        // texts expected below are then one from printing and one from the preview.
        rig.boxes.calls.clear();
        EXPECT_FALSE(rig.View().OnFilePrint(true));
        rig.View().OnFilePrintPreview();
        ASSERT_EQ(rig.Messages(), (std::vector<std::string>{text, text}));
    }
    // No projection command is needed here: this picture opens as a scene that is refused by
    // itself.
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("cup_vto_36_12.jpg", 720, 60)));
    rig.boxes.calls.clear();
    EXPECT_FALSE(rig.View().OnFilePrint(true));
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{text});
    EXPECT_FALSE(std::filesystem::exists(rig.folder.Root() / "printed.pdf"));
}

TEST_F(Printing, TheEmptyViewPrintsNothing)
{
    shell::CommandContext context = Context();
    for (const unsigned id : {res::kCmdFilePrint, res::kCmdFilePrintPreview, res::kCmdFilePrintSetup})
        EXPECT_FALSE(shell::ExecuteCommand(id, context)) << id;
    // Called past the command table, which has already turned the three commands down. The view
    // must refuse by itself too, and silently, unlike a scene of the wrong kind.
    EXPECT_FALSE(rig.View().OnFilePrint(true));
    EXPECT_TRUE(rig.Messages().empty());
    EXPECT_FALSE(std::filesystem::exists(rig.folder.Root() / "printed.pdf"));
}

TEST_F(Printing, ADirectPrintWithNowhereToGoShows61461)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg")));
    // A PDF printer without a file: only a dialog could ask for one.
    rig.App().Printer().setOutputFileName(QString());
    EXPECT_FALSE(rig.View().OnFilePrint(true));
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{rig.Text(res::kStrNoPrinter)});
}

TEST_F(Printing, PreviewShowsEveryPageWithoutTheProgramsDialog)
{
    // Twenty times as wide as high, so that printing in pages needs more than one sheet.
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg", 2400, 120)));
    const CSceneNode& scene = *rig.Tour().CurrentScene();
    struct Case {
        int mode;
        int pages;
    };
    // The expected count comes from the printer's own page size, so the test does not depend on a
    // particular default paper.
    const QPrinter& printer = rig.App().Printer();
    const int across = CountPrintPages(printer.width(), printer.height(), int(scene.Image().width),
                                       int(scene.Image().height))
                           .pages;
    // With a single page across, mode 2 could not be told from the other two modes.
    ASSERT_GT(across, 1);
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, across}}) {
        SCOPED_TRACE(c.mode);
        rig.App().printMode = c.mode;
        // Three strips with mode 1 still make one page, as the strips share a sheet. The other
        // modes must not react to the number.
        rig.App().printStrips = 3;
        // Both start with values that fail the checks below, so a preview that did not open or had
        // no preview widget is noticed.
        int pages = -1;
        bool programsDialog = true;
        OnNextModal([&](QWidget& window) {
            programsDialog = rig.View().PrintDialog() != nullptr;
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&window);
            ASSERT_NE(preview, nullptr);
            if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
                pages = widget->pageCount();
            preview->reject();
        });
        shell::CommandContext context = Context();
        ASSERT_TRUE(shell::ExecuteCommand(res::kCmdFilePrintPreview, context));
        EXPECT_FALSE(programsDialog);
        EXPECT_EQ(pages, c.pages);
    }
    // The preview must leave the mode alone; 2 is what the last round set.
    EXPECT_EQ(rig.App().printMode, 2);
}

// ---- Copy ----

TEST_F(Printing, CopyPutsTheViewAsDrawnOnTheClipboard)
{
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("pano.jpg")));
    rig.Frames(3);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Emptied first, so an image left from earlier cannot pass for the copy.
    clipboard->clear();
    shell::CommandContext context = Context();
    ASSERT_TRUE(shell::ExecuteCommand(res::kCmdEditCopy, context));
    const QImage copied = clipboard->image();
    ASSERT_EQ(copied.size(), rig.View().size());
    // The view's frame, as the surface holds it.
    const QImage frame = shell::CQtDeviceContext::WrapSurface(rig.Tour().Surface());
    ASSERT_FALSE(frame.isNull());
    const QImage shown = frame.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    // The bounds of both images limit the loop, so no pixel is read outside either. The mask
    // 0xffffff drops the top byte, which holds alpha, and compares red, green and blue. Each
    // unequal pixel adds 1 to the count.
    for (int y = 0; y < shown.height() && y < copied.height(); ++y)
        for (int x = 0; x < shown.width() && x < copied.width(); ++x)
            differing += (copied.pixel(x, y) & 0xffffff) != (shown.pixel(x, y) & 0xffffff);
    EXPECT_EQ(differing, 0);
}

TEST_F(Printing, CopyWithoutASceneLeavesTheClipboardEmpty)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Gives the clipboard something to lose: the copy has to clear it, not merely add no image.
    clipboard->setText("left over");
    rig.View().OnEditCopy();
    EXPECT_TRUE(clipboard->image().isNull());
    EXPECT_TRUE(clipboard->text().isEmpty());
    // The command itself waits for a scene.
    shell::CommandContext context = Context();
    EXPECT_FALSE(shell::CommandStateOf(res::kCmdEditCopy, context).enabled);
}

} // namespace
} // namespace vorlinde::test
