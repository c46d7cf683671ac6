// The size every picture format declares against what its bytes can hold:
// just inside and just outside each bound, and the bombs that used to take
// gigabytes, refused at once under a memory limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "imaging/BitmapLoader.h"
#include "imaging/JpegLoader.h"
#include "imaging/MemoryImage.h"
#include "platform/ByteSource.h"
#include "support/BmpWriter.h"
#include "support/JpegWriter.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempFolder.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORLINDE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLINDE_ASAN 1
#endif
#endif

namespace vorlinde {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using test::BmpFile;
using test::BmpSpec;
using test::PackRows;
using test::RleCodes;

int Load(const std::vector<uint8_t>& bytes, CBitmapLoader& loader)
{
    CMemoryImage image;
    return loader.LoadFile(CByteSource::FromMemory(bytes.data(), bytes.size()), image);
}

std::string Declares(uint64_t width, uint64_t height, size_t bytes)
{
    return "declares " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than its " +
           std::to_string(bytes) + " bytes can hold";
}

std::vector<uint32_t> Palette(uint16_t bitCount)
{
    return std::vector<uint32_t>(size_t{1} << bitCount, 0x336699);
}

// Every case of the tables below has a name, which names its test.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.name;
    }
};

// An RLE8 or RLE4 bitmap of the given size holding `codes`, with a full palette.
BmpSpec RleBitmap(bool fourBit, int64_t width, int32_t height, const std::vector<uint8_t>& codes)
{
    BmpSpec spec;
    spec.width = int32_t(width);
    spec.height = height;
    spec.bitCount = fourBit ? 4 : 8;
    spec.compression = fourBit ? test::kRle4 : test::kRle8;
    spec.colorTable = Palette(spec.bitCount);
    spec.bits = codes;
    return spec;
}

// ---- Uncompressed bitmaps: every row must be in the file ----

struct RawCase {
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t headerSize;
};

void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }


class RawBitmapBounds : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawBitmapBounds, AllRowsPresentLoadOneByteShortIsRefusedWithTheReason)
{
    const RawCase& c = GetParam();
    BmpSpec spec;
    spec.width = 13;
    spec.height = 7;
    spec.bitCount = c.bitCount;
    spec.compression = c.compression;
    spec.headerSize = c.headerSize;
    if (c.bitCount <= 8)
        spec.colorTable = Palette(c.bitCount);
    if (c.compression == test::kBitfields) {
        spec.masks[0] = c.bitCount == 16 ? 0xF800 : 0xFF0000;
        spec.masks[1] = c.bitCount == 16 ? 0x07E0 : 0x00FF00;
        spec.masks[2] = c.bitCount == 16 ? 0x001F : 0x0000FF;
    }
    spec.bits = PackRows(13, 7, c.bitCount, [](uint32_t x, uint32_t y) { return x + y; });
    std::vector<uint8_t> file = BmpFile(spec);

    CBitmapLoader inside;
    EXPECT_EQ(Load(file, inside), kImageOk);
    EXPECT_EQ(inside.Reason(), "");

