#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ImageStatus.h"
#include "imaging/Palette.h"
#include "platform/Progress.h"

namespace vorlinde {

namespace platform { class IResourceModule; }

// The one in-memory raster of the system: pixels with their geometry, the
// file they came from and, for 8-bit displays, a palette built from them.
//
// Pixel formats: 16 bits 5-5-5 (blue in bits 0-4), 24 bits B,G,R, 32 bits
// B,G,R,255. Column-major ("transposed") layout: one row per panorama column,
// position 0 at the bottom of the column.
class CMemoryImage {
public:
    static constexpr size_t kMaxPath = 259;
    // No pixel buffer is ever larger than this; bigger requests count as out of memory.
    static constexpr size_t kMaxPixelBytes = size_t(4) << 30;

    CMemoryImage() = default;
    CMemoryImage(const CMemoryImage&) = delete;
    CMemoryImage& operator=(const CMemoryImage&) = delete;
    ~CMemoryImage() = default;

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    uint32_t depth = 0;
    std::unique_ptr<uint8_t[]> pixels;
    std::string path;
    std::unique_ptr<CPalette> palette;
    // Colour table of a bitmap file (entries 0x00RRGGBB as the file gives
    // them); empty for every other source.
    std::vector<uint32_t> colorTable;

    uint8_t* Pixels() { return pixels.get(); }
    const uint8_t* Pixels() const { return pixels.get(); }
    bool HasPixels() const { return pixels != nullptr; }

    // Raster operations. Statuses are ImageStatus values.

    // Drops pixels and palette; path and stride stay (a hibernated picture).
    void Free();
    // Takes up to kMaxPath characters; null leaves the path as it is.
    void SetPath(const char* name);
    // 0: row-major to column-major (row j = column j, bottom first); 1: back.
    int Transpose(int direction);
    int FlipVertical();
    int MirrorHorizontal();
    // Depth conversions into a new packed buffer; refusals (kImageBadDepth)
    // and allocation failures (kImageOutOfMemory) leave the image unchanged.
    int ConvertTo16(IProgress* progress);
    int ConvertTo24(IProgress* progress);
    int ConvertTo32(IProgress* progress);
    // 1 for depths 8, 16, 24 and 32 whatever the conversion answered, else 2.
    int ConvertToDepth(uint32_t targetDepth, IProgress* progress);
    // 256 most frequent 12-bit colours of a 16-bit image.
    int BuildPalette(IProgress* progress);
    const CPalette* GetPalette() const { return palette.get(); }
    // Nearest-sampled copy of source [sx0,sx1) x [sy0,sy1) into destination
    // [dx0,dx1) x [dy0,dy1) of a raw buffer of the image's depth, which must
    // hold that rectangle. A source rectangle outside the image is refused.
    int DrawScaled(uint8_t* dst, int dstStride, int sx0, int sy0, int sx1, int sy1,
                   int dx0, int dy0, int dx1, int dy1) const;

    // Files and resizing.
    int LoadFile(const char* path, IProgress* progress);
    int LoadBitmapResource(const platform::IResourceModule* module, unsigned resourceId);
    int LoadJpegFromStream(std::FILE* file, const char* name, IProgress* progress);
    int Downscale(double targetHeight);
    int Resize(double targetHeight, IProgress* progress);

    // Takes over a buffer (used by loaders and conversions).
    void Adopt(std::unique_ptr<uint8_t[]> buffer, uint32_t w, uint32_t h, uint32_t rowStride, uint32_t bitsPerPixel);
};

// Allocates without throwing; null when the memory is not there or the
// request exceeds CMemoryImage::kMaxPixelBytes.
std::unique_ptr<uint8_t[]> AllocatePixels(size_t bytes);

// Blends two equal rasters: dst = (1 - factor) * dst + factor * src per channel
// in 16.16 fixed point (depths 16, 24, 32; the 4th byte of 32-bit pixels stays).
int CrossFade(uint8_t* dst, int width, int height, int dstStride, const uint8_t* src, int srcStride,
              double factor, int depth);

} // namespace vorlinde
