/*
 * Checks the life of a CDibSurface, from creation through filling, labelling and copying to a
 * device, to its end. Most tests create a surface, act on it and then look either at its memory,
 * through Pixels and Block, or at the calls a RecordingDeviceContext logged. Create answers 1 or
 * 0, but 1 also covers a request with a zero size, which leaves the old bitmap in place. Rows may
 * be stored in either order, so tests that compute addresses themselves have to turn picture rows
 * into memory rows.
 */
#include <climits>
#include <utility>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "imaging/DibSurface.h"
#include "imaging/RecordingDeviceContext.h"

namespace vorlinde {
namespace {

using platform::Colour;
using platform::kBlack;
using platform::kYellow;
using test::RecordingDeviceContext;
using testing::ElementsAre;

constexpr Colour kWhite{255, 255, 255};

// ------------------------------------------------------------------- geometry

struct StrideCase {
    int width;
    int depth;
    // Bits per row rounded up to whole groups of 32, in bytes: 101 pixels of 4 bits are 404 bits,
    // which need 13 groups or 52 bytes.
    int stride;
};

class SurfaceStrideTest : public testing::TestWithParam<StrideCase> {};

TEST_P(SurfaceStrideTest, RowsArePaddedToFourBytes) {
    const StrideCase& c = GetParam();
    CDibSurface surface;
    ASSERT_EQ(surface.Create(nullptr, c.width, 3, c.depth, 0), 1);
    EXPECT_EQ(surface.Stride(), c.stride);
    // StrideFor is static and needs no bitmap; its answer has to agree with the row size of a
    // surface that was really created.
    EXPECT_EQ(CDibSurface::StrideFor(c.width, c.depth), c.stride);
    EXPECT_EQ(surface.Width(), c.width);
    EXPECT_EQ(surface.Height(), 3);
    EXPECT_EQ(surface.Depth(), c.depth);
}

INSTANTIATE_TEST_SUITE_P(Widths, SurfaceStrideTest,
                         testing::Values(StrideCase{101, 16, 204},  // not 202: renderers must use the stride
                                         StrideCase{101, 24, 304}, StrideCase{101, 32, 404}, StrideCase{101, 8, 104},
                                         StrideCase{101, 4, 52}, StrideCase{101, 1, 16}, StrideCase{1, 16, 4},
                                         StrideCase{2, 16, 4}, StrideCase{3, 16, 8}, StrideCase{1, 24, 4},
                                         StrideCase{4, 24, 12}, StrideCase{5, 24, 16}, StrideCase{640, 32, 2560},
                                         StrideCase{1, 1, 4}, StrideCase{33, 1, 8}));

// A failed Create and a Destroy have to lead back to this state, so callers need to know only one
// kind of empty surface.
TEST(DibSurface, StartsEmpty) {
    CDibSurface surface;
    EXPECT_FALSE(surface.HasBitmap());
    EXPECT_EQ(surface.Pixels(), nullptr);
    EXPECT_EQ(surface.Width(), 0);
    EXPECT_EQ(surface.Height(), 0);
    EXPECT_EQ(surface.Stride(), 0);
    EXPECT_EQ(surface.Depth(), 0);
}

TEST(DibSurface, HeaderDescribesRowOrder) {
    for (const int bottomUp : {0, 1}) {
        SCOPED_TRACE(bottomUp);
        CDibSurface surface;
        ASSERT_EQ(surface.Create(nullptr, 7, 5, 24, bottomUp), 1);
        const CBitmapInfoHeader& header = surface.Header();
        EXPECT_EQ(header.size, 40u);
        EXPECT_EQ(header.width, 7);
        // In a bitmap header a negative height means that the top row comes first in memory. Only
        // the header carries the sign; Height() stays positive for both orders.
        EXPECT_EQ(header.height, bottomUp ? 5 : -5);
        EXPECT_EQ(header.planes, 1);
        EXPECT_EQ(header.bitCount, 24);
        EXPECT_EQ(header.compression, 0u);
        // Zero is allowed for uncompressed pixels, since the size follows from the other fields.
        EXPECT_EQ(header.sizeImage, 0u);
        EXPECT_EQ(surface.IsBottomUp(), bottomUp != 0);
        EXPECT_EQ(surface.Block().bottomUp, bottomUp != 0);
    }
}

TEST(DibSurface, NewPixelsAreZeroAndStartOnACacheLine) {
    // Large enough to come from the allocator's own mappings, which are not
    // aligned to a line by themselves.
    for (const int width : {13, 1920}) {
        CDibSurface surface;
        ASSERT_EQ(surface.Create(nullptr, width, 1080, 32, 0), 1);
        // Whole rows are compared, so padding would have to be zero as well. At 32 bits there is
        // none: the rows are 52 and 7680 bytes.
        const std::vector<uint8_t> zeros(static_cast<size_t>(surface.Stride()) * 1080, 0);
        EXPECT_EQ(std::memcmp(surface.Pixels(), zeros.data(), zeros.size()), 0);
        // Only the start of the pixels is bound to a multiple of 64. At width 13 the second row
        // begins 52 bytes later and so off a line.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(surface.Pixels()) % 64, 0u);
    }
}

TEST(DibSurface, ZeroWidthHeightOrDepthKeepsThePreviousBitmap) {
    struct Args { int width, height, depth; };
    for (const Args a : {Args{0, 10, 16}, Args{10, 0, 16}, Args{10, 10, 0}, Args{0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(a.width) + "x" + std::to_string(a.height) + "x" + std::to_string(a.depth));
        CDibSurface surface;
        ASSERT_EQ(surface.Create(nullptr, 101, 20, 16, 0), 1);
        const uint8_t* before = surface.Pixels();
        // Such a call succeeds without doing anything. A result of 1 therefore doesn't prove that
        // the surface has the size asked for; Width, Height and Depth tell.
        EXPECT_EQ(surface.Create(nullptr, a.width, a.height, a.depth, 0), 1);
        EXPECT_EQ(surface.Pixels(), before);
        EXPECT_EQ(surface.Width(), 101);
        EXPECT_EQ(surface.Height(), 20);
        EXPECT_EQ(surface.Depth(), 16);
        EXPECT_EQ(surface.Stride(), 204);
    }
}

TEST(DibSurface, FailedCreateLeavesTheSurfaceEmpty) {
    struct Args { const char* name; int width, height, depth; };
    // The sizes over 2 GiB are chosen to overflow: 65536 rows of 262144 bytes are 2^34, which is 0
    // in 32 bits, and INT_MAX pixels of 4 bytes don't fit an int even as a single row.
    for (const Args a : {Args{"negative width", -4, 10, 16}, Args{"negative height", 4, -10, 16},
                         Args{"depth 12", 4, 4, 12}, Args{"depth 2", 4, 4, 2}, Args{"depth 64", 4, 4, 64},
                         Args{"negative depth", 4, 4, -16},
                         Args{"over 2 GiB", 65536, 65536, 32}, Args{"stride over 2 GiB", INT_MAX, 1, 32}}) {
        SCOPED_TRACE(a.name);
        CDibSurface surface;
        // Starts with a working bitmap, so the checks show that a refused request gives up the old
        // one too. This is unlike a zero size, which keeps it.
        ASSERT_EQ(surface.Create(nullptr, 8, 8, 24, 0), 1);
        EXPECT_EQ(surface.Create(nullptr, a.width, a.height, a.depth, 0), 0);
        EXPECT_FALSE(surface.HasBitmap());
        EXPECT_EQ(surface.Width(), 0);
        EXPECT_EQ(surface.Height(), 0);
        EXPECT_EQ(surface.Stride(), 0);
        // An empty surface ignores what would touch pixels.
        surface.Fill(255);
        RecordingDeviceContext dc;
        // With nothing to copy the answer is still 1, and the empty log below shows that neither
        // the copy nor the label reached the device.
        EXPECT_EQ(surface.Blit(dc), 1);
        surface.DrawLabel(dc, 1, 1, "x");
        EXPECT_THAT(dc.Log(), testing::IsEmpty());
    }
}

TEST(DibSurface, CreateAgainReplacesTheBitmap) {
    CDibSurface surface;
    ASSERT_EQ(surface.Create(nullptr, 10, 10, 16, 0), 1);
    // Marks the old memory, so the last check would notice if the new bitmap started with the old
    // contents.
    surface.Fill(0x5A);
    ASSERT_EQ(surface.Create(nullptr, 30, 4, 32, 1), 1);
    EXPECT_EQ(surface.Width(), 30);
    EXPECT_EQ(surface.Height(), 4);
    EXPECT_EQ(surface.Depth(), 32);
    EXPECT_EQ(surface.Stride(), 120);
    EXPECT_TRUE(surface.IsBottomUp());
    EXPECT_EQ(surface.Pixels()[0], 0);  // fresh memory, not the old contents
}

TEST(DibSurface, DestroyEmptiesTheSurface) {
    CDibSurface surface;
    ASSERT_EQ(surface.Create(nullptr, 10, 10, 16, 0), 1);
    surface.Destroy();
    EXPECT_FALSE(surface.HasBitmap());
    EXPECT_EQ(surface.Width(), 0);
    // Destroying an empty surface has to be harmless, since there is nothing left to release.
    surface.Destroy();
    EXPECT_FALSE(surface.HasBitmap());
}

// ----------------------------------------------------------------------- fill

TEST(DibSurface, FillZeroGivesBlackOnSixteenBits) {
    CDibSurface surface;
    ASSERT_EQ(surface.Create(nullptr, 101, 7, 16, 0), 1);
    // New pixels are already zero, so without this the fill with 0 would pass even if it did
    // nothing.
    surface.Fill(0xAB);
    surface.Fill(0);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 101; ++x) {
            ASSERT_EQ(test::GetPixel(surface.Block(), x, y), kBlack) << x << "," << y;
        }
    }
    // Every byte of every row, the padding too.
    const std::vector<uint8_t> zeros(static_cast<size_t>(204) * 7, 0);
    // The pixel loop can't see the last 2 bytes of each row: 101 * 2 = 202 of 204. This comparison
    // covers them.
    EXPECT_EQ(std::memcmp(surface.Pixels(), zeros.data(), zeros.size()), 0);
}

TEST(DibSurface, Fill255GivesWhiteOnTwentyFourBits) {
    CDibSurface surface;
    ASSERT_EQ(surface.Create(nullptr, 101, 7, 24, 0), 1);
    // The value goes into every byte and is not a colour: 255 gives white because all three
    // channels become 255. Each row has 303 bytes of pixels and one of padding, which the
    // comparison below includes.
    surface.Fill(255);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 101; ++x) {
            ASSERT_EQ(test::GetPixel(surface.Block(), x, y), kWhite) << x << "," << y;
        }
    }
    const std::vector<uint8_t> ones(static_cast<size_t>(304) * 7, 255);
    EXPECT_EQ(std::memcmp(surface.Pixels(), ones.data(), ones.size()), 0);
}

