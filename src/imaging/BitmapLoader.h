#pragma once

#include <cstdint>
#include <string>

#include "platform/ByteSource.h"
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
// Before any pixel memory is allocated the declared size is checked against
// the bytes that follow the header: uncompressed rows must all be there, and
// RLE codes must be able to produce the pixels (a two-byte run yields at most
// 255) save for holes of at most CImageLimits::maxUncodedPixels; a bitmap whose
// codes leave more holes than that is refused too.
//
// The image is touched only on success. Statuses: 0 loaded, 1 not a bitmap
// this loader reads (bad or truncated header, refused size, missing bits),
// 4 the pixel memory could not be allocated.
// Caption of the message shown when a bitmap file is refused for its size.
inline constexpr const char* kBitmapMessageCaption = "Bitmap Error";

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
    // Why the last load refused a bitmap, in words for a message; empty
    // after a success and when memory ran out.
    const std::string& Reason() const { return reason_; }

private:
    // Fails with the reason a message names.
    int Refuse(std::string reason);
    // Refuses with a reason naming the declared size and the source's bytes.
    int RefuseSize(uint64_t width, uint64_t rows, uint64_t sourceBytes);

    // `bitsOffset` 0: the bits follow the colour table.
    int Load(const CByteSource& source, uint64_t infoOffset, uint64_t bitsOffset, CMemoryImage& image);

    CImageLimits limits_;
    bool topDown_ = false;
    std::string reason_;
};

} // namespace vorlinde
