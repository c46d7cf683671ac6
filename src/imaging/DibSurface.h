#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/FrameBuffer.h"
#include "platform/DeviceContext.h"

namespace vorlinde {

// The header a device-independent bitmap is described by (40 bytes on disk
// and on the clipboard); a negative height marks a top-down bitmap.
struct CBitmapInfoHeader {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;  // 0: uncompressed RGB
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

// The off-screen picture every frame is rendered into. Renderers write its
// pixel memory directly (rows of Stride() bytes, padded to 4 bytes as in a
// device-independent bitmap); presenting a frame is then one block copy.
// The pixel pointer is valid only until the next Create or Destroy.
class CDibSurface {
public:
    // Largest pixel memory a surface may have, as for a bitmap section.
    static constexpr int64_t kMaxBytes = 0x7fffffff;

    CDibSurface() = default;
    CDibSurface(const CDibSurface&) = delete;
    CDibSurface& operator=(const CDibSurface&) = delete;
    virtual ~CDibSurface();

    // Makes a surface of width x height pixels of `depth` bits (1, 4, 8, 16,
    // 24 or 32), zeroed, top row first unless bottomUp. A zero width, height
    // or depth leaves the current surface as it is and answers 1; any other
    // failure answers 0 and leaves the surface empty. `window` names the
    // window the surface is shown in (null: none); the pixel memory is the
    // surface's own, so nothing about it depends on the window.
    int Create(const void* window, int width, int height, int depth, int bottomUp);
    void Destroy();

    // Copies the surface to (0, 0) of the context; a failed copy is reported
    // in a message box. Always 1.
    int Blit(platform::IDeviceContext& deviceContext) const;

    // Draws a hint label into the pixels: a yellow box with a black frame
    // 2 * padding pixels larger than the text, its top-left corner at (x, y),
    // the text padding pixels in (3 at one device pixel per logical pixel). A
    // null text counts as empty.
    void DrawLabel(platform::IDeviceContext& deviceContext, int x, int y, const char* text, int padding = 3);

    // Sets every byte of the pixel memory (stride x height bytes).
    void Fill(uint8_t byteValue);

    bool HasBitmap() const { return pixels_ != nullptr; }
    uint8_t* Pixels() { return pixels_.get(); }
    const uint8_t* Pixels() const { return pixels_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    int Depth() const { return depth_; }
    bool IsBottomUp() const { return header_.height > 0; }
    const CBitmapInfoHeader& Header() const { return header_; }

    // The pixel memory as a device context sees it.
    platform::PixelBlock Block() const;

    // Bytes per row of a bitmap of that width and depth: whole 32-bit words. 0 when it cannot be represented.
    static int StrideFor(int width, int depth);

private:
    FrameBuffer pixels_;
    CBitmapInfoHeader header_;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    int depth_ = 0;
};

} // namespace vorlinde
