// The view writers: a PNG that any reader decodes to the frame's colours, and
// the bottom-up 24-bit BMP the bitmap loader reads back.
#include "imaging/ImageWriter.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <png.h>

#include "imaging/MemoryImage.h"
#include "support/TempFolder.h"

namespace vorlinde {
namespace {

// A frame of `depth` bits whose pixels all differ; its expected 8-bit R,G,B.
struct Frame {
    // The stride is counted in bytes and covers the padding at the end of each row.
    int width, height, depth, stride;
    std::vector<uint8_t> pixels;
};

Frame MakeFrame(int width, int height, int depth)
{
    // A 37-pixel row at 24 bits takes 37 * 3 + 3 = 114 bytes, so code that steps by width instead
    // of stride drifts off the pixels from the second row on.
    Frame f{width, height, depth, width * (depth / 8) + 3, {}};  // rows padded past the pixels
    // The padding keeps this filler value, since the loops below overwrite only pixel bytes.
    f.pixels.assign(size_t(f.stride) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &f.pixels[size_t(y) * f.stride + size_t(x) * (depth / 8)];
            // The unsigned constants make both products wrap modulo 2^32, where a signed product
            // would overflow.
            const uint32_t v = uint32_t(x * 2654435761u ^ y * 40503u);
            if (depth == 16) {
                p[0] = uint8_t(v);
                // The mask keeps the top bit of a 16-bit pixel clear, so only 15 bits vary.
                p[1] = uint8_t((v >> 8) & 0x7F);
            } else {
                p[0] = uint8_t(v);
                p[1] = uint8_t(v >> 8);
                p[2] = uint8_t(v >> 16);
                if (depth == 32)
                    p[3] = 255;
            }
        }
    return f;
}

// Decodes with libpng directly, independently of the writer under test, into packed rows of width
// * 3 bytes. An unopenable file or a decoding error gives an empty vector; in the first case the
// two sizes are left untouched.
std::vector<uint8_t> ReadPng(const std::string& path, int* width, int* height)
{
    std::vector<uint8_t> rgb;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return rgb;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler installed, libpng reports an error by jumping back here, and setjmp
    // then returns nonzero. The else branch drops partly read rows, and both paths reach the
    // cleanup below.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        *width = int(png_get_image_width(png, info));
        *height = int(png_get_image_height(png, info));
        // These cannot be ASSERTs, which need a function returning void. The buffer size below
        // relies on both: three channels of one byte each.
        EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(png_get_bit_depth(png, info), 8);
        rgb.resize(size_t(*width) * *height * 3);
        for (int y = 0; y < *height; ++y)
            png_read_row(png, rgb.data() + size_t(y) * *width * 3, nullptr);
        // Reads on to the end of the PNG, so damage after the last row also takes the error path.
        png_read_end(png, nullptr);
    } else {
        rgb.clear();
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return rgb;
}

TEST(ImageWriter, PngHoldsTheFrameAtEveryDepth)
{
    test::TempFolder dir;
    for (int depth : {16, 24, 32}) {
        // The tall ones are deflated in several strips joined into one stream.
        for (const auto& size : {std::pair{1, 1}, std::pair{37, 5}, std::pair{200, 64}, std::pair{97, 700},
                                 std::pair{1, 333}}) {
            const Frame f = MakeFrame(size.first, size.second, depth);
            const std::string path = (dir.Root() / "view.png").string();
            ASSERT_TRUE(WritePng(path, f.pixels.data(), f.width, f.height, f.stride, depth));
            int w = 0, h = 0;
            const std::vector<uint8_t> rgb = ReadPng(path, &w, &h);
            EXPECT_EQ(w, f.width);
            EXPECT_EQ(h, f.height);
            // Vector equality compares the lengths too, so an empty result from a failed read
            // cannot pass.
            EXPECT_EQ(rgb, ToRgb888(f.pixels.data(), f.width, f.height, f.stride, depth)) << depth << " bits";
        }
    }
}

TEST(ImageWriter, BmpReadsBackBottomUpAsTheFramesColours)
{
    test::TempFolder dir;
    for (int depth : {16, 24, 32}) {
        const Frame f = MakeFrame(37, 6, depth);
        const std::string path = (dir.Root() / "view.bmp").string();
        ASSERT_TRUE(WriteBmp(path, f.pixels.data(), f.width, f.height, f.stride, depth));
        CMemoryImage image;
        ASSERT_EQ(image.LoadFile(path.c_str(), nullptr), kImageOk);
        // The byte offsets below assume three bytes per pixel, whatever the depth of the frame
        // written.
        ASSERT_EQ(image.depth, 24u);
        const std::vector<uint8_t> rgb = ToRgb888(f.pixels.data(), f.width, f.height, f.stride, depth);
        // With 6 rows, frame row 0 is compared with image row 5, and frame row 5 with image row 0.
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                // Bottom row first, blue, green, red.
                const uint8_t* got = image.Pixels() + size_t(f.height - 1 - y) * image.stride + size_t(x) * 3;
                const uint8_t* want = &rgb[(size_t(y) * f.width + x) * 3];
                ASSERT_EQ(got[0], want[2]) << depth << " bits at " << x << "," << y;
                ASSERT_EQ(got[1], want[1]);
                ASSERT_EQ(got[2], want[0]);
            }
    }
}

TEST(ImageWriter, RefusesWhatItCannotWrite)
{
    test::TempFolder dir;
    // The frame itself is valid, so each call below has just one thing wrong: no pixels, zero
    // width, a depth of 8, or a folder that was not created.
    const Frame f = MakeFrame(4, 4, 32);
    const std::string path = (dir.Root() / "view.png").string();
    EXPECT_FALSE(WritePng(path, nullptr, 4, 4, f.stride, 32));
    EXPECT_FALSE(WritePng(path, f.pixels.data(), 0, 4, f.stride, 32));
    EXPECT_FALSE(WriteBmp(path, f.pixels.data(), 4, 4, f.stride, 8));
    EXPECT_FALSE(WritePng((dir.Root() / "no" / "such" / "folder.png").string(), f.pixels.data(), 4, 4, f.stride, 32));
}

} // namespace
} // namespace vorlinde
