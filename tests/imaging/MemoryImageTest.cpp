/*
 * Checks how an in-memory image is reset, transposed, flipped, mirrored and drawn scaled into
 * another buffer. Most tests fill an image with bytes computed from their position, run one
 * operation and compare each result byte with the one that belongs there, so a misplaced pixel is
 * noticed as surely as a damaged one. Rows are often given padding to show that the code walks
 * them by stride and not by width. Scaled drawing uses numbered source pixels and a canvas filled
 * with a marker, which reveals writes outside the target rectangle. Tests of refused calls also
 * compare the image or canvas with its earlier content.
 */
#include "imaging/MemoryImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/RasterFixtures.h"

namespace vorlinde {
namespace {

using test::BytesOf;
using test::MakePatternImage;
using test::PatternByte;
using test::PixelBytes;
using test::StateOf;

// ---- Lifecycle -------------------------------------------------------------

TEST(MemoryImageLifecycle, NewImageIsEmpty) {
    CMemoryImage image;
    EXPECT_EQ(image.width, 0u);
    EXPECT_EQ(image.height, 0u);
    EXPECT_EQ(image.depth, 0u);
    EXPECT_FALSE(image.HasPixels());
    EXPECT_TRUE(image.path.empty());
    EXPECT_EQ(image.GetPalette(), nullptr);
}

TEST(MemoryImageLifecycle, FreeKeepsPathAndStride) {
    CMemoryImage image;
    MakePatternImage(image, 5, 3, 16);
    image.SetPath("pano_vtc.jpg");
    ASSERT_EQ(image.BuildPalette(nullptr), kImageOk);
    image.Free();
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.GetPalette(), nullptr);
    EXPECT_EQ(image.width, 0u);
    EXPECT_EQ(image.height, 0u);
    EXPECT_EQ(image.depth, 0u);
    // Five pixels of two bytes give 10, and the value outlives Free although the width is back at
    // zero. A non-zero stride is therefore no sign that pixels exist.
    EXPECT_EQ(image.stride, 10u);
    EXPECT_EQ(image.path, "pano_vtc.jpg");
}

// Null leaves the old path in place, while an empty string replaces it.
TEST(MemoryImageLifecycle, SetPathLimitsLengthAndIgnoresNull) {
    CMemoryImage image;
    image.SetPath("first.jpg");
    image.SetPath(nullptr);
    EXPECT_EQ(image.path, "first.jpg");

    const std::string longest(CMemoryImage::kMaxPath, 'a');
    image.SetPath(longest.c_str());
    EXPECT_EQ(image.path, longest);
    // The text is three characters over the limit; b, c and d are dropped and the first kMaxPath
    // characters stay.
    image.SetPath((longest + "bcd").c_str());
    EXPECT_EQ(image.path, longest);
    image.SetPath("");
    EXPECT_EQ(image.path, "");
}

TEST(MemoryImageLifecycle, AllocationRefusesAbsurdSizes) {
    EXPECT_EQ(AllocatePixels(CMemoryImage::kMaxPixelBytes + 1), nullptr);
    // The largest size_t is tried as well, because adding to it or rounding it up would wrap to a
    // small number that passes a cap check.
    EXPECT_EQ(AllocatePixels(SIZE_MAX), nullptr);
    EXPECT_NE(AllocatePixels(16), nullptr);
}

// ---- Transposition ---------------------------------------------------------

struct Geometry {
    uint32_t width, height, depth;
};

// Gives names such as "33x17_16bit". The test library accepts letters, digits and underscores here
// and needs each name to be unique in its suite.
std::string GeometryName(const testing::TestParamInfo<Geometry>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
           std::to_string(info.param.depth) + "bit";
}

class TransposeTest : public testing::TestWithParam<Geometry> {};

TEST_P(TransposeTest, ColumnsBecomeRowsBottomFirst) {
    const auto [w, h, depth] = GetParam();
    CMemoryImage image;
    MakePatternImage(image, w, h, depth);
    ASSERT_EQ(image.Transpose(0), kImageOk);
    ASSERT_EQ(image.width, h);
    ASSERT_EQ(image.height, w);
    // The result is packed: its stride follows from the new width, whatever the old rows carried.
    ASSERT_EQ(image.stride, h * BytesOf(depth));
    // Row j of the result is column j; the pixel of row i sits at H-1-i.
    for (uint32_t j = 0; j < w; ++j) {
        for (uint32_t i = 0; i < h; ++i) {
            // For a 3 x 5 image, the pixel in column 2, row 0 is expected at x = 5 - 1 - 0 = 4, y
            // = 2.
            const auto got = PixelBytes(image, h - 1 - i, j);
            for (uint32_t b = 0; b < BytesOf(depth); ++b)
                ASSERT_EQ(got[b], PatternByte(j, i, b)) << "column " << j << " row " << i;
        }
    }
}

// Direction 1 must undo direction 0 exactly, byte for byte.
TEST_P(TransposeTest, RoundTripRestoresEverything) {
    const auto [w, h, depth] = GetParam();
    CMemoryImage original, image;
    MakePatternImage(original, w, h, depth);
    MakePatternImage(image, w, h, depth);
    ASSERT_EQ(image.Transpose(0), kImageOk);
    ASSERT_EQ(image.Transpose(1), kImageOk);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    ASSERT_EQ(image.stride, original.stride);
    // The strides were found equal above, so a single comparison over height * stride covers all
    // rows.
    EXPECT_EQ(std::memcmp(image.Pixels(), original.Pixels(), size_t(h) * original.stride), 0);
}

// Odd sizes and sizes around the tile edge (32) in every depth.
INSTANTIATE_TEST_SUITE_P(Sizes, TransposeTest,
                         testing::Values(Geometry{1, 1, 8}, Geometry{1, 7, 16}, Geometry{9, 1, 24}, Geometry{3, 5, 16},
                                         Geometry{5, 3, 24}, Geometry{7, 11, 32}, Geometry{33, 17, 16},
                                         Geometry{31, 65, 24}, Geometry{67, 33, 32}, Geometry{97, 45, 8},
                                         Geometry{64, 32, 32}),
                         GeometryName);

TEST(Transpose, BackFromColumnMajorPutsTopRowFirst) {
    // A 2-wide, 3-high column-major image: row j = column j, bottom first.
    // Column 0 holds 1 (bottom), 2, 3 (top); column 1 holds 4, 5, 6.
    CMemoryImage image;
    const uint8_t columns[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // The stored image is 3 wide and 2 high, as each of its rows is one column of the picture.
    // Here x therefore runs up a column and y picks the column.
    test::MakeImage(image, 3, 2, 8, [&](uint32_t x, uint32_t y, uint32_t) { return columns[y][x]; });
    ASSERT_EQ(image.Transpose(1), kImageOk);
    ASSERT_EQ(image.width, 2u);
    ASSERT_EQ(image.height, 3u);
    // The last byte of each stored row forms the top output row: 3, 6, then 2, 5, then 1, 4.
    const std::vector<uint8_t> expected = {3, 6, 2, 5, 1, 4};
    EXPECT_EQ(std::vector<uint8_t>(image.Pixels(), image.Pixels() + 6), expected);
}

TEST(Transpose, PaddedRowsAreReadByStride) {
    CMemoryImage image;
    // Three 24-bit pixels take 9 bytes, so each row ends in 3 bytes of padding.
    MakePatternImage(image, 3, 4, 24, 12);
    ASSERT_EQ(image.Transpose(0), kImageOk);
    // The value is 12 again but for another reason: the new rows hold four pixels of 3 bytes and
    // no padding.
    EXPECT_EQ(image.stride, 12u);
    for (uint32_t j = 0; j < 3; ++j)
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(PixelBytes(image, 3 - i, j)[2], PatternByte(j, i, 2));
}

// The sizes are set by hand with no buffer behind them. The call reports success and must not swap
// them.
TEST(Transpose, WithoutPixelsDoesNothing) {
    CMemoryImage image;
    image.width = 4;
    image.height = 2;
    image.depth = 32;
    EXPECT_EQ(image.Transpose(0), kImageOk);
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.height, 2u);
}

TEST(Transpose, RefusalsLeaveImageUnchanged) {
    struct Case {
        const char* what;
        uint32_t width, height, stride, depth;
        int direction;
        int status;
    };
    // Four 32-bit pixels need 16 bytes, so a stride of 8 makes rows overlap. The last result would
    // take 70000 * 70000 * 4 = 19,600,000,000 bytes, which does not fit in 32 bits, so the size
    // has to be worked out in a wider type.
    const Case cases[] = {
        {"direction other than 0 or 1", 2, 2, 8, 32, 2, kImageBadArgument},
        {"4-bit pixels", 2, 2, 4, 4, 0, kImageBadDepth},
        {"rows overlapping", 4, 2, 8, 32, 0, kImageBadArgument},
        // The buffer is a stand-in: the result would exceed the cap, so it is never read.
        {"result beyond the size cap", 70000, 70000, 280000, 32, 0, kImageOutOfMemory},
    };
    for (const Case& c : cases) {
        CMemoryImage image;
        // The 64 bytes are far fewer than the last case's geometry claims, so the refusal must
        // come before any pixel is touched.
        image.Adopt(AllocatePixels(64), c.width, c.height, c.stride, c.depth);
        const auto before = StateOf(image);
        EXPECT_EQ(image.Transpose(c.direction), c.status) << c.what;
        EXPECT_EQ(StateOf(image), before) << c.what;
    }
}

// ---- Flip and mirror -------------------------------------------------------

class FlipMirrorTest : public testing::TestWithParam<Geometry> {};

// In an image of three rows, row 0 takes row 2 and row 1 stays. The two padding bytes make a flip
// that steps by pixel width alone land in the wrong place. The comparison covers the pixel bytes.
TEST_P(FlipMirrorTest, FlipVerticalSwapsRowsAndPadding) {
    const auto [w, h, depth] = GetParam();
    CMemoryImage image;
    const uint32_t stride = w * BytesOf(depth) + 2;
    MakePatternImage(image, w, h, depth, stride);
    ASSERT_EQ(image.FlipVertical(), kImageOk);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t b = 0; b < BytesOf(depth); ++b)
                ASSERT_EQ(PixelBytes(image, x, y)[b], PatternByte(x, h - 1 - y, b)) << x << "," << y;
}

