#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/MemoryImage.h"

namespace vorlinde::pixel_geometry {

// Bytes per pixel of the depths the pixel operations handle; 0 for the rest
// (1- and 4-bit bitmaps, odd values) so that callers can refuse them.
inline uint32_t BytesPerPixel(uint32_t depth) {
    switch (depth) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

// Size of a packed buffer of w x h pixels, with overflow and the global cap
// checked. False means the buffer cannot exist (treated as out of memory).
inline bool PackedBufferBytes(uint32_t w, uint32_t h, uint32_t bytesPerPixel, uint32_t* rowBytes,
                              size_t* totalBytes) {
    const uint64_t row = uint64_t(w) * bytesPerPixel;
    if (row > UINT32_MAX) return false;
    if (h != 0 && row > CMemoryImage::kMaxPixelBytes / h) return false;
    *rowBytes = uint32_t(row);
    *totalBytes = size_t(row * h);
    return true;
}

// Every row holds width pixels without running into the next one. Pixel
// operations read `stride` apart, so this is what keeps them inside the buffer.
inline bool RowsHoldWidth(const CMemoryImage& image, uint32_t bytesPerPixel) {
    return uint64_t(image.width) * bytesPerPixel <= image.stride || image.height == 0;
}

} // namespace vorlinde::pixel_geometry