// ---------------------------------------------------------------------- label

struct LabelCase {
    const char* name;
    const char* text;
    int x;
    int y;
    int depth;
    // The calls the device must receive, in this order and with no others.
    std::vector<std::string> log;
};

// The test framework finds this by the type's namespace and shows the name in its messages instead
// of a dump of the members.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class SurfaceLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(SurfaceLabelTest, DrawsTheBoxSixPixelsLargerThanTheText) {
    const LabelCase& c = GetParam();
    CDibSurface surface;
    ASSERT_EQ(surface.Create(nullptr, 101, 40, c.depth, 0), 1);
    RecordingDeviceContext dc;
    surface.DrawLabel(dc, c.x, c.y, c.text);
    // The order of the calls matters as much as their numbers: the text is measured first because
    // the box depends on it, and the fill comes before the frame and the text, which it would
    // otherwise cover.
    EXPECT_EQ(dc.Log(), c.log);
    // The memory context drew into the surface's own pixels.
    EXPECT_EQ(dc.LastMemoryTarget().pixels, surface.Pixels());
    EXPECT_EQ(dc.LastMemoryTarget().stride, surface.Stride());
}

// Both lines repeat the size and row order the label test creates, 101 by 40 and top-down, so they
// have to change along with it.
const std::string kSixteen = "CreateMemoryContext 101x40 depth 16 stride 204 top-down";
const std::string kThirtyTwo = "CreateMemoryContext 101x40 depth 32 stride 404 top-down";