// With five pixels, x = 0 takes the pixel from x = 4 and x = 2 stays. The bytes within a pixel
// keep their order.
TEST_P(FlipMirrorTest, MirrorHorizontalSwapsPixelsWithinRows) {
    const auto [w, h, depth] = GetParam();
    CMemoryImage image;
    const uint32_t stride = w * BytesOf(depth) + 3;
    MakePatternImage(image, w, h, depth, stride);
    ASSERT_EQ(image.MirrorHorizontal(), kImageOk);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t b = 0; b < BytesOf(depth); ++b)
                ASSERT_EQ(PixelBytes(image, x, y)[b], PatternByte(w - 1 - x, y, b)) << x << "," << y;
        // The padding must stay at the end of the row: for 5 pixels of 24 bits the stride is 18
        // and bytes 15 to 17 are checked.
        for (uint32_t p = w * BytesOf(depth); p < stride; ++p)
            ASSERT_EQ(image.Pixels()[size_t(y) * stride + p], test::kPadByte);
    }
}

// Odd counts have a middle row or column that must stay put, while 4 x 7, 5 x 2 and 2 x 1 bring in
// even ones.
INSTANTIATE_TEST_SUITE_P(OddSizes, FlipMirrorTest,
                         testing::Values(Geometry{1, 1, 8}, Geometry{3, 3, 16}, Geometry{5, 2, 24},
                                         Geometry{4, 7, 32}, Geometry{7, 5, 24}, Geometry{2, 1, 16}),
                         GeometryName);

