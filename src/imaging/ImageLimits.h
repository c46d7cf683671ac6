#pragma once

#include <cstdint>

namespace vorlinde {

// Bounds every loader applies to what a file declares, checked before any
// pixel memory is allocated.
struct CImageLimits {
    static constexpr uint32_t kMaxDimension = 1000000;
    static constexpr uint64_t kMaxPixelBytes = uint64_t{4} << 30;
    static constexpr int kMaxJpegScans = 1000;

    uint32_t maxDimension = kMaxDimension;   // width and height, each
    uint64_t maxPixelBytes = kMaxPixelBytes; // the decoded pixel buffer
    int maxJpegScans = kMaxJpegScans;        // progressive JPEG scans

    // True when a raster of `rows` rows of `rowBytes` bytes, `width` pixels
    // wide, may be allocated.
    bool Accepts(uint64_t width, uint64_t rows, uint64_t rowBytes) const
    {
        if (width == 0 || rows == 0 || width > maxDimension || rows > maxDimension)
            return false;
        return rowBytes <= maxPixelBytes / rows;
    }
};

} // namespace vorlinde
