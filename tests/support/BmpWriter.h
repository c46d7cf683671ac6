#pragma once

// Builds bitmap fixtures: packed DIBs as modules store them and bitmap files.

#include <cstdint>
#include <functional>
#include <vector>

namespace vorlinde::test {

inline void PutLe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void SetLe32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

struct BmpSpec {
    int32_t width = 1;
    int32_t height = 1;              // negative: top row stored first
    uint16_t bitCount = 24;
    uint32_t compression = kRgb;
    uint32_t headerSize = 40;        // 12, 40, 52, 56, 108 or 124
    std::vector<uint32_t> colorTable; // 0x00RRGGBB
    int64_t colorsUsed = -1;         // -1: the table's size
    uint32_t masks[4] = {};          // red, green, blue, alpha; bit fields only
    std::vector<uint8_t> bits;       // rows as stored, or RLE codes
};

// Header, masks, colour table and bits, as a module stores a bitmap.
inline std::vector<uint8_t> PackedDib(const BmpSpec& s)
{
    std::vector<uint8_t> out;
    if (s.headerSize == 12) {
        PutLe32(out, 12);
        PutLe16(out, static_cast<uint32_t>(s.width));
        PutLe16(out, static_cast<uint32_t>(s.height));
        PutLe16(out, 1);
        PutLe16(out, s.bitCount);
        for (uint32_t c : s.colorTable) {
            out.push_back(static_cast<uint8_t>(c));
            out.push_back(static_cast<uint8_t>(c >> 8));
            out.push_back(static_cast<uint8_t>(c >> 16));
        }
    } else {
        PutLe32(out, s.headerSize);
        PutLe32(out, static_cast<uint32_t>(s.width));
        PutLe32(out, static_cast<uint32_t>(s.height));
        PutLe16(out, 1);
        PutLe16(out, s.bitCount);
        PutLe32(out, s.compression);
        PutLe32(out, static_cast<uint32_t>(s.bits.size()));
        PutLe32(out, 2835);
        PutLe32(out, 2835);
        PutLe32(out, static_cast<uint32_t>(s.colorsUsed < 0 ? s.colorTable.size() : s.colorsUsed));
        PutLe32(out, 0);
        const bool masksInHeader = s.headerSize >= 52;
        if (masksInHeader) {
            for (int i = 0; i < 3; ++i)
                PutLe32(out, s.masks[i]);
            if (s.headerSize >= 56)
                PutLe32(out, s.masks[3]);
            out.resize(s.headerSize, 0);
        } else if (s.compression == kBitfields) {
            for (int i = 0; i < 3; ++i)
                PutLe32(out, s.masks[i]);
        }
        for (uint32_t c : s.colorTable)
            PutLe32(out, c & 0xFFFFFF);
    }
    out.insert(out.end(), s.bits.begin(), s.bits.end());
    return out;
}

constexpr size_t kBmpFileHeaderSize = 14;

// A bitmap file: the file header in front of the packed bitmap.
inline std::vector<uint8_t> BmpFile(const BmpSpec& s)
{
    const std::vector<uint8_t> dib = PackedDib(s);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, static_cast<uint32_t>(kBmpFileHeaderSize + dib.size()));
    PutLe32(out, 0);
    PutLe32(out, static_cast<uint32_t>(kBmpFileHeaderSize + dib.size() - s.bits.size()));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

inline uint32_t DibStride(uint32_t width, uint32_t bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}

// Rows in stored order (row 0 first), each padded to 4 bytes with `pad`;
// value(x, row) is the pixel's index or its little-endian pixel value.
inline std::vector<uint8_t> PackRows(uint32_t width, uint32_t rows, uint32_t bitCount,
                                     const std::function<uint32_t(uint32_t, uint32_t)>& value, uint8_t pad = 0)
{
    const uint32_t stride = DibStride(width, bitCount);
    std::vector<uint8_t> out(size_t{stride} * rows, pad);
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* row = out.data() + size_t{y} * stride;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = value(x, y);
            if (bitCount < 8) {
                const uint32_t bit = x * bitCount;
                const uint32_t shift = 8 - bitCount - bit % 8;
                const uint32_t mask = ((1u << bitCount) - 1) << shift;
                row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask & 0xFF) | ((v << shift) & mask));
            } else {
                for (uint32_t b = 0; b < bitCount / 8; ++b)
                    row[x * (bitCount / 8) + b] = static_cast<uint8_t>(v >> (8 * b));
            }
        }
        // Bits of a low-depth row beyond the last pixel keep `pad`'s bits.
    }
    return out;
}

// RLE8 / RLE4 code streams, written code by code.
class RleCodes {
public:
    explicit RleCodes(bool fourBit) : fourBit_(fourBit) {}

    // `count` pixels; RLE4 alternates the high and low nibble of `value`.
    RleCodes& Run(uint8_t count, uint8_t value)
    {
        bytes_.push_back(count);
        bytes_.push_back(value);
        return *this;
    }
    // Literal pixels (at least 3), padded to an even byte count.
    RleCodes& Absolute(const std::vector<uint8_t>& pixels)
    {
        bytes_.push_back(0);
        bytes_.push_back(static_cast<uint8_t>(pixels.size()));
        size_t written = 0;
        if (fourBit_) {
            for (size_t i = 0; i < pixels.size(); i += 2, ++written)
                bytes_.push_back(static_cast<uint8_t>(pixels[i] << 4 | (i + 1 < pixels.size() ? pixels[i + 1] : 0)));
        } else {
            bytes_.insert(bytes_.end(), pixels.begin(), pixels.end());
            written = pixels.size();
        }
        if (written & 1)
            bytes_.push_back(0);
        return *this;
    }
    RleCodes& EndOfLine() { return Run(0, 0); }
    RleCodes& EndOfBitmap() { return Run(0, 1); }
    RleCodes& Delta(uint8_t dx, uint8_t dy)
    {
        Run(0, 2);
        bytes_.push_back(dx);
        bytes_.push_back(dy);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    bool fourBit_;
    std::vector<uint8_t> bytes_;
};

} // namespace vorlinde::test