TEST(MirrorHorizontal, RefusesPixelsWiderThanFourBytes) {
    CMemoryImage image;
    // Two 8-byte pixels fit in a stride of 20 and two rows fill the 40 bytes, so the geometry
    // holds together and the pixel size is left as the cause of the refusal.
    image.Adopt(AllocatePixels(40), 2, 2, 20, 64);
    EXPECT_EQ(image.MirrorHorizontal(), kImageFailed);
}

TEST(FlipMirror, WithoutPixelsDoNothing) {
    CMemoryImage image;
    EXPECT_EQ(image.FlipVertical(), kImageOk);
    EXPECT_EQ(image.MirrorHorizontal(), kImageOk);
}

// ---- Scaled copy -----------------------------------------------------------

// A destination raster filled with a marker so that untouched pixels show.
struct Canvas {
    uint32_t width, height, bpp;
    std::vector<uint8_t> bytes;
    // The depth arrives in bits and is kept in bytes. Members are initialised in the order of
    // declaration, so bpp must stay declared before bytes, whose size uses it.
    Canvas(uint32_t w, uint32_t h, uint32_t depth) : width(w), height(h), bpp(depth / 8), bytes(size_t(w) * h * bpp, 0xCC) {}
    int stride() const { return int(width * bpp); }
    const uint8_t* at(uint32_t x, uint32_t y) const { return bytes.data() + (size_t(y) * width + x) * bpp; }
};

