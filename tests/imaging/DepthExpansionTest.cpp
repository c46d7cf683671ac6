/*
 * Checks the step that turns other depths into packed 24-bit rows, blue first. ExpandToBgr24 does
 * the work, NeedsExpansion tells whether a picture must pass through it to reach a wanted depth,
 * and PreparePicture is run as a whole to see an indexed picture arrive at the screen depth.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/DepthExpansion.h"
#include "imaging/ScenePicture.h"

namespace vorlinde {
namespace {

void Fill(CMemoryImage& image, uint32_t w, uint32_t h, uint32_t depth, uint32_t stride, const std::vector<uint8_t>& rows)
{
    auto buffer = AllocatePixels(size_t(stride) * h);
    // The size of rows decides how much is copied, so it must not exceed stride * h.
    std::memcpy(buffer.get(), rows.data(), rows.size());
    image.Adopt(std::move(buffer), w, h, stride, depth);
}

struct ExpansionCase {
    const char* what;
    uint32_t depth, width, stride;
    std::vector<uint8_t> row;
    std::vector<uint8_t> expected; // B,G,R per pixel
};

TEST(DepthExpansion, EveryReadableDepthBecomesPacked24)
{
    // Entries are 0xRRGGBB, so 0x102030 comes out as bytes 0x30, 0x20, 0x10. In the 4-bit row,
    // 0x21 0x30 holds indices 2, 1 and 3. The 16-bit row reads as 0x7C1F: red and blue 31, green
    // 0, and 31 widens to 255.
    const std::vector<uint32_t> table = {0x000000, 0x102030, 0xA0B0C0, 0xFFFFFF};
    const ExpansionCase cases[] = {
        {"1 bit, leftmost pixel in the high bit", 1, 3, 4, {0xA0, 0, 0, 0}, {0x30, 0x20, 0x10, 0, 0, 0, 0x30, 0x20, 0x10}},
        {"4 bits, high nibble first", 4, 3, 4, {0x21, 0x30, 0, 0}, {0xC0, 0xB0, 0xA0, 0x30, 0x20, 0x10, 0xFF, 0xFF, 0xFF}},
        {"8 bits, an index past the table is black", 8, 2, 4, {2, 9, 0, 0}, {0xC0, 0xB0, 0xA0, 0, 0, 0}},
        {"16 bits 5-5-5, channels widened", 16, 1, 4, {0x1F, 0x7C, 0, 0}, {0xFF, 0x00, 0xFF}},
        {"32 bits, the fourth byte dropped", 32, 1, 4, {1, 2, 3, 4}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMemoryImage image;
        Fill(image, c.width, 1, c.depth, c.stride, c.row);
        image.colorTable = table;
        ASSERT_EQ(ExpandToBgr24(image), kImageOk);
        EXPECT_EQ(image.depth, 24u);
        EXPECT_EQ(image.stride, c.width * 3);
        EXPECT_EQ(std::vector<uint8_t>(image.Pixels(), image.Pixels() + c.expected.size()), c.expected);
    }
}

TEST(DepthExpansion, PreparationShowsAnIndexedBitmapAtTheScreenDepth)
{
    for (int screen : {16, 24, 32}) {
        CMemoryImage image;
        Fill(image, 8, 2, 8, 8, std::vector<uint8_t>(16, 1));
        image.colorTable = {0, 0x808080};
        PictureSetup setup;
        setup.screenDepth = screen;
        setup.projection = 1;
        PreparePicture(image, setup, nullptr);
        EXPECT_EQ(int(image.depth), screen);
    }
}

TEST(DepthExpansion, OnlyRefusedDepthsAreExpanded)
{
    CMemoryImage image;
    Fill(image, 1, 1, 16, 4, {0, 0, 0, 0});
    EXPECT_FALSE(NeedsExpansion(image, 16));
    EXPECT_FALSE(NeedsExpansion(image, 8));
    EXPECT_TRUE(NeedsExpansion(image, 32));
    image.depth = 24;
    EXPECT_FALSE(NeedsExpansion(image, 32));
    image.depth = 32;
    EXPECT_FALSE(NeedsExpansion(image, 32));
    // ConvertTo24 leaves 32-bit images alone, so this way down needs the expansion, which drops
    // the fourth byte.
    EXPECT_TRUE(NeedsExpansion(image, 24));
    image.depth = 2;
    EXPECT_EQ(ExpandToBgr24(image), kImageBadDepth);
}

} // namespace
} // namespace vorlinde
