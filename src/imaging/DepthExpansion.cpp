/*
 * Decides whether a picture must be widened before display, and widens it by rebuilding each row
 * as blue, green, red bytes. Both entry points leave an empty or 24-bit picture alone. The
 * expansion reads the old buffer while it fills a new one, and the image takes the new one over
 * only after the last row, so a refused expansion changes nothing.
 */
#include "imaging/DepthExpansion.h"

#include "imaging/PixelGeometry.h"

namespace vorlinde {

namespace {

// Index of pixel x in a row of 1, 4 or 8 bits (leftmost pixel in the high bits).
inline unsigned IndexAt(const uint8_t* row, uint32_t x, uint32_t bits)
{
    switch (bits) {
    // Pixel 10 sits in byte 1 and is shifted down by 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default: return row[x];
    }
}

} // namespace

bool NeedsExpansion(const CMemoryImage& image, int screenDepth)
{
    if (!image.HasPixels())
        return false;
    // Screens of 16 bits or fewer all count as 16, so even an 8-bit picture on an 8-bit screen
    // needs expansion.
    const int target = screenDepth <= 16 ? 16 : screenDepth;
    if (target != 16 && target != 24 && target != 32)
        return false;
    return int(image.depth) != target && image.depth != 24;
}

int ExpandToBgr24(CMemoryImage& image)
{
    if (!image.HasPixels() || image.depth == 24)
        return kImageOk;
    const uint32_t bits = image.depth;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 32)
        return kImageBadDepth;
    // The loop below reads by width alone, so a row must be long enough for all its pixels.
    if (uint64_t(image.width) * bits > uint64_t(image.stride) * 8)
        return kImageBadArgument;
    uint32_t outStride = 0;
    size_t total = 0;
    if (!pixel_geometry::PackedBufferBytes(image.width, image.height, 3, &outStride, &total))
        return kImageOutOfMemory;
    auto out = AllocatePixels(total);
    if (!out)
        return kImageOutOfMemory;
    const std::vector<uint32_t>& table = image.colorTable;
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* s = image.Pixels() + size_t(y) * image.stride;
        uint8_t* d = out.get() + size_t(y) * outStride;
        for (uint32_t x = 0; x < image.width; ++x, d += 3) {
            if (bits <= 8) {
                // An index beyond the table shows black, as a display would.
                const unsigned i = IndexAt(s, x, bits);
                const uint32_t c = i < table.size() ? table[i] : 0;
                // Table entries hold blue in the low byte: 0x112233 is stored as 0x33, 0x22, 0x11.
                d[0] = uint8_t(c);
                d[1] = uint8_t(c >> 8);
                d[2] = uint8_t(c >> 16);
            } else if (bits == 16) {
                const unsigned v = s[2 * x] | unsigned(s[2 * x + 1]) << 8;
                const unsigned b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
                // Repeating the top bits at the bottom stretches 0..31 over 0..255: 31 gives 248 |
                // 7 = 255, 16 gives 128 | 4 = 132.
                d[0] = uint8_t(b << 3 | b >> 2);
                d[1] = uint8_t(g << 3 | g >> 2);
                d[2] = uint8_t(r << 3 | r >> 2);
            } else {
                d[0] = s[4 * x];
                d[1] = s[4 * x + 1];
                d[2] = s[4 * x + 2];
            }
        }
    }
    const uint32_t w = image.width, h = image.height;
    image.Adopt(std::move(out), w, h, outStride, 24);
    image.colorTable.clear();
    return kImageOk;
}

} // namespace vorlinde
