/*
 * Turns a Windows bitmap, either a whole file or a packed resource without the file header, into
 * pixel rows and a colour table. Both entry points clear the last reason and meet in Load, which
 * checks the header and the declared sizes, reads the table, then either copies the rows or
 * expands their run-length codes. Bit-field pixels are rearranged in the new buffer. The caller's
 * image is replaced only after every step has succeeded, so a failed load leaves the old picture
 * in place. Refusals leave a text in reason_; running out of memory has its own status and no
 * text.
 */
#include "imaging/BitmapLoader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vorlinde {

namespace {

constexpr uint16_t kFileMagic = 0x4D42; // "BM"
constexpr uint64_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// Sizes the buffer in ParseHeader, so it must stay the largest size IsKnownHeaderSize accepts.
constexpr uint32_t kMaxHeaderSize = 124;

enum Compression : uint32_t {
    kBiRgb = 0,
    kBiRle8 = 1,
    kBiRle4 = 2,
    kBiBitfields = 3,
};

struct CDibHeader {
    uint32_t size = 0;
    // Both dimensions are 64 bits wide so that Load can negate a height of -2147483648 without
    // overflow.
    int64_t width = 0;
    int64_t height = 0;   // negative: top row first
    uint32_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t colorsUsed = 0;
    uint32_t masks[4] = {}; // red, green, blue, alpha
    bool core = false;
};

bool IsKnownHeaderSize(uint32_t size)
{
    return size == kCoreHeaderSize || size == kInfoHeaderSize || size == 52 || size == 56 || size == 108 ||
           size == kMaxHeaderSize;
}

// Reads the size field first, then that many bytes from the same place, so the offsets into b
// count from the size field. It fails only on an unknown size or a short source; the values are
// judged later by IsSupportedFormat and Load.
bool ParseHeader(const CByteSource& source, uint64_t at, CDibHeader& h)
{
    uint32_t size = 0;
    if (!source.ReadLe32(at, size) || !IsKnownHeaderSize(size))
        return false;
    uint8_t b[kMaxHeaderSize] = {};
    if (!source.Read(at, b, size))
        return false;
    h.size = size;
    // The core header has no compression or colour count, so those keep their defaults. Its
    // dimensions are unsigned, so such a bitmap is never top-down.
    if (size == kCoreHeaderSize) {
        h.core = true;
        h.width = LoadLe16(b + 4);
        h.height = LoadLe16(b + 6);
        h.bitCount = LoadLe16(b + 10);
        return true;
    }
    h.width = LoadLe32Signed(b + 4);
    h.height = LoadLe32Signed(b + 8);
    h.bitCount = LoadLe16(b + 14);
    h.compression = LoadLe32(b + 16);
    h.colorsUsed = LoadLe32(b + 32);
    if (h.compression == kBiBitfields) {
        // With a 40-byte header the three masks follow it as 12 extra bytes, which Load skips
        // again to find the colour table. Alpha stays 0.
        if (size == kInfoHeaderSize) {
            uint8_t m[12];
            if (!source.Read(at + size, m, sizeof m))
                return false;
            for (int i = 0; i < 3; ++i)
                h.masks[i] = LoadLe32(m + 4 * i);
        } else {
            for (int i = 0; i < 3; ++i)
                h.masks[i] = LoadLe32(b + 40 + 4 * i);
            // A 52-byte header ends right after the blue mask, so alpha exists only from 56 bytes
            // on.
            if (size >= 56)
                h.masks[3] = LoadLe32(b + 52);
        }
    }
    return true;
}

// Later steps rely on this check: ConvertBitfields, for one, treats whatever is not 16 bits as 32.
bool IsSupportedFormat(const CDibHeader& h)
{
    switch (h.compression) {
    case kBiRgb:
        if (h.core)
            return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 24;
        return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 || h.bitCount == 24 ||
               h.bitCount == 32;
    case kBiRle8:
        // Run-length codes build the picture from the bottom row up, so a top-down height is
        // refused.
        return h.bitCount == 8 && h.height > 0;
    case kBiRle4:
        return h.bitCount == 4 && h.height > 0;
    case kBiBitfields:
        return h.bitCount == 16 || h.bitCount == 32;
    default:
        return false;
    }
}

// One colour channel of a bit-field pixel.
struct CChannel {
    // A mask of 0 means the channel is absent; max is then 0 too, and Extract answers 0.
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0; // largest value of the field
};

// Splits a mask into shift and largest value: 0x07E0 gives shift 5 and max 63. A mask with bits
// beyond the pixel or with gaps is refused; an empty one is accepted.
bool MakeChannel(uint32_t mask, uint32_t pixelBits, CChannel& c)
{
    // Shifted in 64 bits, because pixelBits may be 32 and a 32-bit shift by that much is
    // undefined.
    const uint64_t allowed = (uint64_t{1} << pixelBits) - 1;
    if (mask & ~allowed)
        return false;
    c = CChannel{};
    if (mask == 0)
        return true;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    const uint64_t field = uint64_t{mask} >> c.shift;
    // Adding 1 to a solid run carries past it: 0x3F & 0x40 is 0. With a gap a bit survives: 5 & 6
    // is 4.
    if ((field & (field + 1)) != 0) // not one run of ones
        return false;
    c.max = static_cast<uint32_t>(field);
    return true;
}

// Scales a field to 0..outMax, rounding to nearest. For a six-bit 32 and outMax 31 that is (992 +
// 31) / 63 = 16, and 63 gives exactly 31.
uint32_t Extract(uint32_t pixel, const CChannel& c, uint32_t outMax)
{
    if (c.max == 0)
        return 0;
    // 64 bits, since a wide field times 255 can exceed 32.
    const uint64_t v = (pixel & c.mask) >> c.shift;
    return static_cast<uint32_t>((v * outMax + c.max / 2) / c.max);
}

// Brings bit-field pixels to 5-5-5 (16 bits) or B,G,R,A (32 bits) in place.
bool ConvertBitfields(const CDibHeader& h, uint8_t* bits, uint64_t width, uint64_t rows, uint64_t stride)
{
    CChannel red, green, blue, alpha;
    if (!MakeChannel(h.masks[0], h.bitCount, red) || !MakeChannel(h.masks[1], h.bitCount, green) ||
        !MakeChannel(h.masks[2], h.bitCount, blue) || !MakeChannel(h.masks[3], h.bitCount, alpha))
        return false;
    if (h.bitCount == 16) {
        // Already 5-5-5, so the rows stay as read.
        if (red.mask == 0x7C00 && green.mask == 0x03E0 && blue.mask == 0x001F)
            return true;
        for (uint64_t y = 0; y < rows; ++y) {
            uint8_t* p = bits + y * stride;
            for (uint64_t x = 0; x < width; ++x, p += 2) {
                // The whole pixel is read before its bytes are overwritten, which makes working in
                // place possible.
                const uint32_t v = LoadLe16(p);
                const uint32_t w = Extract(v, blue, 31) | Extract(v, green, 31) << 5 | Extract(v, red, 31) << 10;
                p[0] = static_cast<uint8_t>(w);
                p[1] = static_cast<uint8_t>(w >> 8);
            }
        }
        return true;
    }
    if (red.mask == 0xFF0000 && green.mask == 0xFF00 && blue.mask == 0xFF)
        return true;
    for (uint64_t y = 0; y < rows; ++y) {
        uint8_t* p = bits + y * stride;
        for (uint64_t x = 0; x < width; ++x, p += 4) {
            const uint32_t v = LoadLe32(p);
            p[0] = static_cast<uint8_t>(Extract(v, blue, 255));
            p[1] = static_cast<uint8_t>(Extract(v, green, 255));
            p[2] = static_cast<uint8_t>(Extract(v, red, 255));
            // Without an alpha mask the pixel becomes opaque.
            p[3] = static_cast<uint8_t>(alpha.mask ? Extract(v, alpha, 255) : 255);
        }
    }
    return true;
}

// Expands RLE8 or RLE4 codes into zeroed 8- or 4-bit rows, bottom row first.
// Pixels outside the bitmap are dropped; pixels no code reaches stay 0.
// `written` counts the pixels codes set. False when the codes end before the
// last row is reached.
bool DecodeRle(const std::vector<uint8_t>& data, bool fourBit, uint64_t width, uint64_t rows, uint64_t stride,
               uint8_t* out, uint64_t& written)
{
    // y counts rows in stored order. Within a row x only grows, and it returns to 0 only when y
    // moves on, so no pixel is set twice and written cannot exceed width * rows.
    uint64_t x = 0, y = 0;
    size_t pos = 0;
    written = 0;
    auto put = [&](uint8_t index) {
        if (x < width && y < rows) {
            ++written;
            uint8_t* row = out + y * stride;
            if (fourBit) {
                // Two pixels share a byte, the left one in the high half; the other half is kept.
                uint8_t& cell = row[x / 2];
                cell = (x & 1) ? static_cast<uint8_t>((cell & 0xF0) | (index & 0x0F))
                               : static_cast<uint8_t>((cell & 0x0F) | (index << 4));
            } else {
                row[x] = index;
            }
        }
        // Advances for dropped pixels too, so later codes keep their position.
        ++x;
    };
    while (y < rows) {
        // pos never passes the end of data, so this subtraction cannot wrap; the checks below
        // depend on that too.
        if (data.size() - pos < 2)
            return false;
        const uint8_t count = data[pos];
        const uint8_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // Past the right edge nothing would be stored, so the run is skipped in one step with
            // the same final x.
            if (x >= width) {
                x += count;
                continue;
            }
            // A 4-bit run alternates the two halves of value, high half first: 0x12 gives 1, 2, 1,
            // 2.
            for (unsigned i = 0; i < count; ++i)
                put(fourBit ? static_cast<uint8_t>((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            // An early end is accepted here; Load decides whether too many pixels were left unset.
            return true;
        case 2: // delta
            if (data.size() - pos < 2)
                return false;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            break;
        default: { // absolute run, padded to an even byte count
            // Five 4-bit pixels take 3 bytes, and pos then moves by 4.
            const size_t bytes = fourBit ? (value + 1u) / 2 : value;
            if (data.size() - pos < bytes)
                return false;
            for (unsigned i = 0; i < value; ++i) {
                const uint8_t b = data[pos + (fourBit ? i / 2 : i)];
                put(fourBit ? static_cast<uint8_t>((i & 1) ? b & 0x0F : b >> 4) : b);
            }
            // The padding byte may be missing at the very end; the minimum keeps pos within data.
            pos += std::min(data.size() - pos, (bytes + 1) & ~size_t{1});
            break;
        }
        }
    }
    return true;
}

} // namespace

int CBitmapLoader::RefuseSize(uint64_t width, uint64_t rows, uint64_t sourceBytes)
{
    return Refuse("The bitmap declares " + std::to_string(width) + " x " + std::to_string(rows) +
                  " pixels, more than its " + std::to_string(sourceBytes) + " bytes can hold");
}

// Returns the failure status so that callers can store the reason and leave in one statement.
int CBitmapLoader::Refuse(std::string reason)
{
    reason_ = std::move(reason);
    return kImageFailed;
}

int CBitmapLoader::LoadFile(const CByteSource& file, CMemoryImage& image)
{
    reason_.clear();
    uint8_t header[kFileHeaderSize];
    if (!file.Read(0, header, sizeof header) || LoadLe16(header) != kFileMagic)
        return Refuse("Not a bitmap file");
    // An offset of 0 makes Load look for the pixels right after the colour table.
    const uint32_t bitsOffset = LoadLe32(header + 10);
    return Load(file, kFileHeaderSize, bitsOffset, image);
}

int CBitmapLoader::LoadPacked(const CByteSource& dib, CMemoryImage& image)
{
    reason_.clear();
    return Load(dib, 0, 0, image);
}

int CBitmapLoader::Load(const CByteSource& source, uint64_t infoOffset, uint64_t bitsOffset, CMemoryImage& image)
{
    CDibHeader h;
    if (!ParseHeader(source, infoOffset, h))
        return Refuse("The bitmap's header is damaged");
    if (!IsSupportedFormat(h))
        return Refuse("The bitmap is of a kind this viewer does not read");
    // Has to come before the casts below, which would turn a negative width into a huge one.
    if (h.width <= 0 || h.height == 0)
        return Refuse("The bitmap declares no pixels");
    const uint64_t width = static_cast<uint64_t>(h.width);
    const uint64_t rows = static_cast<uint64_t>(h.height < 0 ? -h.height : h.height);
    // Rows are padded to whole 32-bit words: 13 pixels of 1 bit take 4 bytes, 3 pixels of 24 bits
    // take 12.
    const uint64_t stride = (width * h.bitCount + 31) / 32 * 4;
    if (!limits_.Accepts(width, rows, stride))
        return Refuse("The bitmap declares " + std::to_string(width) + " x " + std::to_string(rows) +
                      " pixels, more than a picture may have");

    // Colour table: as many entries as declared (at most what a pixel can
    // address up to 8 bits; beyond, at most 256 are kept).
    const uint64_t tableOffset =
        infoOffset + h.size + (h.size == kInfoHeaderSize && h.compression == kBiBitfields ? 12 : 0);
    const uint64_t entrySize = h.core ? 3 : 4;
    if (h.bitCount <= 8 && h.colorsUsed > (1u << h.bitCount))
        return Refuse("The bitmap's colour table is damaged");
    // A count of 0 means a full table up to 8 bits and no table for deeper pixels.
    const uint64_t declared = h.colorsUsed ? h.colorsUsed : (h.bitCount <= 8 ? uint64_t{1} << h.bitCount : 0);
    // Entries beyond those kept still count in the offset: a 24-bit bitmap declaring 300 keeps
    // 256, but its pixels default to 1200 bytes after the table's start.
    const uint64_t kept = std::min<uint64_t>(declared, h.bitCount <= 8 ? uint64_t{1} << h.bitCount : 256);
    if (bitsOffset == 0)
        bitsOffset = tableOffset + declared * entrySize;
    if (bitsOffset < tableOffset + kept * entrySize)
        return Refuse("The bitmap's colour table is damaged");
    std::vector<uint8_t> raw;
    if (!source.ReadVector(tableOffset, static_cast<size_t>(kept * entrySize), raw))
        return Refuse("The bitmap's colour table is damaged");
    std::vector<uint32_t> table(kept);
    for (uint64_t i = 0; i < kept; ++i) {
        const uint8_t* e = raw.data() + i * entrySize;
        // Entries are stored blue, green, red, so blue lands in the low byte; a fourth byte is
        // ignored.
        table[i] = uint32_t{e[0]} | uint32_t{e[1]} << 8 | uint32_t{e[2]} << 16;
    }

    const uint64_t bytes = stride * rows;
    std::unique_ptr<uint8_t[]> pixels;
    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        // Checked first, because the subtractions below would wrap for an offset past the end.
        if (bitsOffset > source.Size())
            return RefuseSize(width, rows, source.Size());
        if (width * rows > limits_.RlePixelCapacity(source.Size() - bitsOffset))
            return RefuseSize(width, rows, source.Size());
        std::vector<uint8_t> codes;
        // The codes are taken to the end of the source; DecodeRle finds where they stop.
        if (!source.ReadVector(bitsOffset, static_cast<size_t>(source.Size() - bitsOffset), codes))
            return Refuse("The bitmap cannot be read");
        pixels = AllocatePixels(static_cast<size_t>(bytes));
        if (!pixels)
            return kImageOutOfMemory;
        // DecodeRle leaves skipped pixels untouched, so they must already be 0.
        std::memset(pixels.get(), 0, static_cast<size_t>(bytes));
        uint64_t written = 0;
        if (!DecodeRle(codes, h.compression == kBiRle4, width, rows, stride, pixels.get(), written))
            return Refuse("The bitmap's codes are damaged");
        if (width * rows - written > limits_.maxUncodedPixels)
            return Refuse("The bitmap's codes leave " + std::to_string(width * rows - written) +
                          " pixels unset, more than the " + std::to_string(limits_.maxUncodedPixels) + " allowed");
    } else {
        // Compared by subtraction, since adding bytes to the offset could overflow.
        if (bitsOffset > source.Size() || bytes > source.Size() - bitsOffset)
            return RefuseSize(width, rows, source.Size());
        pixels = AllocatePixels(static_cast<size_t>(bytes));
        if (!pixels)
            return kImageOutOfMemory;
        if (!source.Read(bitsOffset, pixels.get(), static_cast<size_t>(bytes)))
            return Refuse("The bitmap cannot be read");
        if (h.compression == kBiBitfields && !ConvertBitfields(h, pixels.get(), width, rows, stride))
            return Refuse("The bitmap's colour masks are damaged");
    }

    image.Free();
    image.Adopt(std::move(pixels), static_cast<uint32_t>(width), static_cast<uint32_t>(rows),
                static_cast<uint32_t>(stride), h.bitCount);
    image.colorTable = std::move(table);
    // The rows are handed over in stored order, never flipped; this flag tells which end comes
    // first.
    topDown_ = h.height < 0;
    return kImageOk;
}

} // namespace vorlinde
