// The viewer prints a 6000 x 600 panorama into a PDF file in all three
// modes; poppler's pdftoppm turns the pages back into pixels, and the test
// checks where the panorama's pixels landed: the margins, the strips from
// top to bottom, and page slices that join without a gap or a repeated column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QPageSize>
#include <QPrinter>

#include "imaging/MemoryImage.h"
#include "scene/PrintLayout.h"
#include "shell/ViewerRig.h"
#include "support/ToolRunner.h"

namespace vorlinde::test {
namespace {

constexpr int kDeviceDpi = 600; // 8 x 11 in: the 4800 x 6600 page
constexpr int kMargin = 216;    // 5 % of the printable 4320
constexpr int kWindow = 8; // columns searched either side

struct Rgb {
    int r = 0, g = 0, b = 0;
};

bool IsWhite(const Rgb& c) { return c.r == 255 && c.g == 255 && c.b == 255; }

int Distance(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// pdftoppm smooths pictures it enlarges less than four times: a page pixel
// is its source pixel blended with the neighbours, so it lies within their
// range on every channel.
using SourceFunction = std::function<Rgb(int x, int y)>;
bool WithinNeighbours(const Rgb& got, const SourceFunction& source, int x, int y, int width, int height)
{
    Rgb low{255, 255, 255}, high{0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (x + dx < 0 || y + dy < 0 || x + dx >= width || y + dy >= height)
                continue;
            const Rgb c = source(x + dx, y + dy);
            low = {std::min(low.r, c.r), std::min(low.g, c.g), std::min(low.b, c.b)};
            high = {std::max(high.r, c.r), std::max(high.g, c.g), std::max(high.b, c.b)};
        }
    return got.r >= low.r - 1 && got.r <= high.r + 1 && got.g >= low.g - 1 && got.g <= high.g + 1 &&
           got.b >= low.b - 1 && got.b <= high.b + 1;
}

// The top left of one PDF page as pdftoppm paints it at `dpi`.
struct Raster {
    int dpi = 0;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Rgb At(int x, int y) const
    {
        const size_t i = (size_t(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // The pixel that covers device pixel (x, y) of the page.
    Rgb Device(int x, int y) const { return At(x * dpi / 600, y * dpi / 600); }
};

bool HavePdftoppm() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

// Page `page` (from 1) of pdf at dpi, the crop x, y, w, h in its pixels; an
// empty raster when there is no such page.
Raster Rasterise(const std::string& pdf, int page, int dpi, int x, int y, int w, int h,
                 const std::filesystem::path& scratch)
{
    const std::string prefix = (scratch / "page").string();
    std::filesystem::remove(prefix + ".ppm");
    const std::string command = "pdftoppm -q -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
                                " -l " + std::to_string(page) + " -x " + std::to_string(x) + " -y " +
                                std::to_string(y) + " -W " + std::to_string(w) + " -H " + std::to_string(h) + " " +
                                vorlinde::test::Quote(pdf) + " " + vorlinde::test::Quote(prefix) + " 2>/dev/null";
    Raster raster;
    raster.dpi = dpi;
    if (std::system(command.c_str()) != 0)
        return raster;
    std::FILE* file = std::fopen((prefix + ".ppm").c_str(), "rb");
    if (!file)
        return {};
    int maxValue = 0;
    const bool header = std::fscanf(file, "P6 %d %d %d", &raster.width, &raster.height, &maxValue) == 3 &&
                        std::fgetc(file) != EOF && raster.width > 0 && raster.height > 0;
    if (header) {
        raster.rgb.resize(size_t(raster.width) * raster.height * 3);
        if (std::fread(raster.rgb.data(), 1, raster.rgb.size(), file) != raster.rgb.size())
            raster.rgb.clear();
    }
    std::fclose(file);
    if (raster.rgb.empty())
        return {};
    return raster;
}

// A triangle wave rising `slope` a column, so neighbours always differ.
int Triangle(int x, int slope)
{
    const int period = 2 * (255 / slope);
    const int t = x % period;
    return slope * (t <= period / 2 ? t : period - t);
}

// The 6000 x 600 panorama: red and green tell the columns apart without a
// jump anywhere (the file is a JPEG), blue the rows. Made once.
const std::vector<uint8_t>& SyntheticPanorama()
{
    static const std::vector<uint8_t> bytes = [] {
        vorlinde::test::JpegSpec spec;
        spec.width = 6000;
        spec.height = 600;
        spec.fullChroma = true;
        spec.quality = 98;
        return vorlinde::test::EncodeJpeg(spec, vorlinde::test::MakeSamples(6000, 600, 3, [](uint32_t x, uint32_t y, int c) {
                                       return uint8_t(c == 0   ? Triangle(int(x), 3)
                                                      : c == 1 ? Triangle(int(x) + 40, 2)
                                                               : 20 + y * 200 / 599);
                                   }));
    }();
    return bytes;
}

class PrintPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HavePdftoppm())
            GTEST_SKIP() << "pdftoppm (poppler-utils, installed by scripts/install-deps.sh) is not installed";
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        ASSERT_TRUE(rig.Start());
        const std::string picture = rig.folder.Write("pano_vtc_360.jpg", SyntheticPanorama());
        ASSERT_TRUE(rig.App().OpenDocumentFile(picture));
        ASSERT_EQ(reference.LoadFile(picture.c_str(), nullptr), 0);
        ASSERT_EQ(reference.depth, 24u);
        QPrinter& printer = rig.App().Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(kDeviceDpi);
        printer.setPageSize(QPageSize(QSizeF(8, 11), QPageSize::Inch));
        printer.setFullPage(true);
        ASSERT_EQ(printer.width(), 4800);
        ASSERT_EQ(printer.height(), 6600);
    }

    // Prints in mode with the viewer's own print path; the PDF's path.
    std::string Print(int mode, int strips = 1)
    {
        const std::string pdf = (rig.folder.Root() / ("mode" + std::to_string(mode) + ".pdf")).string();
        rig.App().Printer().setOutputFileName(QString::fromStdString(pdf));
        rig.App().printMode = mode;
        rig.App().printStrips = strips;
        EXPECT_TRUE(rig.View().OnFilePrint(true));
        return pdf;
    }

    // The panorama columns device row y of a page shows from left to right,
    // each once: every page pixel across the printed width is matched to the
    // nearest of the columns about where it lies. `count` columns from
    // panorama column `first`, panorama row `row`, printed at `scale`.
    std::vector<int> ColumnsAlong(const Raster& page, int y, double scale, int first, int count, int row) const
    {
        std::vector<int> columns;
        const int from = kMargin * page.dpi / 600;
        const int to = int((kMargin + count * scale) * page.dpi / 600);
        for (int k = from; k < to; ++k) {
            const Rgb got = page.At(k, y * page.dpi / 600);
            const int guess = int((k + 0.5) * 600 / page.dpi - kMargin) / scale;
            int best = -1, bestDistance = 1 << 30;
            for (int c = std::max(0, guess - 2); c <= std::min(count - 1, guess + 2); ++c) {
                const int d = Distance(got, Source(first + c, row));
                if (d < bestDistance) {
                    best = c;
                    bestDistance = d;
                }
            }
            if (columns.empty() || columns.back() != first + best)
                columns.push_back(first + best);
        }
        return columns;
    }

    // The panorama column within 8 of `guess` that device pixel (x, y) shows best.
    int NearestColumn(const Raster& page, int x, int y, int guess, int row) const
    {
        const Rgb got = page.Device(x, y);
        int best = -1, bestDistance = 1 << 30;
        for (int c = std::max(0, guess - kWindow); c <= std::min(5999, guess + kWindow); ++c)
            if (const int d = Distance(got, Source(c, row)); d < bestDistance) {
                best = c;
                bestDistance = d;
            }
        return best;
    }

    // "" when the columns are first, first + 1, ... count of them; else where they are not.
    static std::string Gaps(const std::vector<int>& columns, int first, int count)
    {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] != first + int(i)) {
                std::string around;
                for (size_t j = i > 2 ? i - 2 : 0; j < columns.size() && j < i + 3; ++j)
                    around += " " + std::to_string(columns[j]);
                return "at " + std::to_string(first + int(i)) + ":" + around;
            }
        if (int(columns.size()) != count)
            return "ends at " + std::to_string(columns.empty() ? -1 : columns.back());
        return "";
    }