    file.pop_back();
    CBitmapLoader outside;
    EXPECT_EQ(Load(file, outside), kImageFailed);
    EXPECT_THAT(outside.Reason(), HasSubstr(Declares(13, 7, file.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RawBitmapBounds,
    ::testing::Values(RawCase{"Indexed1", 1, test::kRgb, 40}, RawCase{"Indexed4", 4, test::kRgb, 40},
                      RawCase{"Indexed8", 8, test::kRgb, 40}, RawCase{"Rgb555", 16, test::kRgb, 40},
                      RawCase{"Bgr24", 24, test::kRgb, 40}, RawCase{"Bgrx32", 32, test::kRgb, 40},
                      RawCase{"Bitfields16", 16, test::kBitfields, 40},
                      RawCase{"Bitfields32V5", 32, test::kBitfields, 124},
                      RawCase{"CoreHeader24", 24, test::kRgb, 12}, RawCase{"CoreHeader8", 8, test::kRgb, 12}),
    CaseName());

// ---- RLE bitmaps: what the codes can produce, plus bounded holes ----

struct RleCase {
    const char* name;
    bool fourBit;
    uint64_t holes;          // the limit of uncoded pixels
    uint32_t extraWidth;     // beyond the capacity of the codes and the holes
};

void PrintTo(const RleCase& c, std::ostream* os) { *os << c.name; }


class RleCapacityBounds : public ::testing::TestWithParam<RleCase> {};

// Six runs of 255 and an end of bitmap: 14 code bytes, which can stand for
// 7 x 255 pixels at most, and the holes beyond.
TEST_P(RleCapacityBounds, ADeclaredSizeBeyondTheCodesAndHolesIsRefusedBeforeDecoding)
{
    const RleCase& c = GetParam();
    RleCodes codes(c.fourBit);
    for (int i = 0; i < 6; ++i)
        codes.Run(255, 0x12);
    codes.EndOfBitmap();
    ASSERT_EQ(codes.Bytes().size(), 14u);
    CImageLimits limits;
    limits.maxUncodedPixels = c.holes;
    const uint64_t capacity = 7 * 255 + c.holes;
    const std::vector<uint8_t> file = BmpFile(RleBitmap(c.fourBit, int64_t(capacity + c.extraWidth), 1, codes.Bytes()));

    CBitmapLoader loader(limits);
    const int status = Load(file, loader);
    if (c.extraWidth == 0) {
        // Within the bound; the end-of-bitmap code's own bytes carry no
        // pixels, so one run's worth more are holes than allowed.
        EXPECT_THAT(loader.Reason(), Not(HasSubstr("declares")));
        EXPECT_THAT(loader.Reason(), HasSubstr("leave " + std::to_string(capacity - 6 * 255) + " pixels unset"));
    } else {
        EXPECT_EQ(status, kImageFailed);
        EXPECT_THAT(loader.Reason(), HasSubstr(Declares(capacity + c.extraWidth, 1, file.size())));
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, RleCapacityBounds,
                         ::testing::Values(RleCase{"Rle8JustInside", false, 0, 0}, RleCase{"Rle8JustOutside", false, 0, 1},
                                           RleCase{"Rle4JustInside", true, 0, 0}, RleCase{"Rle4JustOutside", true, 0, 1},
                                           RleCase{"Rle8WithHolesJustInside", false, 1000, 0},
                                           RleCase{"Rle8WithHolesJustOutside", false, 1000, 1},
                                           RleCase{"Rle4WithHolesJustInside", true, 1000, 0},
                                           RleCase{"Rle4WithHolesJustOutside", true, 1000, 1}),
                         CaseName());

struct HoleCase {
    const char* name;
    bool fourBit;
    int32_t width, height;
    bool loads;
};

void PrintTo(const HoleCase& c, std::ostream* os) { *os << c.name; }


class RleHoleBounds : public ::testing::TestWithParam<HoleCase> {};

// Ten coded pixels, then a line end, a delta and the end of the bitmap leave
// the rest as background, up to a limit of 100 such pixels.
TEST_P(RleHoleBounds, HolesStayBackgroundUpToTheLimit)
{
    const HoleCase& c = GetParam();
    RleCodes codes(c.fourBit);
    codes.Run(10, 0x11).EndOfLine().Delta(1, 0).EndOfBitmap();
    CImageLimits limits;
    limits.maxUncodedPixels = 100;
    CBitmapLoader loader(limits);
    CMemoryImage image;
    const std::vector<uint8_t> file = BmpFile(RleBitmap(c.fourBit, c.width, c.height, codes.Bytes()));
    const int status = loader.LoadFile(CByteSource::FromMemory(file.data(), file.size()), image);
    if (c.loads) {
        ASSERT_EQ(status, kImageOk) << loader.Reason();
        // Bottom row first: the coded pixels, the rest background.
        EXPECT_EQ(image.Pixels()[0], c.fourBit ? 0x11 : 0x11);
        EXPECT_EQ(image.Pixels()[image.stride * (image.height - 1)], 0);
    } else {
        EXPECT_EQ(status, kImageFailed);
        EXPECT_THAT(loader.Reason(), HasSubstr("leave " + std::to_string(c.width * c.height - 10) + " pixels unset"));
    }
}

INSTANTIATE_TEST_SUITE_P(Holes, RleHoleBounds,
                         ::testing::Values(HoleCase{"Rle8JustInside", false, 10, 11, true},
                                           HoleCase{"Rle8JustOutside", false, 111, 1, false},
                                           HoleCase{"Rle4JustInside", true, 22, 5, true},
                                           HoleCase{"Rle4JustOutside", true, 37, 3, false}),
                         CaseName());

// ---- JPEG: every 8 x 8 block of Huffman data costs at least one bit ----

// A small JPEG whose frame header is made to declare width x height, padded
// with bytes after its end to `size` bytes in all.
std::vector<uint8_t> DeclaringJpeg(uint16_t width, uint16_t height, size_t size, bool arithmetic)
{
    std::vector<uint8_t> bytes = test::EncodeJpeg(test::JpegSpec{}, std::vector<uint8_t>(8 * 8 * 3, 100));
    for (size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // Frame header: length (2), precision (1), height (2), width (2).
            if (arithmetic)
                bytes[i + 1] = 0xC9;
            bytes[i + 5] = uint8_t(height >> 8);
            bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8);
            bytes[i + 8] = uint8_t(width);
            break;
        }
    }
    if (bytes.size() < size)
        bytes.resize(size, 0);
    return bytes;
}

struct JpegCase {
    const char* name;
    uint16_t width, height;
    bool arithmetic;
    bool refusedForSize;
};

void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }


class JpegBounds : public ::testing::TestWithParam<JpegCase> {};

// 2052 bytes hold 2052 x 512 = 1024 x 1026 pixels; 1025 x 1025 is one more.
TEST_P(JpegBounds, ADeclaredSizeBeyondTheDataIsRefusedWithTheReason)
{
    const JpegCase& c = GetParam();
    constexpr size_t kSize = 2052;
    test::TempFolder dir;
    const std::string path = dir.Write("bound.jpg", DeclaringJpeg(c.width, c.height, kSize, c.arithmetic));
    test::ScriptedMessageBox boxes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    CMemoryImage image;
    const int status = LoadJpegImage(file, image, nullptr);
    std::fclose(file);
    // Huffman data patched like this cannot decode; arithmetic data may
    // decode to some picture. What matters is whether the size stopped it.
    if (c.refusedForSize) {
        EXPECT_EQ(status, kImageFailed);
    }
    bool named = false;
    for (const auto& call : boxes.calls)
        named = named || call.text.find(Declares(c.width, c.height, kSize)) != std::string::npos;
    EXPECT_EQ(named, c.refusedForSize);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegBounds,
                         ::testing::Values(JpegCase{"HuffmanJustInside", 1024, 1026, false, false},
                                           JpegCase{"HuffmanJustOutside", 1025, 1025, false, true},
                                           // Arithmetic codes have no least size: only the fixed allowance.
                                           // 2052 x 512 + 4096 x 4096 = 2048 x 8705.
                                           JpegCase{"ArithmeticJustInside", 2048, 8705, true, false},
                                           JpegCase{"ArithmeticBeyond", 4097, 4352, true, true}),
                         CaseName());

// ---- Bombs ----

// Runs `work` in a child process whose address space is limited to `limit`
// bytes; its exit code (-1 when it did not exit) and the seconds it took.
// AddressSanitizer reserves terabytes of address space up front, so under it
// the child runs without the limit: the refusal and its speed are still checked.
std::pair<int, double> RunUnderMemoryLimit(const std::function<int()>& work, rlim_t limit)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
#ifndef VORLINDE_ASAN
        const rlimit bound{limit, limit};
        ::setrlimit(RLIMIT_AS, &bound);
#else
        (void)limit;
#endif
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds};
}

