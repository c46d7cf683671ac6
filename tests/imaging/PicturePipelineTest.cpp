// The one-pass JPEG routes (column-major for cylinder pictures, row order for
// the others) must give exactly what the step-by-step preparation gives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "imaging/MemoryImage.h"
#include "imaging/ScenePicture.h"
#include "render/SphereRenderer.h"
#include "support/JpegWriter.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempFolder.h"

namespace vorlinde {
namespace {

// A textured picture; with `band` its bottom-left 8 x 8 corner (rows h - 9 ..
// h - 2) is flat grey 180 so that a lossless-enough JPEG keeps it exact.
std::vector<uint8_t> Picture(int w, int h, bool band)
{
    // Tightly packed, three bytes per pixel with the top row first, as EncodeJpeg is given them.
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(x * 7 + y * 3);
            p[1] = uint8_t((x ^ y) * 5);
            // Wraps below zero from row 201 on, which the pictures of 512 and more rows reach; it
            // is only texture.
            p[2] = uint8_t(200 - y);
        }
    // The band covers the last 24 rows over the full width, so a picture with a band needs at
    // least 24 rows; otherwise y would start below zero.
    if (band)
        for (int y = h - 24; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memset(&rgb[(size_t(y) * w + x) * 3], 180, 3);
    return rgb;
}

std::string WriteJpeg(const test::TempFolder& dir, const std::string& name, const std::vector<uint8_t>& rgb, int w,
                      int h)
{
    test::JpegSpec spec;
    spec.width = uint32_t(w);
    spec.height = uint32_t(h);
    // Highest quality and unreduced chroma keep the grey band close enough to flat to be
    // recognised as a band after decoding.
    spec.quality = 100;
    spec.fullChroma = true;
    return dir.Write(name, test::EncodeJpeg(spec, rgb));
}

// One picture to write and the way to prepare it. `depth` is the screen depth asked for, not that
// of the file, and projection 0, used when a case leaves it out, is the cylinder.
struct PipelineCase {
    int width, height, depth;
    bool band;
    int projection = 0;
};

class PicturePipeline : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(PicturePipeline, OnePassEqualsStepByStep)
{
    const PipelineCase c = GetParam();
    test::TempFolder dir;
    const std::string path = WriteJpeg(dir, "pano.jpg", Picture(c.width, c.height, c.band), c.width, c.height);

    // The reference result: load the whole file first, then prepare the picture in memory.
    CMemoryImage stepwise;
    ASSERT_EQ(stepwise.LoadFile(path.c_str(), nullptr), kImageOk);
    PictureSetup stepSetup;
    stepSetup.screenDepth = c.depth;
    stepSetup.projection = c.projection;
    PreparePicture(stepwise, stepSetup, nullptr);

