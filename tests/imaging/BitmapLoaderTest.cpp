/*
 * Builds bitmaps in memory, runs them through CBitmapLoader and compares the resulting
 * CMemoryImage with what was stored. A test describes a bitmap in a BmpSpec, turns it into bytes
 * with BmpFile (file header in front) or PackedDib (no file header), and hands those to LoadFile
 * or LoadPacked. Depths, row order, colour tables and bit-field masks come first, then run-length
 * codes, then damaged, oversized and truncated input that has to be refused. Tests that ask for
 * TopDown or Reason keep their own loader, because those answers come from the loader and not from
 * the image.
 */
#include "imaging/BitmapLoader.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ByteSource.h"
#include "support/BmpWriter.h"

namespace vorlinde {
namespace {

using test::BmpFile;
using test::BmpSpec;
using test::DibStride;
using test::PackedDib;
using test::PackRows;
using test::RleCodes;

// The loader comes by value, so a test can pass one built with its own CImageLimits. That copy is
// gone on return, and the reason for a refusal with it; only the status and the image are left to
// check.
int LoadFileBytes(const std::vector<uint8_t>& bytes, CMemoryImage& image, CBitmapLoader loader = CBitmapLoader())
{
    return loader.LoadFile(CByteSource::FromMemory(bytes.data(), bytes.size()), image);
}

// Packed input starts at the info header and stores no offset to the bits, so their start has to
// be worked out from the header and the colour table.
int LoadPackedBytes(const std::vector<uint8_t>& bytes, CMemoryImage& image)
{
    return CBitmapLoader().LoadPacked(CByteSource::FromMemory(bytes.data(), bytes.size()), image);
}

// Takes whole rows, padding included, so a comparison also covers the bytes between the last pixel
// and the end of its row. Widening the stride to size_t first keeps the product out of the
// narrower type.
std::vector<uint8_t> ImageBytes(const CMemoryImage& image)
{
    return std::vector<uint8_t>(image.Pixels(), image.Pixels() + size_t{image.stride} * image.height);
}

// A pattern that differs in every pixel and row, cut to the depth's range.
uint32_t Pattern(uint32_t x, uint32_t y, uint32_t bitCount)
{
    // For x 1, y 0 this is 7 + 0x5A3C2E11 = 0x5A3C2E18, which the next line cuts to 0x18 at 8 bits
    // and to 0x8 at 4 bits.
    const uint32_t v = x * 7 + y * 13 + 0x5A3C2E11u * (x ^ y);
    // 32 bits take the value uncut, because shifting a 32-bit one by 32 places is undefined.
    return bitCount >= 32 ? v : v & ((1u << bitCount) - 1);
}

// A negative height asks for a top-down bitmap: the sign stays in the spec, and the magnitude
// gives the number of rows to pack. Padding is filled with 0xA5 rather than zero, so a loader that
// clears it or leaves it out fails the byte comparison.
BmpSpec PatternBitmap(uint32_t width, int32_t height, uint16_t bitCount)
{
    BmpSpec s;
    s.width = static_cast<int32_t>(width);
    s.height = height;
    s.bitCount = bitCount;
    const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
    s.bits = PackRows(width, rows, bitCount, [&](uint32_t x, uint32_t y) { return Pattern(x, y, bitCount); }, 0xA5);
    // Indexed depths get a full table of 2, 16 or 256 entries, each one different. Entry 1 is
    // 0x010203; entry 255 would be 0x10100FD, and the mask cuts it to 0x0100FD so that the byte
    // above the colour stays zero.
    if (bitCount <= 8) {
        for (uint32_t i = 0; i < (1u << bitCount); ++i)
            s.colorTable.push_back((0x10203 * i) & 0xFFFFFF);
    }
    return s;
}

// One shape of bitmap and the row size it must load with. The strides are written out by hand, so
// they check the loader independently of the padding PackRows makes.
struct DepthCase {
    uint16_t bitCount;
    uint32_t width;
    // Negative for a top-down bitmap.
    int32_t height;
    // Bytes per row after rounding up to a multiple of 4: 33 pixels of 1 bit need 5 bytes and get
    // 8; 5 pixels of 24 bits need 15 and get 16.
    uint32_t stride;
};

class BitmapDepthTest : public ::testing::TestWithParam<DepthCase> {};

// Every depth comes out as stored: same depth, 4-byte aligned rows (padding
// included), stored row order, colour table kept.
TEST_P(BitmapDepthTest, RowsArriveAsStored)
{
    const DepthCase c = GetParam();
    const BmpSpec spec = PatternBitmap(c.width, c.height, c.bitCount);
    // Both forms carry the same spec, so one set of expectations serves for both entry points.
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "file");
        CMemoryImage image;
        CBitmapLoader loader;
        const std::vector<uint8_t> bytes = packed ? PackedDib(spec) : BmpFile(spec);
        const CByteSource source = CByteSource::FromMemory(bytes.data(), bytes.size());
        ASSERT_EQ(packed ? loader.LoadPacked(source, image) : loader.LoadFile(source, image), kImageOk);
        EXPECT_EQ(image.depth, c.bitCount);
        EXPECT_EQ(image.width, c.width);
        // The image holds only the magnitude of the height; the row order is told by TopDown
        // alone.
        EXPECT_EQ(image.height, static_cast<uint32_t>(c.height < 0 ? -c.height : c.height));
        EXPECT_EQ(image.stride, c.stride);
        // spec.bits is in stored order with its 0xA5 padding, so a loader that flipped top-down
        // rows or rebuilt the padding would fail here.
        EXPECT_EQ(ImageBytes(image), spec.bits);
        EXPECT_EQ(loader.TopDown(), c.height < 0);
        // Above 8 bits PatternBitmap adds no entries, so this also checks that no table is made up
        // for such depths.
        EXPECT_EQ(image.colorTable, spec.colorTable);
    }
}