// The box is the measured text plus 6 in each direction, with the text 3 in from the left and top:
// 35x13 at (10,15) gives (10,15)-(51,34) and text at (13,18). Empty text still gets a box, 6 by
// 19. Boxes that cross an edge are passed on uncut, so the one at x 95 ends at 115 on a surface
// 101 wide. At the end of the range each sum stops at INT_MAX: 2147483645 + 20 becomes 2147483647,
// and so does the text position 2147483645 + 3.
INSTANTIATE_TEST_SUITE_P(
    Labels, SurfaceLabelTest,
    testing::Values(
        // Hint position of the tour: 10 right of and 15 below a pointer at (0, 0).
        LabelCase{"Hello", "Hello", 10, 15, 16,
                  {kSixteen, "memory.MeasureText 'Hello' -> 35x13", "memory.FillRect (10,15)-(51,34) #FFFF00",
                   "memory.FrameRect (10,15)-(51,34) #000000", "memory.DrawText (13,18) 'Hello' #000000 on #FFFF00"}},
        LabelCase{"NullTextCountsAsEmpty", nullptr, 0, 0, 32,
                  {kThirtyTwo, "memory.MeasureText '' -> 0x13", "memory.FillRect (0,0)-(6,19) #FFFF00",
                   "memory.FrameRect (0,0)-(6,19) #000000", "memory.DrawText (3,3) '' #000000 on #FFFF00"}},
        LabelCase{"PartlyOffTheSurface", "Go", 95, -2, 16,
                  {kSixteen, "memory.MeasureText 'Go' -> 14x13", "memory.FillRect (95,-2)-(115,17) #FFFF00",
                   "memory.FrameRect (95,-2)-(115,17) #000000", "memory.DrawText (98,1) 'Go' #000000 on #FFFF00"}},
        // Far out positions stay in range rather than wrap.
        LabelCase{"AtTheEndOfTheRange", "Go", INT_MAX - 2, INT_MAX, 32,
                  {kThirtyTwo, "memory.MeasureText 'Go' -> 14x13",
                   "memory.FillRect (2147483645,2147483647)-(2147483647,2147483647) #FFFF00",
                   "memory.FrameRect (2147483645,2147483647)-(2147483647,2147483647) #000000",
                   "memory.DrawText (2147483647,2147483647) 'Go' #000000 on #FFFF00"}}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

TEST(DibSurface, LabelPixelsAreAYellowBoxWithABlackFrame) {
    for (const int depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        CDibSurface surface;
        ASSERT_EQ(surface.Create(nullptr, 60, 40, depth, 0), 1);
        surface.Fill(0x42);  // a background neither black nor yellow
        const platform::PixelBlock block = surface.Block();
        // Read back rather than written as a constant, because the byte 0x42 means a different
        // colour at each depth: grey at 24 bits, but red 16, green 18 and blue 2 of 31 at 16 bits.
        const Colour background = test::GetPixel(block, 0, 0);
        RecordingDeviceContext dc;
        surface.DrawLabel(dc, 10, 15, "Hi");  // box (10,15)-(30,34)
        auto at = [&](int x, int y) { return test::GetPixel(block, x, y); };
        // Frame: corners and edges.
        for (const auto& [x, y] : {std::pair{10, 15}, {29, 15}, {10, 33}, {29, 33}, {20, 15}, {20, 33}, {10, 24}, {29, 24}}) {
            // Right and bottom are exclusive: a box to (30,34) has its last column at 29 and its
            // last row at 33, so those carry the frame.
            EXPECT_EQ(at(x, y), kBlack) << x << "," << y;
        }
        // Inside, including the text cell's opaque background.
        for (const auto& [x, y] : {std::pair{11, 16}, {28, 32}, {13, 18}, {26, 30}}) {
            // The text covers (13,18) to (26,30). Its first and last pixel are yellow too, so the
            // text's background doesn't leave a patch of another colour.
            EXPECT_EQ(at(x, y), kYellow) << x << "," << y;
        }
        // Just outside.
        for (const auto& [x, y] : {std::pair{9, 15}, {30, 20}, {20, 34}, {20, 14}}) {
            // The points (30,20) and (20,34) lie exactly on the exclusive edges, where a box one
            // pixel too large would show.
            EXPECT_EQ(at(x, y), background) << x << "," << y;
        }
        if (depth == 16) {
            // Row 16 and column 11 are the first pixel inside the frame: 16 rows of 120 bytes and
            // 11 pixels of 2 bytes make offset 1942.
            const uint8_t* yellow = surface.Pixels() + 16 * surface.Stride() + 11 * 2;
            EXPECT_EQ(yellow[0] | (yellow[1] << 8), 0x7FE0);  // red and green full, blue 0
        }
    }
}

TEST(DibSurface, LabelOnABottomUpSurfaceLandsAtTheSamePlace) {
    CDibSurface surface;
    ASSERT_EQ(surface.Create(nullptr, 60, 40, 24, 1), 1);
    surface.Fill(0x42);
    RecordingDeviceContext dc;
    surface.DrawLabel(dc, 10, 15, "Hi");
    // Picture row 15 is memory row 40 - 1 - 15 of a bottom-up surface.
    const uint8_t* corner = surface.Pixels() + (40 - 1 - 15) * surface.Stride() + 9 * 3;
    // The six bytes are columns 9 and 10: the last background pixel and the first one of the
    // frame.
    EXPECT_THAT(std::vector<uint8_t>(corner, corner + 6), ElementsAre(0x42, 0x42, 0x42, 0, 0, 0));
    const uint8_t* inside = surface.Pixels() + (40 - 1 - 16) * surface.Stride() + 11 * 3;
    // Yellow in memory order blue, green, red.
    EXPECT_THAT(std::vector<uint8_t>(inside, inside + 3), ElementsAre(0, 255, 255));
    // A label drawn as if the rows were top-down would cover memory rows 15 to 33, which are
    // picture rows 24 up to 6. Row 14 would then be yellow here, so this check catches a flipped
    // label.
    const uint8_t* above = surface.Pixels() + (40 - 1 - 14) * surface.Stride() + 11 * 3;
    EXPECT_THAT(std::vector<uint8_t>(above, above + 3), ElementsAre(0x42, 0x42, 0x42));
}

TEST(DibSurface, LabelIsSkippedWithoutAMemoryContext) {
    CDibSurface surface;
    ASSERT_EQ(surface.Create(nullptr, 20, 20, 16, 0), 1);
    RecordingDeviceContext dc;
    dc.refuseMemoryContexts = true;
    surface.DrawLabel(dc, 1, 1, "x");
    // The request itself is logged, but nothing after it: without a memory context the text isn't
    // even measured.
    EXPECT_THAT(dc.Log(), ElementsAre("CreateMemoryContext 20x20 depth 16 stride 40 top-down"));
}

// ----------------------------------------------------------------------- blit

// A small picture with a different colour in every pixel.
void Paint(CDibSurface& surface) {
    // Writes through Block, so the picture is the same for both row orders. The factors keep the
    // values in a byte up to column 6 and row 4; a larger surface would wrap and repeat colours.
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            test::PutPixel(surface.Block(), x, y,
                           Colour{static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), static_cast<uint8_t>(200)});
        }
    }
}

