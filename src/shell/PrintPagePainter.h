#pragma once

#include <functional>
#include <string>

#include "scene/PrintLayout.h"

class QPainter;

namespace vorlinde {
class CSceneNode;
namespace platform {
class IDeviceContext;
}
} // namespace vorlinde

namespace vorlinde::shell {

// What one printed page shows.
struct PrintedPage {
    int mode = kPrintCurrentView;
    int strips = 1;
    int pageIndex = 0;       // from 0
    std::string picturePath; // modes 1 and 2: the scene's picture file
    // Mode 0: draws the current view at (0, 0) in source pixels.
    std::function<void(platform::IDeviceContext&)> drawView;
};

// The layout request for a cylinder scene (its picture is held turned, so
// the panorama's height is the picture's width and its length the height).
PrintRequest PrintRequestFor(const CSceneNode& scene, int mode, int strips, bool preview, int pageWidth,
                             int pageHeight);

// Pages a job of that mode takes: the page count across pages, else one.
int PrintedPageCount(const PrintRequest& request);

// Paints the page as the layout says: the origin at the margin, source
// pixels scaled isotropically, then the view, the strips or the page's
// slice. The viewer's print job and the headless renderer both print
// through this. Pixels are embedded without loss or smoothing.
void PaintPrintPage(QPainter& painter, const PrintMapping& mapping, const PrintedPage& page);

} // namespace vorlinde::shell