    CMemoryImage fused;
    // A setup of its own, because both routes write the pan range into the setup they are given;
    // sharing one would make the comparison below meaningless.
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
    // Stops the test here, as memcmp must not be handed a null pointer.
    ASSERT_TRUE(fused.HasPixels());
    // Compares whole strides, so the padding at the row ends has to agree as well.
    EXPECT_EQ(0, std::memcmp(fused.Pixels(), stepwise.Pixels(), size_t(fused.stride) * fused.height));
    if (c.band) {
        // A cylinder picture is held column by column, so its file rows are counted by `width`. A
        // 64 x 50 file with a band gives 50 - 24 = 26, in `width` for projection 0 and in `height`
        // for the others.
        EXPECT_EQ(c.projection == 0 ? fused.width : fused.height, uint32_t(c.height - 24)) << "the band is trimmed";
    }
}

// The sizes include a picture smaller than one 8 x 8 JPEG block (5 x 3), ones that do not divide
// by 8 (97 x 41), tall ones of 512 rows and more, and 8 x 25 with a band, of which trimming leaves
// a single row.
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

// ---- The preview beside the full decode ----------------------------------------

// Keeps a copy of every preview it is shown.
class CapturingPreview : public IPicturePreview {
public:
    void ShowPreview(const CMemoryImage& preview, const PictureSetup& setup) override
    {
        // This count is also what SlowProgress looks at to decide whether to go on waiting.
        ++shown;
        copy.width = preview.width;
        copy.height = preview.height;
        copy.depth = preview.depth;
        copy.stride = preview.stride;
        // The pixels are copied and not referenced, since the tests compare them after
        // ReadPreparedPicture has returned and nothing here keeps the preview itself alive.
        copy.pixels = std::make_unique<uint8_t[]>(size_t(preview.stride) * preview.height);
        std::memcpy(copy.pixels.get(), preview.Pixels(), size_t(preview.stride) * preview.height);
        panRange = setup.panRange;
    }
    int shown = 0;
    CMemoryImage copy;
    // Stays at -1 until a preview arrives, so a missing one cannot pass for a real range.
    double panRange = -1;
};

// Holds the full decode back at every step until the preview has been shown,
// so that it is surely ready while rows are still coming, on a busy machine too.
class SlowProgress : public IProgress {
public:
    // Keeps a reference, so the preview object must be declared before this one and outlive it.
    explicit SlowProgress(const CapturingPreview& shown) : preview(shown) {}
    void Begin(int) override {}
    void Step(int) override
    {
        // Only the steps before the preview cost 50 ms each; afterwards the decode runs at full
        // speed.
        if (preview.shown == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    void End() override {}
    const CapturingPreview& preview;
};

bool SamePixels(const CMemoryImage& a, const CMemoryImage& b)
{
    // The sizes are compared first, and && stops at a difference, so memcmp never runs over
    // buffers of unequal length.
    return a.width == b.width && a.height == b.height && a.stride == b.stride && a.depth == b.depth &&
           std::memcmp(a.Pixels(), b.Pixels(), size_t(a.stride) * a.height) == 0;
}

// Reads the same file three ways for each case: in full with a preview, directly at the reduced
// scale, and in full without a preview. The preview must equal the second and the full picture the
// third.
TEST(PicturePreview, ShownOnceWhileDecodingAsTheScaledReadAndTheFullPictureUnchanged)
{
    test::TempFolder dir;
    const int w = 1024, h = 512;
    const std::string path = WriteJpeg(dir, "pano.jpg", Picture(w, h, false), w, h);
    struct Case {
        int projection, depth, denominator;
        uint32_t previewWidth, previewHeight;  // as the picture holds them
    };
    // The file is 1024 x 512, so 1/8 gives 128 x 64 and 1/4 gives 256 x 128. With projection 0 the
    // two sides change places, making it 64 x 128.
    const Case cases[] = {
        {3, 32, 8, 128, 64}, {3, 16, 4, 256, 128}, {0, 32, 8, 64, 128}, {0, 24, 8, 64, 128}, {1, 24, 2, 512, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "projection " << c.projection << ", " << c.depth << " bits, 1/"
                                        << c.denominator);
        CapturingPreview preview;
        SlowProgress slow(preview);
        PreviewRequest request;
        request.sink = &preview;
        request.scaleDenominator = c.denominator;
        // No lower limit, so the size of the picture cannot suppress the preview.
        request.minPixels = 0;
        PictureSetup setup;
        setup.screenDepth = c.depth;
        setup.projection = c.projection;
        CMemoryImage full;
        ASSERT_EQ(ReadPreparedPicture(full, path, setup, &slow, request), kImageOk);
        // Must hold before `copy` is used, as it has no pixels until ShowPreview has run.
        ASSERT_EQ(preview.shown, 1);
        EXPECT_EQ(preview.copy.width, c.previewWidth);
        EXPECT_EQ(preview.copy.height, c.previewHeight);

        PictureSetup directSetup;
        directSetup.screenDepth = c.depth;
        directSetup.projection = c.projection;
        CMemoryImage direct;
        ASSERT_EQ(ReadPreparedPreview(direct, path, directSetup, c.denominator), kImageOk);
        EXPECT_TRUE(SamePixels(preview.copy, direct));
        EXPECT_DOUBLE_EQ(preview.panRange, directSetup.panRange);

        PictureSetup plainSetup;
        plainSetup.screenDepth = c.depth;
        plainSetup.projection = c.projection;
        CMemoryImage plain;
        ASSERT_EQ(ReadPreparedPicture(plain, path, plainSetup, nullptr), kImageOk);
        // Asking for a preview must leave no trace in the full picture or in its pan range.
        EXPECT_TRUE(SamePixels(full, plain));
        EXPECT_DOUBLE_EQ(setup.panRange, plainSetup.panRange);

        if (c.projection == 3) {
            // The renderer draws the preview as it draws the scaled picture.
            auto draw = [&](const CMemoryImage& picture) {
                // A new renderer for each picture, so that nothing kept from the first drawing can
                // affect the second. It gets the address of the picture, which has to stay alive
                // while drawing.
                CSphereRenderer renderer;
                renderer.Attach(&picture, 360, c.depth);
                renderer.SetOutputSize(64, 40);
                // Packed rows without padding: at 32 bits a row takes 64 * 4 = 256 bytes, the same
                // stride that Draw receives.
                std::vector<uint8_t> frame(size_t(64) * 40 * (c.depth / 8));
                renderer.Draw(frame.data(), 64 * (c.depth / 8), 40, 10, 80);
                return frame;
            };
            EXPECT_EQ(draw(preview.copy), draw(direct));
        }
    }
}

TEST(PicturePreview, ACylinderPreviewTakesTheFullPicturesPanRange)
{
    // A size that 1/8 does not divide: the preview's own shape would give another range.
    test::TempFolder dir;
    // 1001 / 8 = 125.125 and 301 / 8 = 37.625, so rounding to whole pixels changes the ratio of
    // width to height slightly.
    const int w = 1001, h = 301;
    const std::string path = WriteJpeg(dir, "pano.jpg", Picture(w, h, false), w, h);
    CapturingPreview preview;
    SlowProgress slow(preview);
    PreviewRequest request;
    request.sink = &preview;
    request.minPixels = 0;
    PictureSetup setup;
    CMemoryImage full;
    ASSERT_EQ(ReadPreparedPicture(full, path, setup, &slow, request), kImageOk);
    ASSERT_EQ(preview.shown, 1);
    // The range must come from the full size, or the view would shift when the full picture
    // replaces the preview.
    EXPECT_DOUBLE_EQ(preview.panRange, setup.panRange);
    PictureSetup own;
    CMemoryImage alone;
    ASSERT_EQ(ReadPreparedPreview(alone, path, own, 8), kImageOk);
    // Shows that the check above means something: the reduced picture read alone does arrive at a
    // different range.
    EXPECT_NE(own.panRange, setup.panRange);
}

TEST(PicturePreview, SmallPicturesAndOtherFilesGetNone)
{
    test::TempFolder dir;
    const std::string path = WriteJpeg(dir, "small.jpg", Picture(64, 32, false), 64, 32);
    CapturingPreview preview;
    PreviewRequest request;
    request.sink = &preview;
    // One more than the 2048 pixels of the picture, so it misses the limit by the smallest
    // possible amount.
    request.minPixels = 64 * 32 + 1;
    PictureSetup setup;
    setup.projection = 3;
    CMemoryImage full;
    ASSERT_EQ(ReadPreparedPicture(full, path, setup, nullptr, request), kImageOk);
    EXPECT_EQ(preview.shown, 0);
    CMemoryImage none;
    // The .bmp file is never written, yet the answer is kImageUnsupported and not kImageFailed, so
    // the kind of file is judged before a missing file is reported.
    EXPECT_EQ(ReadPreparedPreview(none, (dir.Root() / "pano.bmp").string(), setup, 8), kImageUnsupported);
}

TEST(PicturePipelineErrors, MissingAndBrokenFilesFailLikeLoadFile)
{
    test::TempFolder dir;
    test::ScriptedMessageBox messages;
    CMemoryImage image;
    PictureSetup setup;
    EXPECT_EQ(ReadPreparedPicture(image, (dir.Root() / "missing.jpg").string(), setup, nullptr), kImageFailed);
    EXPECT_FALSE(image.HasPixels());

    test::JpegSpec spec;
    spec.width = spec.height = 64;
    std::vector<uint8_t> bytes = test::EncodeJpeg(spec, Picture(64, 64, false));
    // Half the bytes keep the start of a JPEG but lose its end, so the failure comes from the data
    // and not from an unknown format.
    bytes.resize(bytes.size() / 2);
    const std::string broken = dir.Write("broken.jpg", bytes);
    EXPECT_EQ(ReadPreparedPicture(image, broken, setup, nullptr), kImageFailed);
    // A decode that breaks off must not leave a partly filled picture behind.
    EXPECT_FALSE(image.HasPixels());
}

} // namespace
} // namespace vorlinde