TEST(DibSurface, BlitCopiesTheWholeSurfaceToTheOrigin) {
    for (const int bottomUp : {0, 1}) {
        SCOPED_TRACE(bottomUp);
        CDibSurface surface;
        ASSERT_EQ(surface.Create(nullptr, 5, 3, 32, bottomUp), 1);
        Paint(surface);
        // Larger than the surface, so that pixels copied too far would be seen.
        RecordingDeviceContext dc(8, 8);
        EXPECT_EQ(surface.Blit(dc), 1);
        EXPECT_THAT(dc.Log(), ElementsAre("CopyPixels (0,0) 5x3 depth 32"));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(dc.ScreenAt(x, y), test::GetPixel(surface.Block(), x, y)) << x << "," << y;
            }
        }
        // A fixed value, 40 * 4 and 60 * 2, guards against a mistake that PutPixel and GetPixel
        // share and that the loop above would miss. Every painted pixel has blue 200, so the black
        // below can't come from the surface.
        EXPECT_EQ(dc.ScreenAt(4, 2), (Colour{160, 120, 200}));
        EXPECT_EQ(dc.ScreenAt(5, 0), kBlack);  // nothing beyond the surface
        EXPECT_EQ(dc.ScreenAt(0, 3), kBlack);
    }
}

TEST(DibSurface, FailedBlitShowsTheMessageAndStillAnswersOne) {
    CDibSurface surface;
    ASSERT_EQ(surface.Create(nullptr, 5, 3, 16, 0), 1);
    RecordingDeviceContext dc;
    dc.failCopies = true;
    // The result is 1 even when the copy fails, so a caller can't learn of the failure from it;
    // the message box is the only sign.
    EXPECT_EQ(surface.Blit(dc), 1);
    EXPECT_THAT(dc.Log(),
                ElementsAre("CopyPixels (0,0) 5x3 depth 16", "MessageBox 'GDI error in Blitting' 'VorView Error'"));
}

} // namespace
} // namespace vorlinde
