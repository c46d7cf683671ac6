/*
 * Turns a scene and a page size into a layout request, counts the pages it takes and paints one
 * page from the finished mapping. PaintPrintPage sets the painter's transform once, so the view,
 * strip and slice branches all draw at (0, 0) in source pixels.
 */
#include "shell/PrintPagePainter.h"

#include <QPainter>

#include "imaging/DibSurface.h"
#include "scene/PrintSheets.h"
#include "scene/SceneNode.h"
#include "shell/QtDeviceContext.h"

namespace vorlinde::shell {

PrintRequest PrintRequestFor(const CSceneNode& scene, int mode, int strips, bool preview, int pageWidth,
                             int pageHeight)
{
    PrintRequest request;
    request.mode = mode;
    request.strips = strips;
    request.preview = preview;
    request.pageWidth = pageWidth;
    request.pageHeight = pageHeight;
    request.viewWidth = int(scene.ViewWidth());
    request.viewHeight = int(scene.ViewHeight());
    // A picture 800 wide and 5000 high gives a panorama 800 high and 5000 long.
    request.panoramaHeight = int(scene.Image().width);
    request.panoramaLength = int(scene.Image().height);
    return request;
}

int PrintedPageCount(const PrintRequest& request)
{
    if (request.mode != kPrintPages)
        return 1;
    return CountPrintPages(request.pageWidth, request.pageHeight, request.panoramaHeight, request.panoramaLength)
        .pages;
}

void PaintPrintPage(QPainter& painter, const PrintMapping& mapping, const PrintedPage& page)
{
    // Without a valid mapping the page stays blank and the painter is not touched.
    if (!mapping.mapped)
        return;
    painter.save();
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Translating before scaling keeps the margin in device units: with origin 100 and scale 4,
    // source pixel 10 lands at 140.
    painter.translate(mapping.originX, mapping.originY);
    painter.scale(mapping.scale, mapping.scale);
    {
        CQtDeviceContext dc(painter);
        CDibSurface sheet;
        switch (page.mode) {
        case kPrintCurrentView:
            if (page.drawView)
                page.drawView(dc);
            break;
        case kPrintStrips:
            // CopyPixels reads the sheet's memory in place, so the sheet has to live until it
            // returns. If no sheet can be made, nothing is drawn.
            if (MakeStripSheet(page.picturePath, page.strips, mapping.stripWidth, sheet))
                dc.CopyPixels(0, 0, sheet.Block());
            break;
        case kPrintPages:
            if (MakePageSlice(page.picturePath, mapping.columns, page.pageIndex, sheet))
                dc.CopyPixels(0, 0, sheet.Block());
            break;
        default:
            break;
        }
    }
    painter.restore();
}

} // namespace vorlinde::shell
