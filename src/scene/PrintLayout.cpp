#include "scene/PrintLayout.h"

#include <algorithm>
#include <cstdint>

namespace vorlinde {

namespace {

int Truncate(double value)
{
    if (!(value > 0))
        return 0;
    return value >= 2147483647.0 ? 2147483647 : int(value);
}

// Columns of a page: min(L, W * h / H). The ratio of the printable part of
// the page is the page's own, so the exact integer ratio serves the page
// count and the page layout alike: the two can never disagree by a column
// through rounding of 0.9 * W and 0.9 * H.
int ColumnsPerPage(int pageWidth, int pageHeight, int panoramaHeight, int panoramaLength)
{
    if (pageWidth <= 0 || pageHeight <= 0 || panoramaHeight <= 0 || panoramaLength <= 0)
        return 0;
    const int64_t columns = int64_t(pageWidth) * panoramaHeight / pageHeight;
    return int(std::clamp<int64_t>(columns, 1, panoramaLength));
}

// Step 4 of the layout for a source rectangle w x h: the scale that fills
// the printable width and, when that is too tall, the one that fills the
// printable height. A source whose picture is made to measure (the strips)
// is never scaled below 1 but made smaller instead; one drawn as it is (the
// view) is scaled to fit.
void FitSource(PrintMapping& page, int w, int h, double printableWidth, double printableHeight, bool shrinkSource)
{
    double s = printableWidth / w;
    if (s < 1 && shrinkSource) {
        s = 1;
        w = Truncate(printableWidth);
    }
    if (s * h > printableHeight) {
        if (shrinkSource) {
            // The strips are cut from a picture scaled to this smaller
            // rectangle, so it fills the height at the same scale.
            const double f = printableHeight / (s * h);
            w = Truncate(w * f);
            h = Truncate(h * f);
        }
        if (w <= 0 || h <= 0)
            return;
        s = printableHeight / h;
    }
    page.windowWidth = w;
    page.windowHeight = h;
    page.viewportWidth = Truncate(w * s);
    page.viewportHeight = Truncate(h * s);
    page.stripWidth = w;
    page.mapped = true;
}

} // namespace

PrintPageCount CountPrintPages(int pageWidth, int pageHeight, int panoramaHeight, int panoramaLength)
{
    const int columns = ColumnsPerPage(pageWidth, pageHeight, panoramaHeight, panoramaLength);
    if (columns <= 0)
        return {};
    return {columns, int((int64_t(panoramaLength) + columns - 1) / columns)};
}

int UsableStrips(int strips, int length)
{
    return std::max(1, std::min(strips, std::max(1, length)));
}

PrintMapping LayOutPrintPage(const PrintRequest& r)
{
    PrintMapping page;
    const double printableWidth = kPrintableShare * r.pageWidth;
    const double printableHeight = kPrintableShare * r.pageHeight;
    if (!(printableWidth >= 1) || !(printableHeight >= 1))
        return page;
    const int h0 = r.panoramaHeight;
    const int length = r.panoramaLength;
    switch (r.mode) {
    case kPrintCurrentView:
        if (r.viewWidth <= 0 || r.viewHeight <= 0)
            return page;
        // The whole view is drawn, so its rectangle is never shrunk: a view
        // taller than the page's proportions is fitted to the height.
        FitSource(page, r.viewWidth, r.viewHeight, printableWidth, printableHeight, false);
        break;
    case kPrintStrips: {
        if (h0 <= 0 || length <= 0)
            return page;
        const int n = UsableStrips(r.strips, length);
        int w = 0, h = 0;
        if (r.preview) {
            w = r.screenWidth / n;
            h = n * int(int64_t(w) * n * h0 / length);
        } else {
            w = length / n;
            h = int(std::min<int64_t>(int64_t(h0) * n, 2147483647));
        }
        if (w <= 0 || h <= 0)
            return page;
        FitSource(page, w, h, printableWidth, printableHeight, true);
        break;
    }
    case kPrintPages: {
        const int columns = ColumnsPerPage(r.pageWidth, r.pageHeight, h0, length);
        if (columns <= 0)
            return page;
        const double s = printableHeight / h0;
        page.windowWidth = columns;
        page.windowHeight = h0;
        page.viewportWidth = Truncate(columns * s);
        page.viewportHeight = Truncate(h0 * s);
        page.columns = columns;
        page.mapped = true;
        break;
    }
    default:
        return page;
    }
    if (!page.mapped || page.viewportWidth <= 0 || page.viewportHeight <= 0) {
        page.mapped = false;
        return page;
    }
    page.originX = page.originY = Truncate(kPrintMarginShare * printableWidth);
    // Isotropic: the smaller ratio serves both axes.
    page.scale = std::min(double(page.viewportWidth) / page.windowWidth,
                          double(page.viewportHeight) / page.windowHeight);
    return page;
}

int StripResizeHeight(int imageWidth, int imageHeight, int strips, int targetStripWidth)
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return 0;
    const int stripWidth = imageWidth / UsableStrips(strips, imageWidth);
    if (targetStripWidth <= 0 || targetStripWidth >= stripWidth)
        return 0;
    return Truncate(double(targetStripWidth) / stripWidth * imageHeight);
}

StripSheet StripSheetOf(int imageWidth, int imageHeight, int strips)
{
    StripSheet sheet;
    if (imageWidth <= 0 || imageHeight <= 0)
        return sheet;
    const int n = UsableStrips(strips, imageWidth);
    sheet.stripWidth = imageWidth / n;
    sheet.width = sheet.stripWidth;
    sheet.height = int(std::min<int64_t>(int64_t(imageHeight) * n, 2147483647));
    return sheet;
}

PageSlice PageSliceOf(int imageWidth, int columns, int pageIndex)
{
    PageSlice slice;
    if (imageWidth <= 0 || columns <= 0 || pageIndex < 0)
        return slice;
    const int64_t left = int64_t(columns) * pageIndex;
    if (left >= imageWidth)
        return slice;
    slice.left = int(left);
    if (imageWidth < left + columns) {
        slice.width = int(imageWidth - left);
        slice.last = true;
    } else {
        slice.width = columns;
    }
    return slice;
}

} // namespace vorlinde
