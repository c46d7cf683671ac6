// The view's printing, print preview and copying to the clipboard.
#include "shell/VorlindeView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "scene/PrintLayout.h"
#include "scene/SceneNode.h"
#include "scene/ShellUtils.h"
#include "shell/PrintInfo.h"
#include "shell/PrintPagePainter.h"
#include "shell/QtDeviceContext.h"
#include "shell/ShellResources.h"
#include "shell/VorlindeApp.h"
#include "shell/VorlindeDoc.h"
#include "shell/VorlindePrintDialog.h"

namespace vorlinde::shell {

namespace {

// The one GetProjection value that OnPreparePrinting lets through; scenes with another one get a
// message instead of a print.
constexpr int kCylinder = 0;

// A PDF file without a name yet is proposed beside the user's documents,
// named after the scene's picture.
void ProposePdfName(QPrinter& printer, const std::string& picture)
{
    // A name that is already set stays; only an empty one is filled in.
    if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString base = QFileInfo(QString::fromStdString(picture)).completeBaseName();
    // Only the last suffix is dropped: hall.v2.jpg is proposed as hall.v2.pdf, and a scene without
    // a usable name as Vorlinde.pdf.
    printer.setOutputFileName(QDir(folder).filePath((base.isEmpty() ? QStringLiteral("Vorlinde") : base) + ".pdf"));
}

int ScreenWidth(const QWidget& widget)
{
    const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : widget.width();
}

} // namespace

bool CVorlindeView::OnFilePrint(bool direct)
{
    CPrintInfo info(app.Printer(), resources, window());
    info.direct = direct;
    // A failed preparation has already put its dialog away, so OnEndPrinting follows only a
    // successful one.
    if (!OnPreparePrinting(info))
        return false;
    const bool printed = PrintPages(info, info.printer);
    OnEndPrinting(info);
    return printed;
}

void CVorlindeView::OnFilePrintPreview()
{
    CPrintInfo info(app.Printer(), resources, window());
    info.preview = true;
    if (!OnPreparePrinting(info))
        return;
    QPrintPreviewDialog preview(&info.printer, window());
    preview.setObjectName("printPreview");
    // The preview can ask for its pages more than once, for instance after a change of page setup,
    // and each request runs the whole job again. The lambda holds info by reference, which works
    // because exec() returns only when the dialog has closed.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* printer) { PrintPages(info, *printer); });
    preview.exec();
    OnEndPrinting(info);
}

bool CVorlindeView::PrintPages(CPrintInfo& info, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    OnBeginPrinting(painter, info);
    // The range is fixed before the first page; each page's preparation
    // says whether it is still printed.
    const int first = info.preview ? info.GetMinPage() : info.GetFromPage();
    // A preview shows the full range; a print keeps to the pages asked for.
    const int last = info.preview ? info.GetMaxPage() : info.GetToPage();
    info.continuePrinting = true;
    bool started = false;
    for (int page = first; page <= last; ++page) {
        info.currentPage = page;
        OnPrepareDC(painter, info);
        if (!info.continuePrinting)
            break;
        // The printer starts on its first page, so a new one is begun only between pages: pages 2
        // to 3 need one call. Asking after OnPrepareDC has agreed avoids a blank sheet at the end.
        if (started)
            printer.newPage();
        started = true;
        OnPrint(painter, info);
    }
    painter.end();
    return true;
}

// Checks the printer, the scene and its projection before any dialog exists, so those early exits
// have nothing to undo. A direct print also makes the dialog object, to carry the mode and strips,
// but does not show it.
bool CVorlindeView::OnPreparePrinting(CPrintInfo& info)
{
    QPrinter& printer = info.printer;
    // Without a system printer a PDF file takes the output; only a job that
    // may not ask where (a direct print) has nowhere to go without one named.
    if (!CanPrintAtAll(printer) || (info.direct && !CanPrintDirectly(printer))) {
        ShowResourceMessage(resources, res::kStrNoPrinter, platform::kMbOk | platform::kMbIconWarning);
        return false;
    }
    CSceneNode* scene = doc.Tour().CurrentScene();
    if (!scene)
        return false;
    if (scene->GetProjection() != kCylinder) {
        ShowResourceMessage(resources, res::kStrNotCylinder, platform::kMbOk | platform::kMbIconWarning);
        return false;
    }
    DebugPrint("OnPreparePrinting\n");
    if (!info.preview) {
        // The old dialog is destroyed first; assigning alone would build the new one while the old
        // still lived.
        printDialog.reset();
        printDialog = std::make_unique<CdlgVorlindePrint>(false, CPrintDialog::kDefaultFlags, printer, resources,
                                                          window());
        printDialog->mode = app.printMode;
        printDialog->strips = app.printStrips;
        // Kept so that the pointer in info can be put back before the dialog is destroyed.
        savedPrintDialog = info.printDialog;
        info.printDialog = printDialog.get();
    }
    const PrintPageCount count =
        CountPrintPages(printer.width(), printer.height(), int(scene->Image().width), int(scene->Image().height));
    // This is the count for printing across pages; OnPrepareDC cuts it to one page for the other
    // modes.
    info.SetMinPage(1);
    // With a count of 0 the range would be 1 to 0, and a preview would run no page at all.
    info.SetMaxPage(std::max(1, count.pages));

    // The platform's preparation: the dialog, unless previewing or printing directly.
    bool prepared = true;
    if (!info.preview && !info.direct) {
        // The name must be set before the dialog opens, so that the printer already has it then.
        ProposePdfName(printer, scene->Key());
        prepared = info.printDialog->DoModal() == CDialog::kIdOk;
    }
    // Only a confirmed dialog changes what is printed.
    if (prepared && !info.preview && printDialog && printDialog->mode != -1) {
        app.printMode = printDialog->mode;
        app.printStrips = printDialog->strips;
    }
    // Both callers skip OnEndPrinting after a failure, so the same clean-up is done here.
    if (!prepared && printDialog) {
        info.printDialog = savedPrintDialog;
        printDialog.reset();
    }
    return prepared;
}

void CVorlindeView::OnPrepareDC(QPainter& painter, CPrintInfo& info)
{
    // The base rule: a job without a known page count prints one page.
    info.continuePrinting = info.GetMaxPage() != 0xffff || info.currentPage == 1;
    const int mode = app.printMode;
    if (mode == kPrintCurrentView || mode == kPrintStrips) {
        info.SetMinPage(1);
        info.SetMaxPage(1);
        // If five pages were prepared, page 1 passes and page 2 sets this to false, which ends the
        // loop in PrintPages after one sheet.
        info.continuePrinting = info.currentPage <= 1;
    } else if (mode == kPrintPages) {
        if (CSceneNode* scene = doc.Tour().CurrentScene()) {
            const QPaintDevice* device = painter.device();
            // Counted again from the device being painted on, since its page size may differ from
            // the one seen at preparation. Without a scene the base rule above stands.
            const int pages = CountPrintPages(device->width(), device->height(), int(scene->Image().width),
                                              int(scene->Image().height))
                                  .pages;
            info.SetMinPage(1);
            info.SetMaxPage(pages);
            info.continuePrinting = info.currentPage <= pages;
        }
    }
}

void CVorlindeView::OnPrint(QPainter& painter, CPrintInfo& info)
{
    CSceneNode* scene = doc.Tour().CurrentScene();
    if (!scene)
        return;
    const QPaintDevice* device = painter.device();
    PrintRequest request =
        PrintRequestFor(*scene, app.printMode, app.printStrips, info.preview, device->width(), device->height());
    request.viewWidth = width();
    request.viewHeight = height();
    request.screenWidth = ScreenWidth(*this);
    PrintedPage page;
    page.mode = app.printMode;
    page.strips = app.printStrips;
    // Pages count from 1, the index from 0: page 3 has index 2.
    page.pageIndex = info.currentPage - 1;
    page.picturePath = scene->Key();
    // Renders a new frame for the page instead of taking over the one last painted in the window.
    page.drawView = [this](platform::IDeviceContext& dc) {
        doc.Step(0, false);
        doc.Tour().RenderFrame();
        doc.DrawScene(dc);
    };
    // Qt stacks override cursors, so this call and the restore below must stay paired.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PaintPrintPage(painter, LayOutPrintPage(request), page);
    QApplication::restoreOverrideCursor();
}

void CVorlindeView::OnEndPrinting(CPrintInfo& info)
{
    // A preview makes no dialog, so it has nothing to put back. The pointer is restored first, or
    // info would be left pointing at a destroyed dialog.
    if (printDialog) {
        info.printDialog = savedPrintDialog;
        printDialog.reset();
    }
}

void CVorlindeView::OnEditCopy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    if (!doc.HasScene()) {
        // Without a scene the earlier clipboard content goes as well, so a later paste cannot pass
        // it off as the view.
        clipboard->clear();
        return;
    }
    // The view as drawn, at its client size.
    QImage image(size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels; the fill leaves black wherever the scene does not draw.
    image.fill(Qt::black);
    {
        // The block ends the device context before the image is handed to the clipboard.
        CQtDeviceContext dc(&image);
        doc.DrawScene(dc);
    }
    clipboard->setImage(image);
}

} // namespace vorlinde::shell
