/*
 * Reads the print options and prints the tour's current scene, either one page as a PNG or all
 * pages as a PDF. ParsePrintOption fills a PrintOptions one argument at a time and works in both
 * builds; PrintScene then does the work, or just gives a reason when VORLINDE_RENDER_PRINTS is not
 * defined. With Qt, both outputs take the same path: a request made from the scene and the sheet's
 * size gives the page count and the layout, and PaintPrintPage draws a page from them. The tour is
 * rendered through a callback while a page is painted.
 */
#include "PrintPages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef VORLINDE_RENDER_PRINTS
#include <filesystem>
#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "imaging/ImageWriter.h"
#include "scene/SceneNode.h"
#include "shell/CommandLine.h"
#include "shell/PrintPagePainter.h"
#include "shell/ResourceLibrary.h"
#include "tour/TourManager.h"
#endif

const char kPrintUsage[] =
    "  --print-mode view|strips|pages  print the scene as the viewer does, into -o OUT.pdf (every\n"
    "                           page) or OUT.png (one page); the scene must be a cylinder\n"
    "  --strips N               strips of --print-mode strips, default 1\n"
    "  --page-size WxH          the page in device pixels, default 4800x6600 (8 x 11 in at 600 dpi)\n"
    "  --page K                 the page a PNG shows, default 1\n";

// An accepted option leaves i on its value, not behind it. When the value is missing i stays on
// the option; when the value is wrong i has already moved.
int ParsePrintOption(int argc, char** argv, int& i, PrintOptions& o, std::string& problem)
{
    const std::string a = argv[i];
    if (a != "--print-mode" && a != "--strips" && a != "--page-size" && a != "--page")
        return 0;
    if (i + 1 >= argc) {
        problem = a + " needs a value";
        return -1;
    }
    const std::string v = argv[++i];
    // Takes a number only if the whole text is one: "" and "3x" fail. strtol clamps a number too
    // large for a long, which the range check then rejects. On failure out keeps its old value.
    auto number = [&](int low, int high, int& out) {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (end == v.c_str() || *end != '\0' || n < low || n > high)
            return false;
        out = int(n);
        return true;
    };
    // Only --print-mode asks for printing. The other options change settings and leave requested
    // as it was.
    o.requested = o.requested || a == "--print-mode";
    if (a == "--print-mode") {
        if (v == "view") o.mode = 0;
        else if (v == "strips") o.mode = 1;
        else if (v == "pages") o.mode = 2;
        else { problem = "--print-mode must be view, strips or pages"; return -1; }
    } else if (a == "--strips") {
        if (!number(1, 100000, o.strips)) { problem = "--strips needs a count from 1"; return -1; }
    } else if (a == "--page") {
        if (!number(1, 1000000, o.page)) { problem = "--page needs a page number from 1"; return -1; }
    } else {
        int w = 0, h = 0;
        char extra = 0;
        // The extra %c catches text after the height: "4800x6600" converts two items,
        // "4800x6600px" three and "4800" one, and only two is accepted.
        if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 10 || h < 10 || w > 30000 || h > 30000) {
            problem = "--page-size must be WxH with both between 10 and 30000";
            return -1;
        }
        o.pageWidth = w;
        o.pageHeight = h;
    }
    return 1;
}

#ifndef VORLINDE_RENDER_PRINTS

bool PrintScene(vorlinde::CTourManager&, const PrintOptions&, const std::string&, std::string& reason)
{
    reason = "this vorlinde-render was built without Qt, which printing needs";
    return false;
}

#else

namespace {

using namespace vorlinde;

// Device pixels per inch of the PDF pages.
constexpr int kPdfResolution = 600;

// Prefers the text from the resource library and falls back to the fixed sentence when the library
// does not load or its string is empty, so the reason is never blank. The load error itself is
// dropped.
std::string NotCylinderText()
{
    std::string error;
    if (auto library = shell::CResourceLibrary::Load(&error)) {
        const std::string text = library->StringUtf8(res::kStrNotCylinder);
        if (!text.empty())
            return text;
    }
    return "Only cylinder panoramas can be printed.";
}

// Ignores case in text only, so suffix must be given in lower case: ".png" matches "OUT.PNG". The
// length check comes first because the subtraction would wrap around for a shorter text.
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}

} // namespace

