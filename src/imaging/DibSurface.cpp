/*
 * Holds one off-screen picture as a zeroed block of pixels, the header that describes it and the
 * size fields. Create fills all of them together and Destroy clears them together, so a non-null
 * pixel pointer means the other fields are valid, and the drawing methods test only that pointer.
 * Block wraps the same memory for a device context, which Blit copies from and DrawLabel draws
 * into.
 */
#include "imaging/DibSurface.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

namespace vorlinde {

namespace {

constexpr char kBlitErrorText[] = "GDI error in Blitting";
constexpr char kBlitErrorCaption[] = "VorView Error";

// Label geometry from a mouse position and a measured extent, kept in range
// wherever the pointer is.
int Offset(int origin, int64_t by) {
    // The sum is taken in 64 bits, so it cannot wrap before the clamp.
    return static_cast<int>(std::clamp<int64_t>(origin + by, std::numeric_limits<int>::min(),
                                                 std::numeric_limits<int>::max()));
}

bool SupportedDepth(int depth) {
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

} // namespace

CDibSurface::~CDibSurface() { Destroy(); }

int CDibSurface::StrideFor(int width, int depth) {
    if (width <= 0 || depth <= 0) {
        return 0;
    }
    // Rounds the row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
    // 4 words, 16 bytes.
    const int64_t stride = (static_cast<int64_t>(width) * depth + 31) / 32 * 4;
    return stride > kMaxBytes ? 0 : static_cast<int>(stride);
}

int CDibSurface::Create(const void* /*window*/, int width, int height, int depth, int bottomUp) {
    if (width == 0 || height == 0 || depth == 0) {
        return 1;
    }
    // Past the zero check the old surface goes first, so a later failure leaves it empty, and the
    // old and new buffers are never held together.
    Destroy();
    if (width < 0 || height < 0 || !SupportedDepth(depth)) {
        return 0;
    }
    const int stride = StrideFor(width, depth);
    if (stride == 0 || static_cast<int64_t>(stride) * height > kMaxBytes) {
        return 0;
    }
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    FrameBuffer pixels = AllocateFrameBuffer(bytes);
    if (!pixels) {
        return 0;
    }
    pixels_ = std::move(pixels);
    header_.size = 40;
    header_.width = width;
    // Only the header carries the row order, in the sign that IsBottomUp reads; height_ stays
    // positive for size calculations.
    header_.height = bottomUp ? height : -height;
    header_.planes = 1;
    header_.bitCount = static_cast<uint16_t>(depth);
    width_ = width;
    height_ = height;
    stride_ = stride;
    depth_ = depth;
    return 1;
}

void CDibSurface::Destroy() {
    pixels_.reset();
    header_ = CBitmapInfoHeader{};
    width_ = height_ = stride_ = depth_ = 0;
}

platform::PixelBlock CDibSurface::Block() const {
    return platform::PixelBlock{pixels_.get(), width_, height_, stride_, depth_, IsBottomUp()};
}

int CDibSurface::Blit(platform::IDeviceContext& deviceContext) const {
    if (pixels_ && !deviceContext.CopyPixels(0, 0, Block())) {
        deviceContext.ShowMessageBox(kBlitErrorText, kBlitErrorCaption);
    }
    return 1;
}

void CDibSurface::DrawLabel(platform::IDeviceContext& deviceContext, int x, int y, const char* text, int padding) {
    if (!pixels_) {
        return;
    }
    padding = std::clamp(padding, 0, 64);
    std::unique_ptr<platform::IDeviceContext> memory = deviceContext.CreateMemoryContext(Block());
    if (!memory) {
        return;
    }
    const std::string_view label = text != nullptr ? std::string_view(text) : std::string_view();
    const platform::TextExtent extent = memory->MeasureText(label);
    // With x = 10, a text 40 wide and padding 3, the right edge is 10 + 40 + 6 = 56 and the text
    // starts at 13.
    const platform::Rect box{x, y, Offset(x, static_cast<int64_t>(extent.cx) + 2 * padding),
                             Offset(y, static_cast<int64_t>(extent.cy) + 2 * padding)};
    memory->FillRect(box, platform::kYellow);
    memory->FrameRect(box, platform::kBlack);
    memory->DrawText(Offset(x, padding), Offset(y, padding), label, platform::kBlack, platform::kYellow);
}

void CDibSurface::Fill(uint8_t byteValue) {
    if (pixels_) {
        std::memset(pixels_.get(), byteValue, static_cast<size_t>(stride_) * static_cast<size_t>(height_));
    }
}

} // namespace vorlinde