// Widths sit on both sides of a row boundary: 8 bits at width 4 fills its 4 bytes exactly, while
// width 5 spills into a second group of 4.
INSTANTIATE_TEST_SUITE_P(Depths, BitmapDepthTest,
                         ::testing::Values(DepthCase{1, 9, 3, 4}, DepthCase{1, 33, 2, 8}, DepthCase{4, 7, 3, 4},
                                           DepthCase{4, 9, -2, 8}, DepthCase{8, 5, 4, 8}, DepthCase{8, 4, -3, 4},
                                           DepthCase{16, 3, 2, 8}, DepthCase{24, 3, 2, 12},
                                           DepthCase{24, 4, -2, 12}, DepthCase{24, 5, 1, 16},
                                           DepthCase{32, 3, 3, 12}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so a
                             // minus sign is spelled out: the 4-bit case of 9 by -2 becomes
                             // Bits4_9xTopDown2.
                             const DepthCase& c = info.param;
                             return "Bits" + std::to_string(c.bitCount) + "_" + std::to_string(c.width) + "x" +
                                    (c.height < 0 ? "TopDown" + std::to_string(-c.height) : std::to_string(c.height));
                         });

TEST(BitmapLoaderTest, PaddedRowsKeepTheirStrideAndBottomRowComesFirst)
{
    // Width 3 at 24 bits: 9 bytes of pixels and 3 of padding per row.
    BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bitCount = 24;
    // Stored row 0 is the bottom row of the picture: blue pixels; top: red.
    spec.bits = PackRows(3, 2, 24, [](uint32_t, uint32_t y) { return y == 0 ? 0x0000FFu : 0xFF0000u; });
    CMemoryImage image;
    ASSERT_EQ(LoadFileBytes(BmpFile(spec), image), kImageOk);
    EXPECT_EQ(image.stride, 12u);
    const uint8_t* p = image.Pixels();
    EXPECT_EQ(p[0], 0xFF); // first memory row: the bottom row, blue (B,G,R order)
    EXPECT_EQ(p[2], 0x00);
    // The step to the second row is the stride of 12, not the 9 bytes of pixels; at offset 9 the
    // padding of the first row would be read.
    EXPECT_EQ(p[12 + 0], 0x00); // second row starts after the padding: red
    EXPECT_EQ(p[12 + 2], 0xFF);
}

