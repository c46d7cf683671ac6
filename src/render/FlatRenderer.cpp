/*
 * Shows a window of a flat picture by copying its rows unscaled into the caller's buffer, with pan
 * choosing the first column and tilt the first row. Attach records the picture's shape,
 * SetOutputSize then derives the field of view from the output width, and Draw works from both.
 * The calls are needed in that order, because the field of view is computed from the picture width
 * and pan range known at that moment.
 */
#include "render/FlatRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "imaging/MemoryImage.h"
#include "render/RendererOutput.h"
#include "render/SaturatingCast.h"

namespace vorlinde {

CFlatRenderer::CFlatRenderer() = default;
CFlatRenderer::~CFlatRenderer() = default;

int CFlatRenderer::Attach(const CMemoryImage* picture, double panRangeDegrees, int bitsPerPixel)
{
    if (picture == nullptr) {
        return kRenderBadArgument;
    }
    image = picture;
    panRange = panRangeDegrees;
    depth = bitsPerPixel;
    imageWidth = picture->width;
    imageHeight = picture->height;
    // Holds until the next accepted SetOutputSize, which replaces it with the angle the output
    // width really covers.
    fov = 60;
    // Two degrees of tilt for every 240 picture rows.
    tiltLimit = 2.0 * ((imageHeight / 2) / 120);
    return kRenderOk;
}

int CFlatRenderer::GetId() const { return 0; }
// Both accept any id and do nothing; GetParameter leaves its output unwritten.
int CFlatRenderer::SetParameter(int, int) { return kRenderOk; }
int CFlatRenderer::GetParameter(int, int*) { return kRenderOk; }

int CFlatRenderer::SetPanRange(double degrees)
{
    panRange = degrees;
    return kRenderOk;
}

int CFlatRenderer::GetPanRange(double* degrees) { return WriteOut(degrees, panRange); }

double CFlatRenderer::GetVerticalFov() { return tiltLimit; }

int CFlatRenderer::SetOutputSize(int width, int height)
{
    if (width < 0 || height < 0 || width > kMaxOutputSize || height > kMaxOutputSize) {
        return kRenderBadArgument;
    }
    outWidth = width;
    outHeight = height;
    if (imageWidth > 0) {
        // The output's share of the picture width, taken of the pan range: 800 columns of a
        // 3200-column picture over 360 degrees give 90.
        fov = static_cast<double>(width) / imageWidth * panRange;
    }
    return kRenderOk;
}

int CFlatRenderer::Draw(uint8_t* buffer, int stride, double panDegrees, double tiltDegrees, double)
{
    // Stored ahead of the checks, so Pan() and Tilt() report the last request even when nothing is
    // drawn.
    pan = panDegrees;
    tilt = tiltDegrees;
    if (depth != 16 && depth != 24 && depth != 32) {
        return kRenderOk;
    }
    const int bpp = depth / 8;
    if (outWidth <= 0 || outHeight <= 0 || image == nullptr || !image->HasPixels()) {
        return kRenderNotReady;
    }
    // The picture must still be the one attached (same shape and depth).
    if (image->width != imageWidth || image->height != imageHeight || imageWidth == 0 || imageHeight == 0 ||
        imageWidth > INT32_MAX || imageHeight > INT32_MAX || image->depth != static_cast<uint32_t>(depth) ||
        image->stride < static_cast<uint64_t>(imageWidth) * bpp) {
        return kRenderNotReady;
    }
    if (buffer == nullptr) {
        return kRenderBadArgument;
    }
    const int64_t w = imageWidth;
    const int64_t h = imageHeight;

    // Columns: a window of the output's width, or the whole picture centred.
    int64_t first = 0;
    int64_t count = w;
    int64_t left = 0;
    if (outWidth < w) {
        // Pan names the centre of the window, so half the view is taken off to get its left edge.
        // With pan 0, fov 90 and 3200 columns over 360 degrees this is column -400, which wraps to
        // 2800 below.
        first = TruncClamped((pan - fov * 0.5) / panRange * static_cast<double>(w), -(int64_t{1} << 40),
                             int64_t{1} << 40);
        count = outWidth;
    } else {
        left = (outWidth - w) / 2;
    }
    // Rows: +tiltLimit shows the first picture rows, -tiltLimit the last.
    int64_t rowOffset = 0;
    int64_t rows = h;
    int64_t top = 0;
    if (outHeight < h) {
        // Half the spare rows, less one. The offset runs from 0 to 2c, at most h - outHeight - 1,
        // so the window stays inside the picture.
        const int64_t c = (h - outHeight - 1) / 2;
        double t = tiltLimit != 0 ? tilt / tiltLimit : 0;
        // The NaN test comes first because clamp would pass NaN on, and converting it to an
        // integer is undefined.
        t = std::isnan(t) ? 0 : std::clamp(t, -1.0, 1.0);
        rowOffset = c - static_cast<int64_t>(t * static_cast<double>(c));
        rows = outHeight;
    } else {
        top = (outHeight - h) / 2;
    }

    // Same as bringing every column into [0, W) one turn at a time.
    const int64_t startColumn = ((first % w) + w) % w;
    const uint8_t* source = image->Pixels();
    const ptrdiff_t sourceStride = static_cast<ptrdiff_t>(image->stride);
    for (int64_t k = 0; k < rows; ++k) {
        const uint8_t* line = source + (rowOffset + k) * sourceStride;
        uint8_t* out = buffer + (top + k) * static_cast<ptrdiff_t>(stride) + left * bpp;
        int64_t column = startColumn;
        // Copies up to the picture's right end, then goes on from column 0. As count is at most w,
        // two runs are enough: 800 columns from 2800 of 3200 are copied as 400 and 400.
        for (int64_t done = 0; done < count;) {
            const int64_t run = std::min(count - done, w - column);
            std::memcpy(out + done * bpp, line + column * bpp, static_cast<size_t>(run * bpp));
            done += run;
            column = 0;
        }
    }
    return kRenderOk;
}

int CFlatRenderer::GetTiltLimit(double* degrees) { return WriteOut(degrees, tiltLimit); }
// The requested field of view is ignored and the tilt limit is answered.
int CFlatRenderer::SetFov(double* limit, double) { return WriteOut(limit, tiltLimit); }
int CFlatRenderer::GetMaxFov(double* degrees) { return WriteOut(degrees, fov); }
int CFlatRenderer::GetMinFov(double* degrees) { return WriteOut(degrees, fov); }
int CFlatRenderer::ComputeMaxFov(double* degrees, int, int) { return WriteOut(degrees, fov); }
int CFlatRenderer::GetPanMargin(double* degrees) { return WriteOut(degrees, fov / 2); }
double CFlatRenderer::GetMaxVerticalFov() { return 0; }

int CFlatRenderer::ScreenToSource(int*, int*, int, int) { return kRenderOk; }
int CFlatRenderer::SourceToAngles(double*, double*, int, int) { return kRenderOk; }
int CFlatRenderer::AnglesToSource(int*, int*, double*, double*) { return kRenderOk; }

} // namespace vorlinde
