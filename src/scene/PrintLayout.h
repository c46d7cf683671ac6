#pragma once

namespace vorlinde {

// What a print job puts on paper.
enum PrintMode : int {
    kPrintCurrentView = 0, // the view as it is on screen, on one page
    kPrintStrips = 1,      // the whole panorama cut into strips stacked on one page
    kPrintPages = 2,       // the whole panorama at full page height across pages
};

// Share of the page that is printed on, and the left and top margin as a
// share of that printable width.
inline constexpr double kPrintableShare = 0.9;
inline constexpr double kPrintMarginShare = 0.05;

// Mode 2: how many panorama columns one page holds, and how many pages the
// panorama takes. The page is W x H device pixels; the panorama h high and
// L long (the transposed picture's width and height while it is a cylinder).
struct PrintPageCount {
    int columns = 0;
    int pages = 0;
};
// columns = min(L, W * h / H), pages = L / columns rounded up; both 0 for an
// empty page or panorama.
PrintPageCount CountPrintPages(int pageWidth, int pageHeight, int panoramaHeight, int panoramaLength);

// Everything one page's layout depends on.
struct PrintRequest {
    int mode = kPrintCurrentView;
    int strips = 1;
    bool preview = false;
    int pageWidth = 0;   // whole page, device pixels
    int pageHeight = 0;
    int viewWidth = 0;   // mode 0: the view window on screen
    int viewHeight = 0;
    int screenWidth = 0; // mode 1 in a preview
    int panoramaHeight = 0;
    int panoramaLength = 0;
};

// How source pixels map onto the page: the window extent (logical, source
// pixels) is drawn into the viewport extent (device pixels) at the
// viewport origin. The mapping is isotropic: both axes use `scale`, the
// smaller of the two extent ratios.
struct PrintMapping {
    bool mapped = false; // false: the page stays empty
    int windowWidth = 0;
    int windowHeight = 0;
    int viewportWidth = 0;
    int viewportHeight = 0;
    int originX = 0;
    int originY = 0;
    double scale = 0;
    int stripWidth = 0; // mode 1: the width each strip is to be printed from
    int columns = 0;    // mode 2: panorama columns per page
};

// The page's mapping for the request. Fewer than one strip count as one,
// and no more strips than the panorama has columns are cut.
PrintMapping LayOutPrintPage(const PrintRequest& request);

// The number of strips actually cut from a panorama `length` columns long.
int UsableStrips(int strips, int length);

// Mode 1 sheet: the picture (width x height, row-major) cut into `strips`
// strips of stripWidth columns, stacked, the first at the top.
struct StripSheet {
    int resizeHeight = 0; // the picture is first scaled down to this height; 0: it is not
    int stripWidth = 0;
    int width = 0;
    int height = 0;
};
// The height a picture is scaled down to before cutting when its strips are
// wider than targetStripWidth; 0 when they are not.
int StripResizeHeight(int imageWidth, int imageHeight, int strips, int targetStripWidth);
// The sheet of a picture of that size (after any scaling).
StripSheet StripSheetOf(int imageWidth, int imageHeight, int strips);

// Mode 2 slice of page `pageIndex` (from 0): `width` columns from `left`;
// the last page takes what is left.
struct PageSlice {
    int left = 0;
    int width = 0;
    bool last = false;
};
PageSlice PageSliceOf(int imageWidth, int columns, int pageIndex);

} // namespace vorlinde