TEST(BitmapLoaderTest, CoreHeaderWithThreeByteColourTable)
{
    BmpSpec spec = PatternBitmap(6, 2, 8);
    // The 12-byte header has no field for the number of colours, so the table holds the full 256
    // entries for 8 bits, 3 bytes each instead of 4. Reading it in steps of 4 would spoil the
    // colours and the start of the bits.
    spec.headerSize = 12;
    CMemoryImage image;
    ASSERT_EQ(LoadFileBytes(BmpFile(spec), image), kImageOk);
    EXPECT_EQ(image.depth, 8u);
    EXPECT_EQ(image.stride, 8u);
    EXPECT_EQ(ImageBytes(image), spec.bits);
    EXPECT_EQ(image.colorTable, spec.colorTable);
}

TEST(BitmapLoaderTest, ShortColourTableIsKeptAsDeclared)
{
    BmpSpec spec = PatternBitmap(4, 2, 8);
    // Three entries put the bits at 40 + 3 * 4 = 52 in the packed form. A loader that assumed 256
    // entries would look for them at 1064, far beyond the end. Pixels may also name colours the
    // table lacks: the pixel at (1, 0) is 0x18, and it is kept as stored.
    spec.colorTable = {0x112233, 0x445566, 0x778899};
    CMemoryImage image;
    ASSERT_EQ(LoadPackedBytes(PackedDib(spec), image), kImageOk);
    EXPECT_EQ(image.colorTable, spec.colorTable);
    EXPECT_EQ(ImageBytes(image), spec.bits); // the bits follow the 3 entries
}

TEST(BitmapLoaderTest, LaterHeaderVersionsAreRead)
{
    // The longer headers start with the same fields as the 40-byte one, so the loader has to step
    // over the stated size to find what follows. The top-down height shows that the sign is still
    // read from its place.
    for (const uint32_t headerSize : {52u, 56u, 108u, 124u}) {
        SCOPED_TRACE(headerSize);
        BmpSpec spec = PatternBitmap(5, -3, 24);
        spec.headerSize = headerSize;
        CMemoryImage image;
        CBitmapLoader loader;
        ASSERT_EQ(LoadFileBytes(BmpFile(spec), image), kImageOk);
        EXPECT_EQ(ImageBytes(image), spec.bits);
    }
}

// One pixel format, with a pixel before and after loading.
struct BitfieldCase {
    const char* name;
    uint16_t bitCount;
    // With 40 the masks follow the header; the larger headers contain them.
    uint32_t headerSize;
    // Red, green, blue, alpha; a zero mask means the format has no such channel.
    uint32_t masks[4];
    uint32_t stored;   // one pixel as the file holds it
    uint32_t expected; // the same pixel in the image's layout
};

class BitfieldTest : public ::testing::TestWithParam<BitfieldCase> {};

// Bit-field pixels are brought to 5-5-5 or B,G,R,A so the rest of the system
// reads the colours it expects.
TEST_P(BitfieldTest, PixelsComeOutInTheImageLayout)
{
    const BitfieldCase c = GetParam();
    BmpSpec spec;
    spec.width = 3; // 16 bits: 6 bytes and 2 of padding per row
    spec.height = 2;
    spec.bitCount = c.bitCount;
    spec.compression = test::kBitfields;
    spec.headerSize = c.headerSize;
    std::memcpy(spec.masks, c.masks, sizeof spec.masks);
    spec.bits = PackRows(3, 2, c.bitCount, [&](uint32_t, uint32_t) { return c.stored; }, 0xA5);
    CMemoryImage image;
    ASSERT_EQ(LoadFileBytes(BmpFile(spec), image), kImageOk);
    EXPECT_EQ(image.depth, c.bitCount);
    // The cases use only 16 and 32 bits, so this is 2 or 4, and the two little-endian loads below
    // cover both.
    const uint32_t bytesPerPixel = c.bitCount / 8;
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) {
            const uint8_t* p = image.Pixels() + y * image.stride + x * bytesPerPixel;
            const uint32_t got = bytesPerPixel == 2 ? LoadLe16(p) : LoadLe32(p);
            EXPECT_EQ(got, c.expected) << "pixel " << x << "," << y;
        }
    }
    // Only 16-bit rows have padding here: 3 * 2 = 6 bytes are padded to 8, while 3 * 4 = 12 needs
    // none. The last byte of the first row shows that the conversion stops at the width.
    if (c.bitCount == 16) {
        EXPECT_EQ(image.Pixels()[image.stride - 1], 0xA5); // padding untouched
    }
}

