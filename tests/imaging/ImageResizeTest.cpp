// Downscale and Resize on CMemoryImage.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/MemoryImage.h"
#include "support/BmpWriter.h"
#include "support/JpegWriter.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempFolder.h"

namespace vorlinde {
namespace {

// Gives the image a uniform 24-bit picture, handing over ownership of the buffer. Each byte gets
// the same value, row padding included, so any average of the pixels equals that value and one
// byte is enough to check a reduction.
void Fill24(CMemoryImage& image, uint32_t width, uint32_t height, uint32_t stride, uint8_t value)
{
    auto pixels = AllocatePixels(size_t{stride} * height);
    std::fill(pixels.get(), pixels.get() + size_t{stride} * height, value);
    image.Adopt(std::move(pixels), width, height, stride, 24);
}

// A target height with the size expected from a 4000 by 1000 source. Width follows the 4:1 ratio,
// so 333 rows give 1332 pixels, and 1332 * 3 = 3996 bytes needs no padding to reach a multiple of
// 4.
struct DownscaleCase {
    double target;
    uint32_t width, height, stride;
};

class DownscaleTest : public ::testing::TestWithParam<DownscaleCase> {};

TEST_P(DownscaleTest, PanoramaReducedToTheTargetHeight)
{
    const DownscaleCase c = GetParam();
    CMemoryImage image;
    Fill24(image, 4000, 1000, 12000, 128);
    // A 24-bit image needs no colour table; these entries are planted so that the check below can
    // tell clearing from never having had one.
    image.colorTable = {1, 2, 3};
    ASSERT_EQ(image.Downscale(c.target), kImageOk);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.stride, c.stride);
    EXPECT_EQ(image.depth, 24u);
    EXPECT_TRUE(image.colorTable.empty());
    EXPECT_EQ(image.Pixels()[0], 128);
}

INSTANTIATE_TEST_SUITE_P(Heights, DownscaleTest,
                         ::testing::Values(DownscaleCase{500, 2000, 500, 6000},
                                           DownscaleCase{333, 1332, 333, 3996}),
                         [](const auto& info) { return "To" + std::to_string(static_cast<int>(info.param.target)); });

TEST(DownscaleTest, RefusedTargetsKeepThePixels)
{
    // In order: the current height, a larger one, a single row and zero. None is a reduction the
    // resampler accepts.
    for (const double target : {1000.0, 1200.0, 1.0, 0.0}) {
        SCOPED_TRACE(target);
        CMemoryImage image;
        Fill24(image, 40, 1000, 120, 7);
        const uint8_t* before = image.Pixels();
        EXPECT_EQ(image.Downscale(target), kImageFailed);
        // Comparing addresses shows that the buffer itself was kept, not replaced by an equal
        // copy.
        EXPECT_EQ(image.Pixels(), before);
        EXPECT_EQ(image.height, 1000u);
    }
}

TEST(DownscaleTest, OnlyTwentyFourBitImages)
{
    CMemoryImage image;
    auto pixels = AllocatePixels(40 * 10 * 4);
    image.Adopt(std::move(pixels), 40, 10, 160, 32);
    // Height 5 would be a valid reduction of 10 rows, so the depth alone causes the refusal. An
    // empty image gets the same status because its depth is not 24 either.
    EXPECT_EQ(image.Downscale(5), kImageBadDepth);
    EXPECT_EQ(image.height, 10u);
    CMemoryImage empty;
    EXPECT_EQ(empty.Downscale(5), kImageBadDepth);
}

// --- Resize ---------------------------------------------------------------------

class ResizeTest : public ::testing::Test {
protected:
    // Writes a flat picture with 100 in each sample, so a reduced result can be checked against
    // one known value.
    std::string WriteJpeg(const std::string& name, uint32_t width, uint32_t height)
    {
        test::JpegSpec spec;
        spec.width = width;
        spec.height = height;
        return dir_.Write(name, test::EncodeJpeg(spec, test::MakeSamples(width, height, 3,
                                                                               [](uint32_t, uint32_t, int) {
                                                                                   return uint8_t{100};
                                                                               })));
    }

    // Joins caption and text in call order, so one comparison covers the wording, the number and
    // the sequence of messages.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const auto& call : box_.calls)
            out.push_back(call.caption + ": " + call.text);
        return out;
    }

    test::TempFolder dir_;
    // A member, so it is in place before the test body runs and records messages from loading as
    // well as from resizing.
    test::ScriptedMessageBox box_;
};