// Source pixel (x, y) of a scaling fixture is identified by its first byte: 16 * y + x + 1.
void MakeNumberedImage(CMemoryImage& image, uint32_t w, uint32_t h, uint32_t depth) {
    // The numbers are unique while the width is at most 16 and the result fits a byte. The 6 x 5
    // fixture reaches 16 * 4 + 5 + 1 = 70, well below the canvas marker 0xCC, so a drawn pixel
    // cannot pass for an untouched one.
    test::MakeImage(image, w, h, depth,
                    [](uint32_t x, uint32_t y, uint32_t b) { return uint8_t(b == 0 ? 16 * y + x + 1 : 0x40 + b); });
}

TEST(DrawScaled, EmptyOrInvertedRectanglesAreRefused) {
    CMemoryImage image;
    MakeNumberedImage(image, 4, 4, 32);
    Canvas canvas(4, 4, 32);
    struct Case {
        int sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1;
    };
    // The right and bottom edges are exclusive, so equal edges make an empty rectangle.
    const Case cases[] = {
        {0, 0, 4, 4, 2, 0, 2, 4}, // empty destination width
        {0, 0, 4, 4, 0, 3, 4, 3}, // empty destination height
        {0, 0, 4, 4, 3, 0, 1, 4}, // inverted destination
        {2, 0, 2, 4, 0, 0, 4, 4}, // empty source width
        {0, 4, 4, 1, 0, 0, 4, 4}, // inverted source
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image.DrawScaled(canvas.bytes.data(), canvas.stride(), c.sx0, c.sy0, c.sx1, c.sy1, c.dx0, c.dy0,
                                   c.dx1, c.dy1),
                  kImageBadArgument);
    }
    EXPECT_EQ(image.DrawScaled(nullptr, 16, 0, 0, 4, 4, 0, 0, 4, 4), kImageBadArgument);
    EXPECT_EQ(canvas.bytes, std::vector<uint8_t>(canvas.bytes.size(), 0xCC));
}

// The image is 4 x 3, so the first two calls reach one column and one row too far. The last one
// has a source that fits but a negative target. The canvas height is not passed to DrawScaled, so
// keeping the bottom edge inside the buffer is up to the caller.
TEST(DrawScaled, SourceRectangleOutsideImageIsRefused) {
    CMemoryImage image;
    MakeNumberedImage(image, 4, 3, 24);
    Canvas canvas(8, 8, 24);
    EXPECT_EQ(image.DrawScaled(canvas.bytes.data(), canvas.stride(), 0, 0, 5, 3, 0, 0, 4, 4), kImageBadArgument);
    EXPECT_EQ(image.DrawScaled(canvas.bytes.data(), canvas.stride(), 0, 0, 4, 4, 0, 0, 4, 4), kImageBadArgument);
    EXPECT_EQ(image.DrawScaled(canvas.bytes.data(), canvas.stride(), -1, 0, 3, 3, 0, 0, 4, 4), kImageBadArgument);
    EXPECT_EQ(image.DrawScaled(canvas.bytes.data(), canvas.stride(), 0, 0, 4, 3, -1, 0, 4, 4), kImageBadArgument);
    EXPECT_EQ(canvas.bytes, std::vector<uint8_t>(canvas.bytes.size(), 0xCC));
}