// Green in 5-6-5 loses one bit, so 32 of 63 becomes 16 of 31. With red in the low byte, 0x00332211
// has red 0x11, green 0x22 and blue 0x33 and turns into 0xFF112233; alpha is set to opaque because
// no mask gives one. A layout that already matches is left alone, which is why Bgrx8888AsIs keeps
// its zero top byte. Ten-bit channels scale to 8 bits, 1023 to 255, and two-bit alpha 3 to 255. A
// channel with a zero mask comes out as 0, as the green of 0xFFAB00EF does.
INSTANTIATE_TEST_SUITE_P(
    Masks, BitfieldTest,
    ::testing::Values(
        BitfieldCase{"Rgb555AsIs", 16, 40, {0x7C00, 0x03E0, 0x001F, 0}, 0x1234, 0x1234},
        BitfieldCase{"Rgb565Red", 16, 40, {0xF800, 0x07E0, 0x001F, 0}, 0xF800, 0x7C00},
        BitfieldCase{"Rgb565Green", 16, 40, {0xF800, 0x07E0, 0x001F, 0}, 0x07E0, 0x03E0},
        BitfieldCase{"Rgb565White", 16, 108, {0xF800, 0x07E0, 0x001F, 0}, 0xFFFF, 0x7FFF},
        BitfieldCase{"Rgb565MidGreen", 16, 40, {0xF800, 0x07E0, 0x001F, 0}, 32 << 5, 16 << 5},
        BitfieldCase{"Bgrx8888AsIs", 32, 40, {0xFF0000, 0xFF00, 0xFF, 0}, 0x00332211, 0x00332211},
        BitfieldCase{"Rgbx8888Swapped", 32, 40, {0xFF, 0xFF00, 0xFF0000, 0}, 0x00332211, 0xFF112233},
        BitfieldCase{"Argb1010102", 32, 124, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}, 0xFFFFFFFF, 0xFFFFFFFF},
        BitfieldCase{"ZeroMaskChannel", 32, 56, {0xFF0000, 0, 0xFF, 0}, 0x00ABCDEF, 0xFFAB00EF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapLoaderTest, BadBitfieldMasksAreRefused)
{
    // The first red mask has a gap between its two groups of bits; the second lies above the 16
    // bits a pixel has. The other masks are well formed and overlap nothing, so each set is
    // refused for its red mask alone.
    const uint32_t masks[][3] = {{0xF0F0, 0x0F00, 0x000F}, {0x1F0000, 0x07E0, 0x001F}};
    for (const auto& m : masks) {
        BmpSpec spec;
        spec.width = 2;
        spec.height = 2;
        spec.bitCount = 16;
        spec.compression = test::kBitfields;
        std::memcpy(spec.masks, m, sizeof m);
        spec.bits = PackRows(2, 2, 16, [](uint32_t, uint32_t) { return 1u; });
        CMemoryImage image;
        EXPECT_EQ(LoadFileBytes(BmpFile(spec), image), kImageFailed);
        EXPECT_FALSE(image.HasPixels());
    }
}

// --- Run-length encoded bitmaps ---------------------------------------------

BmpSpec RleBitmap(bool fourBit, uint32_t width, int32_t height, const RleCodes& codes)
{
    // The bits are the codes themselves, so nothing ties their length to width and height. That
    // lets a test give codes that stop early, run past the edges or skip pixels.
    BmpSpec spec;
    spec.width = static_cast<int32_t>(width);
    spec.height = height;
    spec.bitCount = fourBit ? 4 : 8;
    spec.compression = fourBit ? test::kRle4 : test::kRle8;
    for (uint32_t i = 0; i < (fourBit ? 16u : 256u); ++i)
        spec.colorTable.push_back(i * 0x010101);
    spec.bits = codes.Bytes();
    return spec;
}

// Expected 8-bit rows, bottom first, as a string of index digits per row.
std::vector<uint8_t> Rows8(const std::vector<std::string>& rows, uint32_t stride)
{
    // Starts from zeros, so a short or empty string stands for pixels that no code reached. With
    // stride 4, the rows "11" and "22" give 1 1 0 0 2 2 0 0. A row may not be longer than the
    // stride.
    std::vector<uint8_t> out(rows.size() * stride, 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            out[y * stride + x] = static_cast<uint8_t>(rows[y][x] - '0');
    return out;
}

TEST(RleBitmapTest, Rle8RunsLiteralsDeltaAndLineEnds)
{
    // A literal of an odd number of bytes is followed by a pad byte in the format, so after 1 2 3
    // the loader has to skip one byte, or it would read the line end shifted by one.
    RleCodes codes(false);
    codes.Run(3, 7).Absolute({1, 2, 3}).EndOfLine()   // row 0: 777123
        .Run(2, 5).Delta(2, 1)                         // row 1: 55, then jump to row 2 column 4
        .Run(2, 9).EndOfLine()                         // row 2: ....99
        .Absolute({4, 4, 4, 4, 4}).Run(9, 8)           // row 3: 44444 8 (run clipped at the width)
        .EndOfBitmap();
    CMemoryImage image;
    ASSERT_EQ(LoadFileBytes(BmpFile(RleBitmap(false, 6, 4, codes)), image), kImageOk);
    EXPECT_EQ(image.depth, 8u);
    EXPECT_EQ(image.stride, 8u);
    EXPECT_EQ(ImageBytes(image), Rows8({"777123", "55", "000099", "444448"}, 8));
}

TEST(RleBitmapTest, Rle4AlternatesNibblesAndPacksRows)
{
    RleCodes codes(true);
    codes.Run(5, 0x12).EndOfLine()     // row 0: 1 2 1 2 1
        .Absolute({3, 4, 5}).EndOfLine() // row 1: 3 4 5
        .EndOfBitmap();
    CMemoryImage image;
    ASSERT_EQ(LoadPackedBytes(PackedDib(RleBitmap(true, 5, 2, codes)), image), kImageOk);
    EXPECT_EQ(image.depth, 4u);
    EXPECT_EQ(image.stride, 4u);
    // Five 4-bit pixels take two and a half bytes, high nibble first; the low nibble of the third
    // byte and the whole fourth byte stay zero. The image keeps its 4 bits and is not widened to
    // 8.
    const std::vector<uint8_t> expected = {0x12, 0x12, 0x10, 0, 0x34, 0x50, 0, 0};
    EXPECT_EQ(ImageBytes(image), expected);
}

TEST(RleBitmapTest, MissingEndOfBitmapAfterTheLastRowIsAccepted)
{
    RleCodes codes(false);
    // The second line end moves past row 1, the last one, so the picture is complete without the
    // closing code. CodesEndingBeforeTheLastRowFail shows the other side, where a row is still
    // missing.
    codes.Run(2, 1).EndOfLine().Run(2, 2).EndOfLine();
    CMemoryImage image;
    ASSERT_EQ(LoadFileBytes(BmpFile(RleBitmap(false, 2, 2, codes)), image), kImageOk);
    EXPECT_EQ(ImageBytes(image), Rows8({"11", "22"}, 4));
}

TEST(RleBitmapTest, EarlyEndOfBitmapLeavesTheRestZero)
{
    RleCodes codes(false);
    // One pixel and the end code are a complete bitmap: the closing code counts as success however
    // few pixels were drawn, and the rest must read as index 0 rather than leftover memory.
    codes.Run(1, 6).EndOfBitmap();
    CMemoryImage image;
    ASSERT_EQ(LoadFileBytes(BmpFile(RleBitmap(false, 3, 3, codes)), image), kImageOk);
    EXPECT_EQ(ImageBytes(image), Rows8({"6", "", ""}, 4));
}

TEST(RleBitmapTest, CodesPointingOutsideTheBitmapAreDropped)
{
    RleCodes codes(false);
    // Codes outside the bitmap still have to be consumed in full, the bytes of the literal
    // included, or the next code would be read from the middle of the data. Dropping them is no
    // failure: the status stays kImageOk and the raster stays zero.
    codes.Delta(250, 0).Run(255, 3).Absolute({1, 1, 1}).EndOfLine() // all beyond the width
        .Delta(0, 200).Run(255, 4)                                  // beyond the last row
        .EndOfBitmap();
    CMemoryImage image;
    ASSERT_EQ(LoadFileBytes(BmpFile(RleBitmap(false, 4, 2, codes)), image), kImageOk);
    EXPECT_EQ(ImageBytes(image), Rows8({"", ""}, 4));
}

TEST(RleBitmapTest, CodesEndingBeforeTheLastRowFail)
{
    RleCodes codes(false);
    // Row 0 is finished, but the data ends with row 1 missing and no closing code.
    codes.Run(2, 1).EndOfLine();
    CMemoryImage image;
    EXPECT_EQ(LoadFileBytes(BmpFile(RleBitmap(false, 2, 2, codes)), image), kImageFailed);
    // A count of 0 marks an escape, and a second byte of 5 announces a literal, so Run(0, 5)
    // writes the start of a literal without its bytes.
    RleCodes literal(false);
    literal.Run(0, 5).Run(1, 2); // a literal of five announced, two bytes follow
    EXPECT_EQ(LoadFileBytes(BmpFile(RleBitmap(false, 8, 1, literal)), image), kImageFailed);
}

TEST(RleBitmapTest, TopDownRleIsRefused)
{
    RleCodes codes(false);
    // These codes would load with a positive height, so the sign is the only ground for refusal;
    // the format allows run-length data only for bottom-up bitmaps.
    codes.Run(2, 1).EndOfBitmap();
    CMemoryImage image;
    EXPECT_EQ(LoadFileBytes(BmpFile(RleBitmap(false, 2, -2, codes)), image), kImageFailed);
}

// --- Hostile and damaged input -----------------------------------------------

struct HostileCase {
    // Becomes the test name, so it must be unique and hold only letters and digits.
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*damage)(std::vector<uint8_t>& file); // applied to a valid 4 x 3, 8-bit file
};

// Offsets in the file: 0 magic, 10 bits offset, 14 header size, 18 width,
// 22 height, 28 bit count, 30 compression, 46 colours used.
const HostileCase kHostileCases[] = {
    {"WrongMagic", [](std::vector<uint8_t>& f) { f[1] = 'A'; }},
    {"HeaderSizeZero", [](std::vector<uint8_t>& f) { test::SetLe32(f, 14, 0); }},
    {"HeaderSize41", [](std::vector<uint8_t>& f) { test::SetLe32(f, 14, 41); }},
    {"HeaderSizeHuge", [](std::vector<uint8_t>& f) { test::SetLe32(f, 14, 0xFFFFFFF0u); }},
    {"WidthZero", [](std::vector<uint8_t>& f) { test::SetLe32(f, 18, 0); }},
    {"WidthNegative", [](std::vector<uint8_t>& f) { test::SetLe32(f, 18, static_cast<uint32_t>(-4)); }},
    {"WidthAboveMillion", [](std::vector<uint8_t>& f) { test::SetLe32(f, 18, 1000001); }},
    {"HeightZero", [](std::vector<uint8_t>& f) { test::SetLe32(f, 22, 0); }},
    {"HeightAboveMillion", [](std::vector<uint8_t>& f) { test::SetLe32(f, 22, 1000001); }},
    {"HeightBelowMinusMillion", [](std::vector<uint8_t>& f) { test::SetLe32(f, 22, static_cast<uint32_t>(-1000001)); }},
    {"HeightMostNegative", [](std::vector<uint8_t>& f) { test::SetLe32(f, 22, 0x80000000u); }},
    {"PixelsOver4GiB",
     [](std::vector<uint8_t>& f) {
         // Each size is within the limit of a million, and only the product is too large: 4295
         // rows of 1000000 bytes make 4295000000, just above the 4294967296 bytes of 4 GiB.
         test::SetLe32(f, 18, 1000000);
         test::SetLe32(f, 22, 4295);
     }},
    {"BitCountZero", [](std::vector<uint8_t>& f) { f[28] = 0; }},
    {"BitCount7", [](std::vector<uint8_t>& f) { f[28] = 7; }},
    {"BitCount64", [](std::vector<uint8_t>& f) { f[28] = 64; }},
    {"CompressionJpeg", [](std::vector<uint8_t>& f) { f[30] = 4; }},
    {"CompressionPng", [](std::vector<uint8_t>& f) { f[30] = 5; }},
    {"CompressionUnknown", [](std::vector<uint8_t>& f) { f[30] = 99; }},
    {"Rle4At8Bits", [](std::vector<uint8_t>& f) { f[30] = 2; }},
    {"BitfieldsAt8Bits", [](std::vector<uint8_t>& f) { f[30] = 3; }},
    {"BitsOffsetBeyondEnd", [](std::vector<uint8_t>& f) { test::SetLe32(f, 10, static_cast<uint32_t>(f.size() + 1)); }},
    {"BitsOffsetHuge", [](std::vector<uint8_t>& f) { test::SetLe32(f, 10, 0xFFFFFFFFu); }},
    {"BitsOffsetInsideHeader", [](std::vector<uint8_t>& f) { test::SetLe32(f, 10, 20); }},
    {"BitsOffsetLeavesTooFewBytes", [](std::vector<uint8_t>& f) { test::SetLe32(f, 10, static_cast<uint32_t>(f.size() - 4)); }},
    {"ColoursUsedHuge", [](std::vector<uint8_t>& f) { test::SetLe32(f, 46, 0xFFFFFFFFu); }},
    {"TableReachesIntoBits",
     [](std::vector<uint8_t>& f) { test::SetLe32(f, 10, 14 + 40 + 4 * 255); }},
    {"HeightLargerThanData", [](std::vector<uint8_t>& f) { test::SetLe32(f, 22, 4); }},
};

// The plain tests further down share this name but not this class; the parameterized ones run
// under the prefix Headers/.
class HostileBitmapTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileBitmapTest, IsRefusedAndLeavesTheImageAlone)
{
    // The file is valid until the damage is applied, so the refusal comes from the changed field
    // alone.
    std::vector<uint8_t> file = BmpFile(PatternBitmap(4, 3, 8));
    GetParam().damage(file);
    CMemoryImage image;
    CBitmapLoader loader;
    EXPECT_EQ(loader.LoadFile(CByteSource::FromMemory(file.data(), file.size()), image), kImageFailed);
    EXPECT_FALSE(image.HasPixels());
    // No part of the result may arrive: the colour table is checked too, since it comes before the
    // bits in the file and could be stored first.
    EXPECT_TRUE(image.colorTable.empty());
    // Every refusal says why, for the message the user sees.
    EXPECT_FALSE(loader.Reason().empty());
}

