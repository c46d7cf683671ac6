// The page arithmetic of printing and the sheets cut from the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/DibSurface.h"
#include "scene/PrintLayout.h"
#include "scene/PrintSheets.h"
#include "support/BmpWriter.h"
#include "support/TempFolder.h"

namespace vorlinde {
namespace {

// ---- Page count of mode 2 ----

struct PageCountCase {
    const char* what;
    int pageWidth, pageHeight, panoramaHeight, panoramaLength;
    // A panorama or page without size gives 0 for both, not an error.
    int columns, pages;
};

// The printable part is nine tenths of the page each way, and columns is how much panorama fits
// its width when the panorama's height fills its height. For 4800 x 6600 and a height of 600 that
// is 4320 * 600 / 5940 = 436, rounded down; 6000 / 436 is 13.8, rounded up to 14 pages.
TEST(PrintPageCount, ColumnsAndPagesForThePageAndThePanorama)
{
    // A panorama shorter than one page limits columns to its own length, 300 instead of 436. 4360
    // and 4361 lie on either side of the rounding up.
    const PageCountCase cases[] = {
        {"the usual page and panorama", 4800, 6600, 600, 6000, 436, 14},
        {"a panorama that fills its last page", 4800, 6600, 600, 4360, 436, 10},
        {"one column past full pages", 4800, 6600, 600, 4361, 436, 11},
        {"shorter than one page's columns", 4800, 6600, 600, 300, 300, 1},
        {"taller than the printable height", 4800, 6600, 8000, 20000, 5818, 4},
        {"landscape page", 6600, 4800, 600, 6000, 825, 8},
        {"no panorama", 4800, 6600, 0, 0, 0, 0},
        {"no page", 0, 6600, 600, 6000, 0, 0},
    };
    for (const PageCountCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PrintPageCount count = CountPrintPages(c.pageWidth, c.pageHeight, c.panoramaHeight, c.panoramaLength);
        EXPECT_EQ(count.columns, c.columns);
        EXPECT_EQ(count.pages, c.pages);
    }
}

// ---- Page mapping ----

PrintRequest Request(int mode, int panoramaHeight, int panoramaLength, int strips = 1)
{
    PrintRequest r;
    r.mode = mode;
    r.strips = strips;
    r.pageWidth = 4800;
    r.pageHeight = 6600;
    r.panoramaHeight = panoramaHeight;
    r.panoramaLength = panoramaLength;
    return r;
}

// The window is the picture's extent and the viewport the extent it takes on the page. stripWidth
// is 0 in the pages mode, columns is 0 in the strip and view modes.
struct MappingCase {
    const char* what;
    PrintRequest request;
    int windowWidth, windowHeight, viewportWidth, viewportHeight, stripWidth, columns;
};

// The scale is the smaller of printable width over window width and printable height over window
// height, and the viewport is the window at that scale, rounded down. The 640 x 480 view gets
// min(6.75, 12.375) = 6.75 and so 4320 x 3240; the 300 x 800 one gets 7.425 and so 2227 x 5940.
TEST(PrintMapping, WindowAndViewportExtentsByMode)
{
    PrintRequest view = Request(kPrintCurrentView, 600, 6000);
    view.viewWidth = 640;
    view.viewHeight = 480;
    PrintRequest tallView = view;
    tallView.viewWidth = 300;
    tallView.viewHeight = 800;
    PrintRequest wideView = view;
    wideView.viewWidth = 8640;
    wideView.viewHeight = 480;
    PrintRequest preview = Request(kPrintStrips, 600, 6000, 3);
    preview.preview = true;
    // Three strips share the screen's 800, 266 each. Their height shrinks in proportion, 600 * 266
    // / 2000 = 79, and three of them stack to the 237 in the table.
    preview.screenWidth = 800;
    // Ten strips of 600 columns stack to 6000 rows. At the width's scale of 7.2 only 825 rows fit
    // into 5940, so the window becomes 82 x 825 and takes 590 across.
    const MappingCase cases[] = {
        // Three strips 2000 x 600 stacked, scaled 2.16 into the printable 4320 x 5940.
        {"three strips", Request(kPrintStrips, 600, 6000, 3), 2000, 1800, 4320, 3888, 2000, 0},
        {"one strip longer than the page is wide", Request(kPrintStrips, 600, 12000, 1), 4320, 600, 4320, 600, 4320, 0},
        // Strips so many that their stack is taller than the page: the
        // rectangle shrinks to fill the height at the same scale.
        {"strips too tall", Request(kPrintStrips, 600, 6000, 10), 82, 825, 590, 5940, 82, 0},
        {"no strips count as one", Request(kPrintStrips, 600, 3000, 0), 3000, 600, 4320, 864, 3000, 0},
        {"preview strips follow the screen width", preview, 266, 237, 4320, 3849, 266, 0},
        {"view", view, 640, 480, 4320, 3240, 640, 0},
        // A view taller than the page's proportions is fitted to the height, whole.
        {"tall view", tallView, 300, 800, 2227, 5940, 300, 0},
        {"view wider than the page", wideView, 8640, 480, 4320, 240, 8640, 0},
        {"pages", Request(kPrintPages, 600, 6000), 436, 600, 4316, 5940, 0, 436},
        {"pages of a short panorama", Request(kPrintPages, 600, 300), 300, 600, 2970, 5940, 0, 300},
        {"pages of a panorama taller than the page", Request(kPrintPages, 8000, 20000), 5818, 8000, 4319, 5940, 0,
         5818},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PrintMapping page = LayOutPrintPage(c.request);
        ASSERT_TRUE(page.mapped);
        EXPECT_EQ(page.windowWidth, c.windowWidth);
        EXPECT_EQ(page.windowHeight, c.windowHeight);
        EXPECT_EQ(page.viewportWidth, c.viewportWidth);
        EXPECT_EQ(page.viewportHeight, c.viewportHeight);
        EXPECT_EQ(page.stripWidth, c.stripWidth);
        EXPECT_EQ(page.columns, c.columns);
        // A 5 % margin of the printable width at the left and the top.
        EXPECT_EQ(page.originX, 216);
        // The top margin comes from the width too: 5 % of 4320 is 216, where 5 % of 5940 would be
        // 297.
        EXPECT_EQ(page.originY, 216);
        // The mapped rectangle stays inside the printable part of the page.
        EXPECT_LE(page.windowWidth * page.scale, 4320.0 + 1e-9);
        EXPECT_LE(page.windowHeight * page.scale, 5940.0 + 1e-9);
    }
}

// The scale is taken from the whole-numbered viewport: 4316 / 436 is a little under 5940 / 600 =
// 9.9, because the width was rounded down from 4316.4. The strips fill the printable width, so
// theirs is exactly 4320 / 2000.
TEST(PrintMapping, IsotropicScaleIsTheSmallerRatio)
{
    const PrintMapping page = LayOutPrintPage(Request(kPrintPages, 600, 6000));
    EXPECT_DOUBLE_EQ(page.scale, 4316.0 / 436);
    const PrintMapping strips = LayOutPrintPage(Request(kPrintStrips, 600, 6000, 3));
    EXPECT_DOUBLE_EQ(strips.scale, 2.16);
}

TEST(PrintMapping, NothingToMapLeavesThePageEmpty)
{
    PrintRequest noView = Request(kPrintCurrentView, 600, 6000);
    PrintRequest noPage = Request(kPrintPages, 600, 6000);
    noPage.pageWidth = 0;
    // One-column strips stacked 20 deep cannot be shrunk to the page's height.
    PrintRequest moreStripsThanColumns = Request(kPrintStrips, 4, 20, 50);
    // The fifty strips are cut back to 20, one column wide and 80 rows together. At a scale of
    // 4320 only one row fits into 5940, which leaves a width of 1 / 80, rounded down to 0.
    for (const PrintRequest& r :
         {noView, noPage, moreStripsThanColumns, Request(7, 600, 6000), Request(kPrintPages, 0, 0),
          Request(kPrintStrips, 600, 0, 3)})
        EXPECT_FALSE(LayOutPrintPage(r).mapped) << r.mode;
}

// ---- Strips and slices ----

TEST(PrintStrips, CountResizeAndSheetSize)
{
    EXPECT_EQ(UsableStrips(3, 6000), 3);
    EXPECT_EQ(UsableStrips(0, 6000), 1);
    EXPECT_EQ(UsableStrips(-4, 6000), 1);
    EXPECT_EQ(UsableStrips(50, 20), 20);

    // The result is 0 where the strips need no resizing, as 6000 / 3 is 2000 already. Otherwise
    // the height follows the width: 600 * 4320 / 12000 = 216.
    EXPECT_EQ(StripResizeHeight(6000, 600, 3, 2000), 0);
    EXPECT_EQ(StripResizeHeight(12000, 600, 1, 4320), 216);
    EXPECT_EQ(StripResizeHeight(6000, 600, 3, 266), 79);
    EXPECT_EQ(StripResizeHeight(6000, 600, 3, 0), 0);

    const StripSheet three = StripSheetOf(6000, 600, 3);
    EXPECT_EQ(three.stripWidth, 2000);
    EXPECT_EQ(three.width, 2000);
    EXPECT_EQ(three.height, 1800);
    // A remainder of columns is left out, as the strips are equally wide.
    const StripSheet odd = StripSheetOf(10, 2, 3);
    EXPECT_EQ(odd.stripWidth, 3);
    EXPECT_EQ(odd.height, 6);
    const StripSheet many = StripSheetOf(20, 4, 50);
    EXPECT_EQ(many.stripWidth, 1);
    EXPECT_EQ(many.height, 80);
}

// Here next is the first column not yet printed, so a gap, an overlap or an empty page fails at
// its index. The page count and the mapping come from separate functions and must agree on
// columns.
TEST(PrintSlices, PagesJoinWithoutGapOrRepeatedColumn)
{
    struct Panorama {
        int pageWidth, pageHeight, height, length;
    };
    const Panorama panoramas[] = {
        {4800, 6600, 600, 6000}, {4800, 6600, 600, 4360}, {4800, 6600, 600, 300},
        {4800, 6600, 8000, 20000}, {4961, 7016, 517, 9973}, {100, 100, 1, 1},
    };
    for (const Panorama& p : panoramas) {
        SCOPED_TRACE(p.length);
        const PrintPageCount count = CountPrintPages(p.pageWidth, p.pageHeight, p.height, p.length);
        PrintRequest request = Request(kPrintPages, p.height, p.length);
        request.pageWidth = p.pageWidth;
        request.pageHeight = p.pageHeight;
        const PrintMapping page = LayOutPrintPage(request);
        EXPECT_EQ(page.columns, count.columns);
        int next = 0;
        for (int i = 0; i < count.pages; ++i) {
            const PageSlice slice = PageSliceOf(p.length, page.columns, i);
            EXPECT_EQ(slice.left, next) << i;
            EXPECT_GT(slice.width, 0) << i;
            EXPECT_LE(slice.width, page.columns) << i;
            next = slice.left + slice.width;
        }
        EXPECT_EQ(next, p.length);
        EXPECT_EQ(PageSliceOf(p.length, page.columns, count.pages).width, 0);
    }
    // Page 13 starts at 13 * 436 = 5668 and has 332 columns left. Being narrower than a full page
    // is what sets last.
    EXPECT_TRUE(PageSliceOf(6000, 436, 13).last);
    EXPECT_EQ(PageSliceOf(6000, 436, 13).width, 332);
    // Full to the end: the last page is not a short one.
    EXPECT_FALSE(PageSliceOf(4360, 436, 9).last);
    EXPECT_EQ(PageSliceOf(4360, 436, 9).width, 436);
}

// A 24-bit bitmap whose pixel (x, y) has blue x and green y.
std::string CoordinatePicture(const test::TempFolder& folder, int width, int height)
{
    test::BmpSpec spec;
    spec.width = width;
    // A negative height stores the rows from the top down, so y counts from the top of the
    // picture.
    spec.height = -height;
    spec.bits = test::PackRows(uint32_t(width), uint32_t(height), 24,
                                  [](uint32_t x, uint32_t y) { return x | y << 8 | 0x80u << 16; });
    return folder.Write("pano.bmp", test::BmpFile(spec));
}

// (blue, green) of a sheet pixel: the picture's (x, y) it came from.
std::pair<int, int> SourceOf(const CDibSurface& sheet, int x, int y)
{
    // Takes the sheet as 24-bit with its top row first in memory; the stride, not the width, leads
    // from row to row.
    const uint8_t* pixel = sheet.Pixels() + size_t(y) * sheet.Stride() + size_t(x) * 3;
    return {pixel[0], pixel[1]};
}

TEST(PrintSheets, StripsStackTopToBottomFirstStripAtTheTop)
{
    test::TempFolder folder;
    const std::string picture = CoordinatePicture(folder, 12, 2);
    CDibSurface sheet;
    // The wanted width of 4 equals 12 / 3, so nothing is resized and each pixel still tells its
    // origin. Sheet pixel (1, 3) is row 1 of strip 1 and must come from (5, 1).
    ASSERT_TRUE(MakeStripSheet(picture, 3, 4, sheet));
    ASSERT_EQ(sheet.Width(), 4);
    ASSERT_EQ(sheet.Height(), 6);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(SourceOf(sheet, x, i * 2 + j), std::make_pair(i * 4 + x, j)) << i << " " << j;
}

TEST(PrintSheets, SliceOfAPageAndTheShortLastOne)
{
    test::TempFolder folder;
    const std::string picture = CoordinatePicture(folder, 10, 3);
    CDibSurface sheet;
    // Page 1 begins at column 4. Page 2 begins at 8 with two columns left, and its sheet is 2 wide
    // rather than padded to 4.
    ASSERT_TRUE(MakePageSlice(picture, 4, 1, sheet));
    EXPECT_EQ(sheet.Width(), 4);
    EXPECT_EQ(SourceOf(sheet, 0, 2), std::make_pair(4, 2));
    ASSERT_TRUE(MakePageSlice(picture, 4, 2, sheet));
    EXPECT_EQ(sheet.Width(), 2);
    EXPECT_EQ(sheet.Height(), 3);
    EXPECT_EQ(SourceOf(sheet, 1, 0), std::make_pair(9, 0));
}

TEST(PrintSheets, APictureThatCannotBeReadGivesAnEmptyPage)
{
    test::TempFolder folder;
    CDibSurface sheet;
    EXPECT_FALSE(MakeStripSheet((folder.Root() / "missing.bmp").string(), 2, 100, sheet));
    EXPECT_FALSE(MakePageSlice(folder.Write("broken.bmp", {'B', 'M', 1}), 4, 0, sheet));
    EXPECT_FALSE(sheet.HasBitmap());
}

} // namespace
} // namespace vorlinde
