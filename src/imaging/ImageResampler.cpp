#include "imaging/ImageResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "imaging/MemoryImage.h"

namespace vorlinde {

namespace {
constexpr double kTruncationSlack = 1e-9;
}

void CImageResampler::Attach(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    source_ = pixels;
    sourceWidth_ = width;
    sourceHeight_ = height;
    sourceStride_ = stride;
    targetWidth_ = targetHeight_ = targetStride_ = 0;
    targetWidthReal_ = targetHeightReal_ = 0;
    output_.reset();
}

bool CImageResampler::SetTargetHeight(double height)
{
    if (!source_ || sourceWidth_ <= 0 || sourceStride_ < sourceWidth_ * 3)
        return false;
    if (!(height > 1.0) || sourceHeight_ <= 1)
        return false;
    const double widthReal = height * sourceWidth_ / sourceHeight_;
    if (!(widthReal < sourceWidth_) || !(height + 0.5 < sourceHeight_))
        return false;
    const auto width = static_cast<int32_t>(widthReal);
    const auto rows = static_cast<int32_t>(height + 0.5);
    if (width <= 0 || rows <= 0 || width >= sourceWidth_ || rows >= sourceHeight_)
        return false;
    targetWidthReal_ = widthReal;
    targetHeightReal_ = height;
    targetWidth_ = width;
    targetHeight_ = rows;
    targetStride_ = (width * 3 + 3) & ~3;
    return true;
}

// Each output pixel averages the source over its footprint. Footprint edges
// advance by repeated addition of the ratio; each source pixel counts with
// the part of it the footprint covers (whole pixels inside, fractions at the
// edges), and the sum is divided by the footprint's area.
bool CImageResampler::Run()
{
    if (!source_ || targetWidth_ <= 0 || targetHeight_ <= 0)
        return false;
    const size_t bytes = size_t(targetHeight_) * size_t(targetStride_);
    output_ = AllocatePixels(bytes);
    if (!output_)
        return false;
    std::memset(output_.get(), 0, bytes);

    const double rx = sourceWidth_ / targetWidthReal_;
    const double ry = sourceHeight_ / targetHeightReal_;
    double y0 = 0, y1 = ry;
    for (int32_t i = 0; i < targetHeight_; ++i, y0 += ry, y1 += ry) {
        uint8_t* out = output_.get() + size_t(i) * size_t(targetStride_);
        double x0 = 0, x1 = rx;
        for (int32_t j = 0; j < targetWidth_; ++j, x0 += rx, x1 += rx) {
            Average(x0, x1, y0, y1);
            out[3 * j] = lastColor_[0];
            out[3 * j + 1] = lastColor_[1];
            out[3 * j + 2] = lastColor_[2];
        }
    }
    return true;
}

void CImageResampler::Average(double x0, double x1, double y0, double y1)
{
    const double maxX = sourceWidth_ - 1;
    const double maxY = sourceHeight_ - 1;
    x0 = std::max(x0, 0.0);
    y0 = std::max(y0, 0.0);
    x1 = std::min(x1, maxX);
    y1 = std::min(y1, maxY);
    // A footprint that starts beyond the last source row or column (the
    // rounded-up last output row) would have no area: it takes that row or
    // column whole instead.
    if (!(x1 > x0)) {
        x0 = std::floor(std::min(x0, maxX));
        x1 = x0 + 1;
    }
    if (!(y1 > y0)) {
        y0 = std::floor(std::min(y0, maxY));
        y1 = y0 + 1;
    }
    const auto u = static_cast<int32_t>(std::floor(x0));
    const auto b = std::min(static_cast<int32_t>(std::floor(x1)), sourceWidth_ - 1);
    const auto v = static_cast<int32_t>(std::floor(y0));
    const auto e = std::min(static_cast<int32_t>(std::floor(y1)), sourceHeight_ - 1);

    double sum[3] = {0, 0, 0};
    for (int32_t row = v; row <= e; ++row) {
        // Covered part of the row: (v + 1 - y0) for the first, (y1 - e) for
        // the last, 1 between (and y1 - y0 when they coincide).
        const double rowWeight = std::min<double>(row + 1, y1) - std::max<double>(row, y0);
        if (rowWeight <= 0)
            continue;
        const uint8_t* p = source_ + size_t(row) * size_t(sourceStride_) + size_t(u) * 3;
        for (int32_t col = u; col <= b; ++col, p += 3) {
            const double colWeight = std::min<double>(col + 1, x1) - std::max<double>(col, x0);
            if (colWeight <= 0)
                continue;
            const double w = colWeight * rowWeight;
            sum[0] += p[0] * w;
            sum[1] += p[1] * w;
            sum[2] += p[2] * w;
        }
    }
    // Truncation, after a nudge far below one step so that rounding noise in
    // the sums cannot turn an exact 128 into 127.
    const double area = (x1 - x0) * (y1 - y0);
    for (int c = 0; c < 3; ++c)
        lastColor_[c] = static_cast<uint8_t>(std::clamp(sum[c] / area + kTruncationSlack, 0.0, 255.0));
}

void CImageResampler::Detach(std::unique_ptr<uint8_t[]>* pixels, int32_t* width, int32_t* height, int32_t* stride)
{
    const bool produced = output_ != nullptr;
    if (pixels)
        *pixels = std::move(output_);
    if (width)
        *width = produced ? targetWidth_ : 0;
    if (height)
        *height = produced ? targetHeight_ : 0;
    if (stride)
        *stride = produced ? targetStride_ : 0;
    output_.reset();
}

} // namespace vorlinde