TEST_F(ResizeTest, ReloadsTheFileAndReducesIt)
{
    const std::string path = WriteJpeg("print.jpg", 64, 32);
    CMemoryImage image;
    ASSERT_EQ(image.LoadFile(path.c_str(), nullptr), kImageOk);
    // Whatever the image holds now, the reduction starts from the file.
    Fill24(image, 8, 4, 24, 0);
    // Height 16 is only a reduction if the 64 by 32 file is read again; the 8 by 4 picture now
    // held would be refused. Halving the file's size gives 32 by 16 and a stride of 32 * 3 = 96.
    EXPECT_EQ(image.Resize(16, nullptr), kImageOk);
    EXPECT_EQ(image.width, 32u);
    EXPECT_EQ(image.height, 16u);
    EXPECT_EQ(image.stride, 96u);
    EXPECT_EQ(image.path, path);
    // The tolerance allows for JPEG loss, while the zeros put in above would fall far outside it.
    EXPECT_NEAR(image.Pixels()[0], 100, 2);
    EXPECT_TRUE(box_.calls.empty());
}

// The picture returns in the depth it had, here the display's 32 or 16 bits.
TEST_F(ResizeTest, ResultIsConvertedBackToTheEarlierDepth)
{
    const std::string path = WriteJpeg("deep.jpg", 64, 32);
    for (const uint32_t depth : {32u, 16u}) {
        SCOPED_TRACE(depth);
        CMemoryImage image;
        ASSERT_EQ(image.LoadFile(path.c_str(), nullptr), kImageOk);
        // Downscale takes only 24-bit images, so Resize has to work on the reloaded picture and
        // convert afterwards.
        image.ConvertToDepth(depth, nullptr);
        ASSERT_EQ(image.depth, depth);
        EXPECT_EQ(image.Resize(8, nullptr), kImageOk);
        EXPECT_EQ(image.depth, depth);
        EXPECT_EQ(image.width, 16u);
        EXPECT_EQ(image.height, 8u);
        // For 16 pixels this is 64 bytes at 32 bits and 32 bytes at 16 bits, both already
        // multiples of 4.
        EXPECT_EQ(image.stride, 16u * depth / 8);
    }
    EXPECT_TRUE(box_.calls.empty());
}

TEST_F(ResizeTest, RefusedHeightShowsTheResizeError)
{
    const std::string path = WriteJpeg("same.jpg", 64, 32);
    CMemoryImage image;
    ASSERT_EQ(image.LoadFile(path.c_str(), nullptr), kImageOk);
    // The file is 32 rows high, so asking for 32 is no reduction. Only failure is required here,
    // not a particular status.
    EXPECT_NE(image.Resize(32, nullptr), kImageOk);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Resizing: Error In Resizing"});
    // Stops the test before the index below if no message was recorded.
    ASSERT_EQ(box_.calls.size(), 1u);
    EXPECT_EQ(box_.calls[0].style, 0u);
    EXPECT_EQ(image.height, 32u); // stays as reloaded
    EXPECT_TRUE(image.HasPixels());
}

TEST_F(ResizeTest, OtherDepthsShowBothMessagesInOrder)
{
    test::BmpSpec spec;
    spec.width = 8;
    spec.height = 8;
    spec.bitCount = 8;
    spec.colorTable = {0, 0xFFFFFF};
    spec.bits = test::PackRows(8, 8, 8, [](uint32_t x, uint32_t) { return x & 1; });
    const std::string path = dir_.Write("indexed.bmp", test::BmpFile(spec));
    CMemoryImage image;
    ASSERT_EQ(image.LoadFile(path.c_str(), nullptr), kImageOk);
    EXPECT_NE(image.Resize(4, nullptr), kImageOk);
    // The reload brings back 8 bits, so the depth is refused first with its own message, and the
    // general resize error follows.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Error in resizing: Resizing only works with 24bits image",
                                                    "Resizing: Error In Resizing"}));
    EXPECT_EQ(image.depth, 8u);
    EXPECT_EQ(image.height, 8u);
}

TEST_F(ResizeTest, ReloadFailureShowsTheResizeError)
{
    CMemoryImage image;
    // The file is never written, so the extension is accepted and the reload fails. The missing
    // file adds no message of its own.
    image.SetPath((dir_.Root() / "gone.jpg").c_str());
    EXPECT_NE(image.Resize(4, nullptr), kImageOk);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Resizing: Error In Resizing"});
}

TEST_F(ResizeTest, ImageWithoutPathIsLeftAlone)
{
    CMemoryImage image;
    Fill24(image, 40, 20, 120, 9);
    // Without a path there is nothing to reload, so even a valid reduction from 20 to 10 rows
    // changes nothing and shows no message.
    image.Resize(10, nullptr);
    EXPECT_EQ(image.height, 20u);
    EXPECT_TRUE(box_.calls.empty());
}

} // namespace
} // namespace vorlinde
