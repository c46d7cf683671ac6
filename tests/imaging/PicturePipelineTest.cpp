// The one-pass JPEG routes (column-major for cylinder pictures, row order for
// the others) must give exactly what the step-by-step preparation gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/MemoryImage.h"
#include "imaging/ScenePicture.h"
#include "support/JpegWriter.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

namespace vorlinde {
namespace {

// A textured picture; with `band` its bottom-left 8 x 8 corner (rows h - 9 ..
// h - 2) is flat grey 180 so that a lossless-enough JPEG keeps it exact.
std::vector<uint8_t> Picture(int w, int h, bool band)
{
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(x * 7 + y * 3);
            p[1] = uint8_t((x ^ y) * 5);
            p[2] = uint8_t(200 - y);
        }
    if (band)
        for (int y = h - 24; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memset(&rgb[(size_t(y) * w + x) * 3], 180, 3);
    return rgb;
}

std::string WriteJpeg(const testing::TempDir& dir, const std::string& name, const std::vector<uint8_t>& rgb, int w,
                      int h)
{
    testing::JpegSpec spec;
    spec.width = uint32_t(w);
    spec.height = uint32_t(h);
    spec.quality = 100;
    spec.fullChroma = true;
    return dir.Write(name, testing::EncodeJpeg(spec, rgb));
}

struct PipelineCase {
    int width, height, depth;
    bool band;
    int projection = 0;
};

class PicturePipeline : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(PicturePipeline, OnePassEqualsStepByStep)
{
    const PipelineCase c = GetParam();
    testing::TempDir dir;
    const std::string path = WriteJpeg(dir, "pano.jpg", Picture(c.width, c.height, c.band), c.width, c.height);

    CMemoryImage stepwise;
    ASSERT_EQ(stepwise.LoadFile(path.c_str(), nullptr), kImageOk);
    PictureSetup stepSetup;
    stepSetup.screenDepth = c.depth;
    stepSetup.projection = c.projection;
    PreparePicture(stepwise, stepSetup, nullptr);

    CMemoryImage fused;
    PictureSetup fusedSetup;
    fusedSetup.screenDepth = c.depth;
    fusedSetup.projection = c.projection;
    ASSERT_EQ(ReadPreparedPicture(fused, path, fusedSetup, nullptr), kImageOk);

    EXPECT_EQ(fused.width, stepwise.width);
    EXPECT_EQ(fused.height, stepwise.height);
    EXPECT_EQ(fused.stride, stepwise.stride);
    EXPECT_EQ(fused.depth, stepwise.depth);
    EXPECT_EQ(fused.path, path);
    EXPECT_DOUBLE_EQ(fusedSetup.panRange, stepSetup.panRange);
    ASSERT_TRUE(fused.HasPixels());
    EXPECT_EQ(0, std::memcmp(fused.Pixels(), stepwise.Pixels(), size_t(fused.stride) * fused.height));
    if (c.band) {
        EXPECT_EQ(c.projection == 0 ? fused.width : fused.height, uint32_t(c.height - 24)) << "the band is trimmed";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PicturePipeline,
                         ::testing::Values(PipelineCase{97, 41, 32, false}, PipelineCase{97, 41, 24, false},
                                           PipelineCase{97, 41, 16, false}, PipelineCase{64, 50, 32, true},
                                           PipelineCase{64, 50, 16, true}, PipelineCase{33, 16, 32, false},
                                           PipelineCase{400, 60, 24, true}, PipelineCase{5, 3, 32, false},
                                           PipelineCase{40, 600, 16, true}, PipelineCase{41, 530, 32, false},
                                           PipelineCase{24, 512, 24, false}, PipelineCase{97, 41, 32, false, 3},
                                           PipelineCase{97, 41, 24, false, 3}, PipelineCase{97, 41, 16, false, 3},
                                           PipelineCase{64, 50, 32, true, 3}, PipelineCase{64, 50, 16, true, 1},
                                           PipelineCase{40, 600, 24, true, 2}, PipelineCase{5, 3, 32, false, 3},
                                           PipelineCase{8, 25, 16, true, 3}));

TEST(PicturePipelineErrors, MissingAndBrokenFilesFailLikeLoadFile)
{
    testing::TempDir dir;
    testing::ScriptedMessageBox messages;
    CMemoryImage image;
    PictureSetup setup;
    EXPECT_EQ(ReadPreparedPicture(image, (dir.Root() / "missing.jpg").string(), setup, nullptr), kImageFailed);
    EXPECT_FALSE(image.HasPixels());

    testing::JpegSpec spec;
    spec.width = spec.height = 64;
    std::vector<uint8_t> bytes = testing::EncodeJpeg(spec, Picture(64, 64, false));
    bytes.resize(bytes.size() / 2);
    const std::string broken = dir.Write("broken.jpg", bytes);
    EXPECT_EQ(ReadPreparedPicture(image, broken, setup, nullptr), kImageFailed);
    EXPECT_FALSE(image.HasPixels());
}

} // namespace
} // namespace vorlinde
