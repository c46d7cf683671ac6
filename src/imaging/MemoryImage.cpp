#include "imaging/MemoryImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/PixelGeometry.h"

namespace vorlinde {

using pixel_geometry::BytesPerPixel;
using pixel_geometry::PackedBufferBytes;
using pixel_geometry::RowsHoldWidth;

std::unique_ptr<uint8_t[]> AllocatePixels(size_t bytes) {
    if (bytes > CMemoryImage::kMaxPixelBytes) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

void CMemoryImage::Free() {
    pixels.reset();
    palette.reset();
    colorTable.clear();
    width = 0;
    height = 0;
    depth = 0;
}

void CMemoryImage::SetPath(const char* name) {
    if (name == nullptr) return;
    path.assign(name, strnlen(name, kMaxPath));
}

void CMemoryImage::Adopt(std::unique_ptr<uint8_t[]> buffer, uint32_t w, uint32_t h, uint32_t rowStride,
                         uint32_t bitsPerPixel) {
    pixels = std::move(buffer);
    width = w;
    height = h;
    stride = rowStride;
    depth = bitsPerPixel;
}

namespace {

// Both transpositions are the same gather: output pixel (x, y) comes from the
// source byte offset base + x * dx + y * dy. The output is walked in square
// tiles so that the source rows touched by one tile stay in cache while the
// tile is written; without tiling every output row would pull a whole
// source column through the cache.
constexpr uint32_t kTransposeTile = 64;

template <size_t Bpp>
void GatherTiled(const uint8_t* src, uint8_t* dst, uint32_t outWidth, uint32_t outHeight, uint32_t outStride,
                 ptrdiff_t base, ptrdiff_t dx, ptrdiff_t dy) {
    for (uint32_t ty = 0; ty < outHeight; ty += kTransposeTile) {
        const uint32_t yEnd = std::min(outHeight, ty + kTransposeTile);
        for (uint32_t tx = 0; tx < outWidth; tx += kTransposeTile) {
            const uint32_t xEnd = std::min(outWidth, tx + kTransposeTile);
            for (uint32_t y = ty; y < yEnd; ++y) {
                uint8_t* out = dst + size_t(y) * outStride + size_t(tx) * Bpp;
                ptrdiff_t in = base + ptrdiff_t(tx) * dx + ptrdiff_t(y) * dy;
                for (uint32_t x = tx; x < xEnd; ++x, out += Bpp, in += dx) std::memcpy(out, src + in, Bpp);
            }
        }
    }
}

template <size_t Bpp>
void MirrorRows(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t stride) {
    for (uint32_t row = 0; row < height; ++row) {
        uint8_t* left = pixels + size_t(row) * stride;
        uint8_t* right = left + size_t(width - 1) * Bpp;
        for (uint32_t i = 0; i < width / 2; ++i, left += Bpp, right -= Bpp) {
            uint8_t t[Bpp];
            std::memcpy(t, left, Bpp);
            std::memcpy(left, right, Bpp);
            std::memcpy(right, t, Bpp);
        }
    }
}

// Nearest sampling in 10-bit fixed point: x and y advance by the ratio of
// source to destination extent, the source index is the integer part. The
// last sample is below the source rectangle's end because the step is
// rounded down.
template <size_t Bpp>
void ScaleRows(const uint8_t* src, uint32_t srcStride, uint8_t* dst, int dstStride, uint32_t sx0, uint32_t sy0,
               uint64_t xstep, uint64_t ystep, uint32_t outWidth, uint32_t outHeight) {
    uint64_t y = uint64_t(sy0) << 10;
    for (uint32_t r = 0; r < outHeight; ++r, y += ystep) {
        const uint8_t* srcRow = src + size_t(y >> 10) * srcStride;
        uint8_t* out = dst + ptrdiff_t(r) * dstStride;
        uint64_t x = uint64_t(sx0) << 10;
        for (uint32_t c = 0; c < outWidth; ++c, x += xstep, out += Bpp) {
            std::memcpy(out, srcRow + size_t(x >> 10) * Bpp, Bpp);
        }
    }
}

} // namespace

int CMemoryImage::Transpose(int direction) {
    if (!pixels) return kImageOk;
    if (direction != 0 && direction != 1) return kImageBadArgument;
    const uint32_t bpp = BytesPerPixel(depth);
    if (bpp == 0) return kImageBadDepth;
    if (!RowsHoldWidth(*this, bpp)) return kImageBadArgument;

    const uint32_t outWidth = height;
    const uint32_t outHeight = width;
    uint32_t outStride = 0;
    size_t total = 0;
    if (!PackedBufferBytes(outWidth, outHeight, bpp, &outStride, &total)) return kImageOutOfMemory;
    auto buffer = AllocatePixels(total);
    if (!buffer) return kImageOutOfMemory;

    if (width != 0 && height != 0) {
        ptrdiff_t base, dx, dy;
        if (direction == 0) {
            // Output row j is source column j; position p holds source row H-1-p.
            base = ptrdiff_t(height - 1) * stride;
            dx = -ptrdiff_t(stride);
            dy = ptrdiff_t(bpp);
        } else {
            // Output row i holds position W'-1-i of every source row.
            base = ptrdiff_t(width - 1) * bpp;
            dx = ptrdiff_t(stride);
            dy = -ptrdiff_t(bpp);
        }
        const uint8_t* src = pixels.get();
        switch (bpp) {
        case 1: GatherTiled<1>(src, buffer.get(), outWidth, outHeight, outStride, base, dx, dy); break;
        case 2: GatherTiled<2>(src, buffer.get(), outWidth, outHeight, outStride, base, dx, dy); break;
        case 3: GatherTiled<3>(src, buffer.get(), outWidth, outHeight, outStride, base, dx, dy); break;
        default: GatherTiled<4>(src, buffer.get(), outWidth, outHeight, outStride, base, dx, dy); break;
        }
    }
    Adopt(std::move(buffer), outWidth, outHeight, outStride, depth);
    return kImageOk;
}

int CMemoryImage::FlipVertical() {
    if (!pixels || height < 2 || stride == 0) return kImageOk;
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[stride]);
    if (!scratch) return kImageOutOfMemory;
    for (uint32_t i = 0; i < height / 2; ++i) {
        uint8_t* top = pixels.get() + size_t(i) * stride;
        uint8_t* bottom = pixels.get() + size_t(height - 1 - i) * stride;
        std::memcpy(scratch.get(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, scratch.get(), stride);
    }
    return kImageOk;
}

int CMemoryImage::MirrorHorizontal() {
    const uint32_t bpp = depth / 8;
    if (bpp > 4) return kImageFailed;
    if (!pixels || bpp == 0 || width < 2) return kImageOk;
    if (!RowsHoldWidth(*this, bpp)) return kImageBadArgument;
    switch (bpp) {
    case 1: MirrorRows<1>(pixels.get(), width, height, stride); break;
    case 2: MirrorRows<2>(pixels.get(), width, height, stride); break;
    case 3: MirrorRows<3>(pixels.get(), width, height, stride); break;
    default: MirrorRows<4>(pixels.get(), width, height, stride); break;
    }
    return kImageOk;
}

int CMemoryImage::DrawScaled(uint8_t* dst, int dstStride, int sx0, int sy0, int sx1, int sy1, int dx0, int dy0,
                             int dx1, int dy1) const {
    if (dst == nullptr || sx0 >= sx1 || sy0 >= sy1 || dx0 >= dx1 || dy0 >= dy1) return kImageBadArgument;
    if (depth != 16 && depth != 24 && depth != 32) return kImageOk;
    const uint32_t bpp = depth / 8;
    // Every sample must come from inside the picture, and the destination
    // rectangle cannot start before the buffer it is given.
    if (!pixels || !RowsHoldWidth(*this, bpp)) return kImageBadArgument;
    if (sx0 < 0 || sy0 < 0 || uint32_t(sx1) > width || uint32_t(sy1) > height) return kImageBadArgument;
    if (dx0 < 0 || dy0 < 0) return kImageBadArgument;

    const uint32_t outWidth = uint32_t(dx1 - dx0);
    const uint32_t outHeight = uint32_t(dy1 - dy0);
    const uint64_t xstep = (uint64_t(uint32_t(sx1 - sx0)) << 10) / outWidth;
    const uint64_t ystep = (uint64_t(uint32_t(sy1 - sy0)) << 10) / outHeight;
    uint8_t* out = dst + ptrdiff_t(dy0) * dstStride + ptrdiff_t(dx0) * bpp;
    const uint8_t* src = pixels.get();
    switch (bpp) {
    case 2: ScaleRows<2>(src, stride, out, dstStride, sx0, sy0, xstep, ystep, outWidth, outHeight); break;
    case 3: ScaleRows<3>(src, stride, out, dstStride, sx0, sy0, xstep, ystep, outWidth, outHeight); break;
    default: ScaleRows<4>(src, stride, out, dstStride, sx0, sy0, xstep, ystep, outWidth, outHeight); break;
    }
    return kImageOk;
}

} // namespace vorlinde
