#include <cstring>
#include <new>

#include "imaging/MemoryImage.h"
#include "imaging/PixelGeometry.h"
#include "imaging/RowConversion.h"

namespace vorlinde {

using pixel_geometry::PackedBufferBytes;

namespace {

constexpr int kPhaseDepthReduction = 1;

// Allocates the packed target, runs the row conversion over every row and
// replaces the pixels. Nothing changes unless every allocation succeeded.
template <uint32_t From, uint32_t To>
int ConvertRows(CMemoryImage& image, IProgress* progress) {
    if (uint64_t(image.width) * (From / 8) > image.stride && image.height != 0) return kImageBadArgument;
    uint32_t outStride = 0;
    size_t total = 0;
    if (!PackedBufferBytes(image.width, image.height, To / 8, &outStride, &total)) return kImageOutOfMemory;
    auto buffer = AllocatePixels(total);
    if (!buffer) return kImageOutOfMemory;
    RowConversion<From, To> row;
    if (!row.Prepare(image.width)) return kImageOutOfMemory;

    if (progress) progress->Begin(kPhaseDepthReduction);
    const uint8_t* src = image.Pixels();
    for (uint32_t r = 0; r < image.height; ++r) {
        row(src + size_t(r) * image.stride, buffer.get() + size_t(r) * outStride, image.width);
        if (progress) progress->Step(int(double(r) * 100.0 / image.height));
    }
    if (progress) progress->End();
    image.Adopt(std::move(buffer), image.width, image.height, outStride, To);
    return kImageOk;
}

} // namespace

int CMemoryImage::ConvertTo16(IProgress* progress) {
    if (!pixels || depth == 16) return kImageOk;
    if (depth != 24) return kImageBadDepth;
    return ConvertRows<24, 16>(*this, progress);
}

int CMemoryImage::ConvertTo24(IProgress*) {
    if (!pixels) return kImageOk;
    // 32-bit pictures are carried as they are.
    if (depth == 32) return kImageOk;
    if (depth != 24) return kImageBadDepth;
    if (uint64_t(width) * 3 == stride) return kImageOk;
    return ConvertRows<24, 24>(*this, nullptr);
}

int CMemoryImage::ConvertTo32(IProgress*) {
    if (!pixels || depth == 32) return kImageOk;
    if (depth != 24) return kImageBadDepth;
    return ConvertRows<24, 32>(*this, nullptr);
}

int CMemoryImage::ConvertToDepth(uint32_t targetDepth, IProgress* progress) {
    // The answer says whether the depth is one the screen can have, not
    // whether the pixels changed.
    switch (targetDepth) {
    case 8:
    case 16: ConvertTo16(progress); return 1;
    case 24: ConvertTo24(progress); return 1;
    case 32: ConvertTo32(progress); return 1;
    default: return 2;
    }
}

} // namespace vorlinde
