/*
 * Shows one frame at a time from a picture holding its frames one below the other. SetOutputSize
 * derives the frame height and the destination rectangle from the picture, the frame count and the
 * output size; Draw then scales the current frame into that rectangle. StepFrame moves the current
 * frame, while pan, tilt and field of view are recorded by Draw without affecting what is shown. A
 * changed picture shape needs a new layout before Draw will accept it.
 */
#include "render/ObjectRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/MemoryImage.h"
#include "render/RendererOutput.h"

namespace vorlinde {

CObjectRenderer::CObjectRenderer() = default;
CObjectRenderer::~CObjectRenderer() = default;

// Makes no layout itself: unless one for the same picture shape exists, SetOutputSize or a new
// frame count must follow before Draw.
int CObjectRenderer::Attach(const CMemoryImage* picture, double panRangeDegrees, int bitsPerPixel)
{
    if (picture == nullptr) {
        return kRenderBadArgument;
    }
    image = picture;
    panRange = panRangeDegrees;
    depth = bitsPerPixel;
    return kRenderOk;
}

bool CObjectRenderer::Wraps() const
{
    // The tolerance accepts a full turn that was computed in floating point and is not exactly
    // 360.
    return std::fabs(panRange - 360) < 0.00001;
}

int CObjectRenderer::StepFrame(int direction)
{
    if (frameCount <= 0) {
        return 0;
    }
    // SetCurrentFrame stores its number unchecked and the frame count may have shrunk since, so
    // the position is brought into range before stepping.
    currentFrame = std::clamp(currentFrame, 0, frameCount - 1);
    if (direction == 1) {
        if (currentFrame + 1 < frameCount) {
            ++currentFrame;
            return 0;
        }
        if (Wraps()) {
            currentFrame = 0;
            return 0;
        }
        return 1;
    }
    if (currentFrame > 0) {
        --currentFrame;
        return 0;
    }
    if (Wraps()) {
        currentFrame = frameCount - 1;
        return 0;
    }
    return 1;
}

int CObjectRenderer::GetId() const { return 1; }

int CObjectRenderer::SetParameter(int id, int value)
{
    if (id == kParamFrameCount) {
        // Kept even without a picture: a tour names the frame count before
        // the scene's picture is loaded.
        frameCount = value;
        if (image == nullptr || !image->HasPixels()) {
            // Called here for its side effect: it clears the old layout, so Draw refuses to use it
            // with the new frame count.
            SetOutputSize(outWidth, outHeight);
            return kRenderNotReady;
        }
        return SetOutputSize(outWidth, outHeight);
    }
    if (id == kParam3001) {
        param3001 = value;
        SetOutputSize(outWidth, outHeight);
    }
    return kRenderOk;
}

int CObjectRenderer::GetParameter(int id, int* value)
{
    // An unknown id succeeds without touching the output.
    if (id != kParamFrameCount && id != kParam3001) {
        return kRenderOk;
    }
    if (value == nullptr) {
        return kRenderBadArgument;
    }
    *value = id == kParamFrameCount ? frameCount : param3001;
    return kRenderOk;
}

int CObjectRenderer::SetPanRange(double degrees)
{
    panRange = degrees;
    return kRenderOk;
}

int CObjectRenderer::GetPanRange(double* degrees) { return WriteOut(degrees, panRange); }

double CObjectRenderer::GetVerticalFov() { return 0; }

int CObjectRenderer::SetOutputSize(int width, int height)
{
    if (width < 0 || height < 0 || width > kMaxOutputSize || height > kMaxOutputSize) {
        return kRenderBadArgument;
    }
    outWidth = width;
    outHeight = height;
    // The old layout is dropped before the checks, so a failure from here on leaves frameHeight 0,
    // which Draw answers with kRenderNotReady. A size rejected above keeps the earlier layout.
    destination = Rect{};
    frameHeight = 0;
    layoutWidth = 0;
    layoutHeight = 0;
    if (image == nullptr || !image->HasPixels() || frameCount <= 0 || image->width == 0 ||
        image->height == 0 || image->width > INT32_MAX || image->height > INT32_MAX) {
        return kRenderNotReady;
    }
    const int w = width;
    const int h = height;
    const int imageW = static_cast<int>(image->width);
    const int imageH = static_cast<int>(image->height);
    // With more frames than rows the division would give 0, which Draw takes for no layout and
    // which the ratios below divide by. Otherwise it rounds down: 1000 rows in 36 frames give 27
    // each, and the last 28 rows are not shown.
    frameHeight = frameCount > imageH ? 1 : imageH / frameCount;
    layoutWidth = image->width;
    layoutHeight = image->height;
    if (w == 0 || h == 0) {
        return kRenderOk;  // nothing to show in an empty output
    }

    Rect r;
    // A frame that fits keeps its own size and is centred; the scaling below therefore shrinks
    // frames and does not enlarge them.
    if (imageW <= w && frameHeight <= h) {
        r.x0 = (w - imageW) >> 1;
        r.y0 = (h - frameHeight) >> 1;
        r.x1 = r.x0 + imageW;
        r.y1 = r.y0 + frameHeight;
    } else if (static_cast<double>(w) / h > static_cast<double>(imageW) / frameHeight) {
        // The output is wider in proportion than the frame, so height decides the scale. An
        // 800x600 frame in a 1000x300 output becomes 400 wide, from x 300 to 700. The minimum of 1
        // keeps a very narrow frame from rounding away to nothing.
        const int l = std::max(1, static_cast<int>(static_cast<double>(h) / frameHeight * imageW + 0.5));
        r.x0 = (w - l) >> 1;
        r.x1 = r.x0 + l;
        r.y0 = 0;
        r.y1 = h;
    } else {
        // Here width decides: an 800x600 frame in a 400x600 output becomes 300 high, from y 150 to
        // 450.
        const int l = std::max(1, static_cast<int>(static_cast<double>(w) / imageW * frameHeight + 0.5));
        r.y0 = (h - l) >> 1;
        r.y1 = r.y0 + l;
        r.x0 = 0;
        r.x1 = w;
    }
    destination = r;
    return kRenderOk;
}

int CObjectRenderer::Draw(uint8_t* buffer, int stride, double panDegrees, double tiltDegrees, double fovDegrees)
{
    // Without a picture or frames this succeeds, leaving the buffer and the recorded view as they
    // were.
    if (image == nullptr || !image->HasPixels() || frameCount <= 0) {
        return kRenderOk;
    }
    pan = panDegrees;
    tilt = tiltDegrees;
    fov = fovDegrees;
    if (depth != 16 && depth != 24 && depth != 32) {
        return kRenderOk;
    }
    if (buffer == nullptr) {
        return kRenderBadArgument;
    }
    // The layout must belong to this picture: a picture reloaded with another
    // shape since the last SetOutputSize would be read beyond its rows.
    if (frameHeight <= 0 || image->width != layoutWidth || image->height != layoutHeight ||
        image->depth != static_cast<uint32_t>(depth) ||
        image->stride < static_cast<uint64_t>(image->width) * (depth / 8)) {
        return kRenderNotReady;
    }
    currentFrame = std::clamp(currentFrame, 0, frameCount - 1);
    const int64_t imageH = image->height;
    // Happens when there are more frames than rows: with 20 frames of one row in a 10-row picture,
    // frame 10 would end at row 11, so the first frame is shown and stepping goes on from there.
    // The product is taken in 64 bits to avoid overflow.
    if ((static_cast<int64_t>(currentFrame) + 1) * frameHeight > imageH) {
        currentFrame = 0;
    }
    const int top = currentFrame * frameHeight;
    image->DrawScaled(buffer, stride, 0, top, static_cast<int>(image->width), top + frameHeight, destination.x0,
                      destination.y0, destination.x1, destination.y1);
    return kRenderOk;
}

int CObjectRenderer::GetTiltLimit(double* degrees) { return WriteOut(degrees, 0); }
// The requested field of view is ignored; the answer is a tilt limit of 0.
int CObjectRenderer::SetFov(double* tiltLimit, double) { return WriteOut(tiltLimit, 0); }
int CObjectRenderer::GetMaxFov(double* degrees) { return WriteOut(degrees, 60); }
int CObjectRenderer::GetMinFov(double* degrees) { return WriteOut(degrees, 5); }
int CObjectRenderer::ComputeMaxFov(double* degrees, int, int) { return WriteOut(degrees, 60); }
int CObjectRenderer::GetPanMargin(double* degrees) { return WriteOut(degrees, 0); }
double CObjectRenderer::GetMaxVerticalFov() { return 0; }

// These three succeed without writing their outputs, so a caller can't take coordinates or angles
// from them.
int CObjectRenderer::ScreenToSource(int*, int*, int, int) { return kRenderOk; }
int CObjectRenderer::SourceToAngles(double*, double*, int, int) { return kRenderOk; }
int CObjectRenderer::AnglesToSource(int*, int*, double*, double*) { return kRenderOk; }

} // namespace vorlinde