INSTANTIATE_TEST_SUITE_P(Headers, HostileBitmapTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileBitmapTest, PackedColourCountReachingBeyondTheResourceFails)
{
    BmpSpec spec = PatternBitmap(4, 3, 8);
    // Times 4 bytes per entry this is 0x100000000, which wraps to 0 in 32 bits. The bits would
    // then seem to start right behind the header, so the size has to be computed in a wider type.
    spec.colorsUsed = 0x40000000; // the bits would start 4 GiB in
    CMemoryImage image;
    EXPECT_EQ(LoadPackedBytes(PackedDib(spec), image), kImageFailed);
}

TEST(HostileBitmapTest, LimitsAreConsultedBeforeAllocating)
{
    CImageLimits limits;
    limits.maxPixelBytes = 100;
    const std::vector<uint8_t> large = BmpFile(PatternBitmap(10, 10, 24)); // 10 rows of 32 bytes
    const std::vector<uint8_t> small = BmpFile(PatternBitmap(10, 3, 24));  // 96 bytes
    CMemoryImage image;
    EXPECT_EQ(LoadFileBytes(large, image, CBitmapLoader(limits)), kImageFailed);
    EXPECT_EQ(LoadFileBytes(small, image, CBitmapLoader(limits)), kImageOk);

    // A run-length bitmap of a few bytes may not claim a huge raster either.
    RleCodes codes(false);
    // The only code is the end of the bitmap, yet width 101 needs a row of 104 bytes, above the
    // 100 allowed. The limit therefore applies to the decoded raster and not to the size of the
    // data.
    codes.EndOfBitmap();
    EXPECT_EQ(LoadFileBytes(BmpFile(RleBitmap(false, 101, 1, codes)), image, CBitmapLoader(limits)), kImageFailed);
}

