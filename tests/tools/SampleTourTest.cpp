// The pictures the build paints for the sample tour: their sizes, and that
// every full panorama closes on itself where its last column meets its first.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "support/ToolRunner.h"

namespace vorlinde {
namespace {

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};

bool ReadJpeg(const std::filesystem::path& path, Rgb& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.pixels.resize(size_t(out.width) * out.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &out.pixels[size_t(info.output_scanline) * out.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

// Mean absolute difference per channel between two columns, over all rows.
double ColumnDifference(const Rgb& picture, int a, int b)
{
    double sum = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(picture.At(a, y)[c]) - int(picture.At(b, y)[c]));
    return sum / (picture.height * 3.0);
}

struct SamplePicture {
    const char* name;
    int width, height;
    bool wraps;  // a full cylinder or the sphere
};

class SampleTourPicture : public ::testing::TestWithParam<SamplePicture> {};

TEST_P(SampleTourPicture, HasItsSizeAndAFullTurnClosesWithoutASeam)
{
    const SamplePicture& sample = GetParam();
    const auto path = testing::ToolPath("").parent_path().parent_path() / "samples" / sample.name;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "the sample tour is not built";
    Rgb picture;
    ASSERT_TRUE(ReadJpeg(path, picture));
    EXPECT_EQ(picture.width, sample.width);
    EXPECT_EQ(picture.height, sample.height);
    if (!sample.wraps)
        return;
    // Neighbouring columns elsewhere in the picture say how much the scene
    // changes from one column to the next; the wrap may differ no more. The
    // pairs straddle 16-pixel JPEG blocks, as the wrap does.
    double neighbours = 0;
    constexpr int kProbes = 32;
    for (int k = 1; k <= kProbes; ++k) {
        const int x = k * (picture.width / 16 / (kProbes + 1)) * 16 - 1;
        neighbours += ColumnDifference(picture, x, x + 1) / kProbes;
    }
    const double seam = ColumnDifference(picture, picture.width - 1, 0);
    const double across = ColumnDifference(picture, picture.width / 2, 0);
    RecordProperty("seam", std::to_string(seam));
    RecordProperty("neighbours", std::to_string(neighbours));
    std::printf("%s: wrap %.2f, neighbouring columns %.2f, half a turn apart %.2f (mean levels per channel)\n",
                sample.name, seam, neighbours, across);
    EXPECT_LT(seam, 1.5 * neighbours + 0.5);
    // The measure sees a break: columns half a turn apart differ far more.
    EXPECT_GT(across, 4 * seam);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SampleTourPicture,
                         ::testing::Values(SamplePicture{"hall.jpg", 8000, 1600, true},
                                           SamplePicture{"garden.jpg", 8000, 1600, true},
                                           SamplePicture{"tower.jpg", 8000, 1600, true},
                                           SamplePicture{"stones_vts_360.jpg", 8000, 4000, true},
                                           SamplePicture{"terrace.jpg", 4000, 1600, false},
                                           SamplePicture{"map.jpg", 2400, 1600, false},
                                           SamplePicture{"vase.jpg", 400, 300 * 36, false}));

} // namespace
} // namespace vorlinde