TEST(DrawScaled, OtherDepthsDrawNothing) {
    CMemoryImage image;
    MakeNumberedImage(image, 4, 4, 8);
    Canvas canvas(4, 4, 8);
    // The status is kImageOk although nothing is drawn, so a caller cannot tell from it that an
    // 8-bit image was skipped.
    EXPECT_EQ(image.DrawScaled(canvas.bytes.data(), canvas.stride(), 0, 0, 4, 4, 0, 0, 4, 4), kImageOk);
    EXPECT_EQ(canvas.bytes, std::vector<uint8_t>(canvas.bytes.size(), 0xCC));
}

// columns needs dx1 - dx0 entries and rows needs dy1 - dy0, because the test indexes them without
// a check.
struct ScaleCase {
    const char* what;
    int sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1;
    // Source column for each destination column and source row for each
    // destination row, worked out by hand from the 10-bit steps.
    std::vector<uint32_t> columns, rows;
};

class DrawScaledTest : public testing::TestWithParam<uint32_t> {};

// A step is source size * 1024 / target size, rounded down, and a sample is the start * 1024 plus
// the steps so far, shifted right by 10. For the columns of "downscale 2x" that gives 1024 and
// 3072, hence 1 and 3. Rounding down keeps the last sample inside the source rectangle.
TEST_P(DrawScaledTest, NearestSamplingFollowsTheFixedPointSteps) {
    const uint32_t depth = GetParam();
    const ScaleCase cases[] = {
        // 2x: step 512, so each source pixel covers two destination pixels.
        {"upscale 2x", 0, 0, 2, 2, 1, 1, 5, 5, {0, 0, 1, 1}, {0, 0, 1, 1}},
        // 1/2: step 2048 picks every other pixel from the rectangle's start.
        {"downscale 2x", 1, 0, 5, 4, 0, 2, 2, 4, {1, 3}, {0, 2}},
        // 5 -> 3: step 5120 / 3 = 1706: x = 0, 1706, 3412 -> columns 0, 1, 3.
        // 3 -> 2 rows from row 1: step 1536: y = 1024, 2560 -> rows 1, 2.
        {"uneven ratio", 0, 1, 5, 4, 2, 0, 5, 2, {0, 1, 3}, {1, 2}},
        // 3 -> 7: step 3072 / 7 = 438: 0, 438, 876, 1314, 1752, 2190, 2628 -> 0 0 0 1 1 2 2.
        {"uneven upscale", 0, 0, 3, 1, 0, 0, 7, 1, {0, 0, 0, 1, 1, 2, 2}, {0}},
    };
    for (const ScaleCase& c : cases) {
        CMemoryImage image;
        // The source and canvas are both larger than the rectangles of all cases, so a sample or
        // write that strays slightly lands on a pixel with a recognisable value.
        MakeNumberedImage(image, 6, 5, depth);
        Canvas canvas(8, 6, depth);
        ASSERT_EQ(image.DrawScaled(canvas.bytes.data(), canvas.stride(), c.sx0, c.sy0, c.sx1, c.sy1, c.dx0, c.dy0,
                                   c.dx1, c.dy1),
                  kImageOk)
            << c.what;
        for (uint32_t y = 0; y < canvas.height; ++y) {
            for (uint32_t x = 0; x < canvas.width; ++x) {
                const bool inside = int(x) >= c.dx0 && int(x) < c.dx1 && int(y) >= c.dy0 && int(y) < c.dy1;
                const uint8_t* got = canvas.at(x, y);
                if (!inside) {
                    ASSERT_EQ(got[0], 0xCC) << c.what << " touched " << x << "," << y;
                    continue;
                }
                const uint32_t sx = c.columns[x - c.dx0];
                const uint32_t sy = c.rows[y - c.dy0];
                // In "uneven upscale", canvas column 3 samples 1314, which is source column 1 of
                // row 0, so the expected number is 2.
                ASSERT_EQ(got[0], 16 * sy + sx + 1) << c.what << " at " << x << "," << y;
                for (uint32_t b = 1; b < canvas.bpp; ++b) ASSERT_EQ(got[b], 0x40 + b) << c.what;
            }
        }
    }
}

// These are the depths that draw; 8 bits is covered by OtherDepthsDrawNothing.
INSTANTIATE_TEST_SUITE_P(Depths, DrawScaledTest, testing::Values(16u, 24u, 32u));

} // namespace
} // namespace vorlinde