    // The panorama pixel (x, y) as the picture file has it.
    Rgb Source(int x, int y) const
    {
        const uint8_t* p = reference.Pixels() + size_t(y) * reference.stride + size_t(x) * 3;
        return {p[2], p[1], p[0]};
    }

    // The page at dpi, down to device row `bottom`.
    Raster Page(const std::string& pdf, int page, int dpi, int bottom = 6600)
    {
        return Rasterise(pdf, page, dpi, 0, 0, 4800 * dpi / 600, bottom * dpi / 600, rig.folder.Root());
    }

    static int Centre(double scale, int source) { return int(kMargin + (source + 0.5) * scale); }

    ViewerRig rig;
    CMemoryImage reference;
};

TEST_F(PrintPdf, StripsStackTopToBottomInsideTheMargins)
{
    const std::string pdf = Print(kPrintStrips, 3);
    const double scale = 2.16; // 2000 wide into the printable 4320
    const Raster page = Page(pdf, 1, 300, kMargin + 3888 + 8);
    ASSERT_EQ(page.width, 2400);
    // Above the first strip: white.
    for (int x : {0, 100, 2000, 4799})
        EXPECT_TRUE(IsWhite(page.Device(x, kMargin - 4))) << x;
    for (int strip = 0; strip < 3; ++strip) {
        // Rows off the strips' edges, which the smoothing blends with the next strip.
        for (int row : {2, 299, 597}) {
            SCOPED_TRACE(::testing::Message() << "strip " << strip << " row " << row);
            const int y = Centre(scale, strip * 600 + row);
            EXPECT_TRUE(IsWhite(page.Device(kMargin - 4, y)));
            // The strip's columns where they belong (pdftoppm smooths at
            // this size, so a page pixel is matched to its nearest column).
            for (int x : {2, 500, 1000, 1500, 1997})
                EXPECT_NEAR(NearestColumn(page, Centre(scale, x), y, strip * 2000 + x, row), strip * 2000 + x, 2) << x;
            // Nothing right of the strip.
            EXPECT_TRUE(IsWhite(page.Device(kMargin + 4320 + 4, y)));
        }
    }
    EXPECT_TRUE(IsWhite(page.Device(Centre(scale, 1000), kMargin + 3888 + 4)));
    // One page only.
    EXPECT_EQ(Rasterise(pdf, 2, 10, 0, 0, 10, 10, rig.folder.Root()).width, 0);
}

TEST_F(PrintPdf, PageSlicesJoinWithoutGapOrRepeatedColumn)
{
    const std::string pdf = Print(kPrintPages);
    const PrintPageCount count = CountPrintPages(4800, 6600, 600, 6000);
    ASSERT_EQ(count.columns, 436);
    ASSERT_EQ(count.pages, 14);
    const double scale = 4316.0 / 436;
    int next = 0; // the first panorama column the next page must show
    for (int page = 1; page <= count.pages; ++page) {
        SCOPED_TRACE(page);
        const int width = std::min(436, 6000 - next);
        // Four pixels to a panorama pixel: pdftoppm does not smooth at that
        // size, so every column shows as itself.
        const Raster sheet = Page(pdf, page, 250);
        ASSERT_GT(sheet.width, 0);
        EXPECT_TRUE(IsWhite(sheet.Device(kMargin / 2, kMargin / 2)));
        for (int row : {0, 300, 599}) {
            const int y = Centre(scale, row);
            EXPECT_TRUE(IsWhite(sheet.Device(kMargin - 6, y)));
            // The page goes on exactly where the one before ended.
            EXPECT_EQ(Gaps(ColumnsAlong(sheet, y, scale, next, width, row), next, width), "");
            // Right of the slice the page is white: a short last page ends there.
            EXPECT_TRUE(IsWhite(sheet.Device(int(kMargin + width * scale) + 6, y)));
        }
        next += width;
    }
    EXPECT_EQ(next, 6000);
    EXPECT_EQ(Rasterise(pdf, count.pages + 1, 10, 0, 0, 10, 10, rig.folder.Root()).width, 0);
}

TEST_F(PrintPdf, TheViewKeepsItsProportionsOnThePage)
{
    const std::string pdf = Print(kPrintCurrentView);
    const CDibSurface& frame = rig.Tour().Surface();
    const int width = rig.View().width(), height = rig.View().height();
    ASSERT_EQ(frame.Width(), width);
    const double scale = 4320.0 / width;
    ASSERT_LE(height * scale, 5940);
    const SourceFunction shown = [&](int x, int y) {
        const uint8_t* p = frame.Pixels() + size_t(y) * frame.Stride() + size_t(x) * (frame.Depth() / 8);
        return Rgb{p[2], p[1], p[0]};
    };
    const Raster page = Page(pdf, 1, 300);
    ASSERT_GT(page.width, 0);
    for (int y : {0, height / 2, height - 1}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(IsWhite(page.Device(kMargin - 4, Centre(scale, y))));
        for (int x : {0, width / 3, width - 1})
            EXPECT_TRUE(WithinNeighbours(page.Device(Centre(scale, x), Centre(scale, y)), shown, x, y, width, height))
                << x;
    }
    EXPECT_TRUE(IsWhite(page.Device(Centre(scale, width / 2), int(kMargin + height * scale) + 4)));
}

} // namespace
} // namespace vorlinde::test