TEST(HostileBitmapTest, WidestAcceptedRowLoads)
{
    CMemoryImage image;
    // One million is the largest width allowed; WidthAboveMillion takes the next value. At 1 bit
    // the row is 1000000 / 8 = 125000 bytes, already a multiple of 4.
    ASSERT_EQ(LoadFileBytes(BmpFile(PatternBitmap(1000000, 1, 1)), image), kImageOk);
    EXPECT_EQ(image.stride, 125000u);
}

TEST(HostileBitmapTest, FailureLeavesAnEarlierImageUntouched)
{
    CMemoryImage image;
    ASSERT_EQ(LoadFileBytes(BmpFile(PatternBitmap(4, 3, 24)), image), kImageOk);
    const std::vector<uint8_t> before = ImageBytes(image);
    // Differs from the loaded image in size and depth, and lacks only its last byte. Header and
    // table are in order, so a loader that filled in the image before checking the bits would be
    // caught by the comparisons below.
    std::vector<uint8_t> bad = BmpFile(PatternBitmap(8, 8, 8));
    bad.resize(bad.size() - 1);
    EXPECT_EQ(LoadFileBytes(bad, image), kImageFailed);
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(ImageBytes(image), before);
}

TEST(TruncatedBitmapTest, EveryShorterUncompressedFileFails)
{
    for (const bool packed : {false, true}) {
        const BmpSpec spec = PatternBitmap(3, 2, 8);
        const std::vector<uint8_t> full = packed ? PackedDib(spec) : BmpFile(spec);
        // Width 3 at 8 bits leaves one padding byte per row, so the longest cut loses nothing but
        // padding and still has to fail. Length 0 gives a source without a single byte.
        for (size_t length = 0; length < full.size(); ++length) {
            const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            CMemoryImage image;
            EXPECT_EQ(packed ? LoadPackedBytes(cut, image) : LoadFileBytes(cut, image), kImageFailed)
                << (packed ? "packed" : "file") << " cut at " << length;
        }
    }
}

