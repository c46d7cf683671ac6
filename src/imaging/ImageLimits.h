#pragma once

#include <cstdint>

namespace vorlinde {

// Bounds every loader applies to what a file declares, checked before any
// pixel memory is allocated.
struct CImageLimits {
    static constexpr uint32_t kMaxDimension = 1000000;
    static constexpr uint64_t kMaxPixelBytes = uint64_t{4} << 30;
    static constexpr int kMaxJpegScans = 1000;
    // Pixels a file may declare beyond what its data codes: the holes that
    // end-of-line, delta and end-of-bitmap codes leave in an RLE bitmap
    // (background, index 0), and the whole of an arithmetic-coded JPEG, whose
    // codes have no least size per pixel. 16 Mi pixels: 4096 x 4096.
    static constexpr uint64_t kMaxUncodedPixels = uint64_t{1} << 24;
    // Pixels one byte of Huffman-coded JPEG data can carry at most: every 8 x 8
    // block of every component costs at least one bit (its DC code).
    static constexpr uint64_t kJpegPixelsPerByte = 8 * 64;
    // Pixels one byte of RLE codes can carry at most: a two-byte run of 255.
    static constexpr uint64_t kRlePixelsPerTwoBytes = 255;

    uint32_t maxDimension = kMaxDimension;   // width and height, each
    uint64_t maxPixelBytes = kMaxPixelBytes; // the decoded pixel buffer
    int maxJpegScans = kMaxJpegScans;        // progressive JPEG scans
    uint64_t maxUncodedPixels = kMaxUncodedPixels;

    // True when a raster of `rows` rows of `rowBytes` bytes, `width` pixels
    // wide, may be allocated.
    bool Accepts(uint64_t width, uint64_t rows, uint64_t rowBytes) const
    {
        if (width == 0 || rows == 0 || width > maxDimension || rows > maxDimension)
            return false;
        return rowBytes <= maxPixelBytes / rows;
    }

    // The most pixels `codeBytes` bytes of RLE codes can stand for, holes included.
    uint64_t RlePixelCapacity(uint64_t codeBytes) const
    {
        return codeBytes / 2 * kRlePixelsPerTwoBytes + maxUncodedPixels;
    }
    // The most pixels `dataBytes` bytes of JPEG data can stand for.
    uint64_t JpegPixelCapacity(uint64_t dataBytes, bool arithmetic) const
    {
        return dataBytes * kJpegPixelsPerByte + (arithmetic ? maxUncodedPixels : 0);
    }
};

} // namespace vorlinde
