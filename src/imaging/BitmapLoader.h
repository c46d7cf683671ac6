#pragma once

#include <cstdint>

#include "imaging/ByteSource.h"
#include "imaging/ImageLimits.h"
#include "imaging/MemoryImage.h"

namespace vorlinde {

// Decodes device-independent bitmaps into a CMemoryImage the way the desktop's
// own loader hands them over: the depth as stored (1, 4, 8, 16, 24 or 32
// bits), rows in stored order (bottom row first unless the height is
// negative), each row padded to 4 bytes. RLE8 and RLE4 bits are expanded to 8-
// and 4-bit rows; bit-field pixels are brought to the image's own layouts
// (5-5-5 at 16 bits, B,G,R,A at 32). The colour table goes to `colorTable`.
//
// The image is touched only on success. Statuses: 0 loaded, 1 not a bitmap
// this loader reads (bad or truncated header, refused size, missing bits),
// 4 the pixel memory could not be allocated.
class CBitmapLoader {
public:
    explicit CBitmapLoader(const CImageLimits& limits = CImageLimits{}) : limits_(limits) {}

    // A bitmap file: file header, information header, colour table, bits.
    int LoadFile(const CByteSource& file, CMemoryImage& image);
    // A packed bitmap as a module stores it: the same without the file
    // header, the bits right after the colour table.
    int LoadPacked(const CByteSource& dib, CMemoryImage& image);

    // Whether the last bitmap loaded stores its top row first.
    bool TopDown() const { return topDown_; }

private:
    // `bitsOffset` 0: the bits follow the colour table.
    int Load(const CByteSource& source, uint64_t infoOffset, uint64_t bitsOffset, CMemoryImage& image);

    CImageLimits limits_;
    bool topDown_ = false;
};

} // namespace vorlinde