bool PrintScene(CTourManager& tour, const PrintOptions& o, const std::string& output, std::string& reason)
{
    // Printing needs Qt's painting but never a window; Qt's own notes stay
    // off standard error, which carries the one line of a failure.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    shell::QuietQtMessages();
    // QGuiApplication keeps referring to argc and argv for as long as it lives, hence the static
    // storage.
    static int argc = 1;
    static char name[] = "vorlinde-render";
    static char* argv[] = {name, nullptr};
    // An application that already exists is used and left alone; one made here ends with this
    // function. The platform variable above must be set before the constructor, which picks the
    // platform.
    std::unique_ptr<QGuiApplication> qt;
    if (!QCoreApplication::instance())
        qt = std::make_unique<QGuiApplication>(argc, argv);

    CSceneNode* scene = tour.CurrentScene();
    if (!scene || !scene->IsLoaded()) {
        reason = "the tour has no scene to print";
        return false;
    }
    if (scene->GetProjection() != 0) {
        reason = NotCylinderText();
        return false;
    }
    shell::PrintedPage page;
    page.mode = o.mode;
    page.strips = o.strips;
    page.picturePath = scene->Key();
    // Holds the tour by reference, which is enough because page does not outlive this call. The
    // frame is rendered before it is painted, so the page shows the current state.
    page.drawView = [&tour](platform::IDeviceContext& dc) {
        tour.RenderFrame();
        tour.Paint(dc);
    };

    // Any other ending, or none, is printed as a PDF.
    if (EndsWith(output, ".png")) {
        QImage sheet(o.pageWidth, o.pageHeight, QImage::Format_RGB32);
        if (sheet.isNull()) {
            reason = "no memory for a page of that size";
            return false;
        }
        const PrintRequest request =
            shell::PrintRequestFor(*scene, o.mode, o.strips, false, sheet.width(), sheet.height());
        // How many pages there are depends on the mode, the strips and the sheet's size, so --page
        // can be checked only here and not while parsing.
        const int pages = shell::PrintedPageCount(request);
        if (o.page > pages) {
            reason = "there is no page " + std::to_string(o.page) + " (the scene prints on " + std::to_string(pages) +
                     (pages == 1 ? " page)" : " pages)");
            return false;
        }
        // A new QImage has undefined pixels; whatever the page does not paint must be white.
        sheet.fill(Qt::white);
        page.pageIndex = o.page - 1;
        {
            // The block ends the painter before the pixels are read for the PNG.
            QPainter painter(&sheet);
            shell::PaintPrintPage(painter, LayOutPrintPage(request), page);
        }
        if (!WritePng(output, sheet.constBits(), sheet.width(), sheet.height(), int(sheet.bytesPerLine()), 32)) {
            reason = "cannot write " + output;
            return false;
        }
        return true;
    }

    // The PDF is written beside its place and moved there when complete.
    const std::string part = output + ".part";
    bool painted = false;
    {
        // The writer lives in this block so that it has finished and closed the file before the
        // rename.
        QPdfWriter pdf(QString::fromStdString(part));
        pdf.setResolution(kPdfResolution);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 600 pixels per inch the default 4800 x 6600 becomes 8 x 11 inches. ExactMatch keeps
        // Qt from replacing the size by a similar standard one. Margins and size are set before
        // the painter begins, and the request below takes its width and height from them.
        pdf.setPageSize(QPageSize(QSizeF(double(o.pageWidth) / kPdfResolution, double(o.pageHeight) / kPdfResolution),
                                  QPageSize::Inch, QString(), QPageSize::ExactMatch));
        pdf.setCreator("vorlinde-render");
        QPainter painter;
        if (painter.begin(&pdf)) {
            const PrintRequest request = shell::PrintRequestFor(*scene, o.mode, o.strips, false, pdf.width(), pdf.height());
            const int pages = shell::PrintedPageCount(request);
            const PrintMapping mapping = LayOutPrintPage(request);
            for (int i = 0; i < pages; ++i) {
                // The writer starts with a first page of its own, so three pages need two calls.
                if (i > 0)
                    pdf.newPage();
                page.pageIndex = i;
                shell::PaintPrintPage(painter, mapping, page);
            }
            painted = painter.end();
        }
    }
    std::error_code error;
    // Without a painted PDF the rename is skipped. Otherwise the comma makes the condition the
    // rename's error code, and a failed rename takes the same way out.
    if (!painted || (std::filesystem::rename(part, output, error), error)) {
        // Clears away the partial file; whether that works is not looked at, since the failure is
        // reported either way.
        std::filesystem::remove(part, error);
        reason = "cannot write " + output;
        return false;
    }
    return true;
}

#endif