struct BombCase {
    const char* name;
    bool fourBit;
    int32_t width, height;  // what the header declares
};

void PrintTo(const BombCase& c, std::ostream* os) { *os << c.name; }


class RleBombs : public ::testing::TestWithParam<BombCase> {};

TEST_P(RleBombs, AreRefusedAtOnceWithinAFewMegabytes)
{
    const BombCase& c = GetParam();
    const std::vector<uint8_t> file =
        BmpFile(RleBitmap(c.fourBit, c.width, c.height, RleCodes(c.fourBit).EndOfBitmap().Bytes()));
    // The loader itself with the bombs' files: the headers, a palette and one code.
    EXPECT_EQ(file.size(), c.fourBit ? 120u : 1080u);

    // Exit 0: refused for its size; 1: refused otherwise; 2: loaded; 3: out of memory.
    const auto [code, seconds] = RunUnderMemoryLimit(
        [&] {
            CBitmapLoader loader;
            const int status = Load(file, loader);
            if (status == kImageOutOfMemory)
                return 3;
            if (status == kImageOk)
                return 2;
            return loader.Reason().find("declares") != std::string::npos ? 0 : 1;
        },
        rlim_t{512} << 20);
    EXPECT_EQ(code, 0);
    EXPECT_LT(seconds, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Files, RleBombs,
                         ::testing::Values(BombCase{"Rle4Of120Bytes", true, 60000, 60000},
                                           BombCase{"Rle8OfOneKilobyte", false, 41500, 41500}),
                         CaseName());

} // namespace
} // namespace vorlinde