TEST(TruncatedBitmapTest, ShorterRleFileFailsOrGivesTheWholePicture)
{
    RleCodes codes(false);
    // Draws row 0 as 1 1 1 2 3, jumps from the start of row 1 to column 1 of row 2 for three 4s,
    // and fills row 3 with 6s. Row 1 is never drawn.
    codes.Run(2, 1).Absolute({1, 2, 3}).EndOfLine().Delta(1, 1).Run(3, 4).EndOfLine().Run(5, 6).EndOfBitmap();
    const std::vector<uint8_t> full = BmpFile(RleBitmap(false, 5, 4, codes));
    CMemoryImage whole;
    ASSERT_EQ(LoadFileBytes(full, whole), kImageOk);
    for (size_t length = 0; length < full.size(); ++length) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        CMemoryImage image;
        const int status = LoadFileBytes(cut, image);
        // A cut within the closing code loses no pixel, so success is allowed there, but only with
        // the complete picture. An incomplete picture reported as success is what this rules out.
        if (status == kImageOk)
            EXPECT_EQ(ImageBytes(image), ImageBytes(whole)) << "cut at " << length;
        else
            EXPECT_EQ(status, kImageFailed) << "cut at " << length;
    }
}

TEST(ImageLimitsTest, BoundsOfTheDefaultLimits)
{
    const CImageLimits limits;
    // The arguments are width, height and bytes per row.
    EXPECT_TRUE(limits.Accepts(1000000, 1, 3000000));
    EXPECT_FALSE(limits.Accepts(1000001, 1, 1000001));
    EXPECT_FALSE(limits.Accepts(1, 1000001, 4));
    EXPECT_FALSE(limits.Accepts(0, 1, 4));
    EXPECT_FALSE(limits.Accepts(1, 0, 4));
    EXPECT_TRUE(limits.Accepts(1000000, 1073, 4000000));  // 4 292 000 000 bytes
    EXPECT_FALSE(limits.Accepts(1000000, 1074, 4000000)); // 4 296 000 000 bytes
    // The bound itself is still accepted. 65536 * 65536 is 0 in 32 bits, so the product has to be
    // formed in 64; with 4 bytes more per row the next line exceeds it.
    EXPECT_TRUE(limits.Accepts(65536, 65536, 65536));     // exactly 4 GiB
    EXPECT_FALSE(limits.Accepts(65536, 65536, 65540));
}

} // namespace
} // namespace vorlinde
