/*
 * Paints through the Qt device context into small images and surface memory, then checks the
 * resulting pixels. Surface bytes are written and read by hand-coded helpers, so a wrong stride or
 * channel order in the Qt wrapper cannot hide by appearing on both sides of a comparison. Pixels
 * travel from surface to window by copying, and from paint calls into surface memory through a
 * memory context. The last tests cover refused blocks, a missing device and message boxes, which a
 * scripted provider records.
 */
#include "shell/QtDeviceContext.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

#include "imaging/DibSurface.h"
#include "support/ScriptedMessageBox.h"

namespace vorlinde::shell {
namespace {

// ---- Pixels in the surface's own layouts, written and read without Qt ----

struct Rgb {
    int red, green, blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

// The row counts from the start of the buffer, not from the top of the picture, so callers with a
// bottom-up surface must convert first. Nothing checks the range.
uint8_t* PixelAt(CDibSurface& surface, int x, int memoryRow)
{
    return surface.Pixels() + size_t(memoryRow) * size_t(surface.Stride()) + size_t(x) * size_t(surface.Depth() / 8);
}

// At 16 bits the low three bits of each channel are lost, so Get may return another colour than
// the one put in. {248, 0, 248} packs to 0x7C1F and is stored as 1F 7C, low byte first.
void Put(CDibSurface& surface, int x, int memoryRow, Rgb c)
{
    uint8_t* p = PixelAt(surface, x, memoryRow);
    switch (surface.Depth()) {
    case 16: {
        const unsigned v = unsigned(c.red >> 3) << 10 | unsigned(c.green >> 3) << 5 | unsigned(c.blue >> 3);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        break;
    }
    case 24:
        p[0] = uint8_t(c.blue), p[1] = uint8_t(c.green), p[2] = uint8_t(c.red);
        break;
    case 32:
        p[0] = uint8_t(c.blue), p[1] = uint8_t(c.green), p[2] = uint8_t(c.red), p[3] = 255;
        break;
    }
}

// The colour a pixel stands for; five-bit channels widened as displays do.
Rgb Get(CDibSurface& surface, int x, int memoryRow)
{
    const uint8_t* p = PixelAt(surface, x, memoryRow);
    if (surface.Depth() == 16) {
        const unsigned v = unsigned(p[0]) | unsigned(p[1]) << 8;
        // Repeating the top bits at the bottom makes the range reach both ends: 31 gives 248 | 7 =
        // 255, 16 gives 128 | 4 = 132, and 0 stays 0.
        auto widen = [](unsigned five) { return int(five << 3 | five >> 2); };
        return {widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31)};
    }
    return {p[2], p[1], p[0]};
}

Rgb FromQt(QRgb c)
{
    return {qRed(c), qGreen(c), qBlue(c)};
}

// The channels use different factors, so swapped channels or shifted rows and columns show up as
// mismatches. At (3, 2) this gives 133, 237 and 278 & 255 = 22.
Rgb Pattern(int x, int y)
{
    return {(37 * x + 11 * y) & 255, (91 * y + 5 * x + 40) & 255, (13 * x * y + 200) & 255};
}

// An odd width so that 16- and 24-bit rows carry padding.
constexpr int kWidth = 7;
// Differs from the width, so exchanged dimensions are noticed.
constexpr int kHeight = 5;

// Fills by memory row whatever the direction, so a bottom-up surface shows the pattern upside
// down. A failed ASSERT leaves only this helper, and the calling test runs on.
void MakePatterned(CDibSurface& surface, int depth, bool bottomUp)
{
    ASSERT_EQ(surface.Create(nullptr, kWidth, kHeight, depth, bottomUp ? 1 : 0), 1);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            Put(surface, x, y, Pattern(x, y));
    }
}

class QtDeviceContextDepth : public ::testing::TestWithParam<int> {};

TEST_P(QtDeviceContextDepth, TheWrapperSharesTheSurfaceMemory)
{
    CDibSurface surface;
    MakePatterned(surface, GetParam(), false);
    const QImage image = CQtDeviceContext::WrapSurface(surface);
    ASSERT_FALSE(image.isNull());
    // Equal addresses prove the sharing; bits() is avoided because it may detach the image into a
    // copy of its own.
    EXPECT_EQ(image.constBits(), surface.Pixels());
    EXPECT_EQ(image.bytesPerLine(), surface.Stride());
    EXPECT_EQ(image.size(), QSize(kWidth, kHeight));
    const QImage::Format expected = GetParam() == 16   ? QImage::Format_RGB555
                                    : GetParam() == 24 ? QImage::Format_BGR888
                                                       : QImage::Format_RGB32;
    EXPECT_EQ(image.format(), expected);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(FromQt(image.pixel(x, y)), Get(surface, x, y)) << x << "," << y;
    }
    // A later write to the surface is what the image shows: nothing was copied.
    Put(surface, 3, 2, {248, 0, 248});
    EXPECT_EQ(FromQt(image.pixel(3, 2)), Get(surface, 3, 2));
}

TEST_P(QtDeviceContextDepth, CopyingPaintsTheSurfacePixelsWhereAsked)
{
    for (bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        CDibSurface surface;
        MakePatterned(surface, GetParam(), bottomUp);
        // The window is 12 by 9 and the 7 by 5 surface lands on columns 3 to 9 and rows 2 to 6,
        // which leaves a margin on all four sides to catch stray writes.
        QImage window(kWidth + 5, kHeight + 4, QImage::Format_RGB32);
        window.fill(qRgb(1, 2, 3));
        {
            CQtDeviceContext dc(&window);
            ASSERT_TRUE(dc.IsActive());
            ASSERT_TRUE(dc.CopyPixels(3, 2, surface.Block()));
        }
        for (int y = 0; y < window.height(); ++y) {
            for (int x = 0; x < window.width(); ++x) {
                const int sx = x - 3;
                const int sy = y - 2;
                if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) {
                    ASSERT_EQ(window.pixel(x, y), qRgb(1, 2, 3)) << x << "," << y;
                    continue;
                }
                // A bottom-up surface keeps its top row last in memory.
                const int memoryRow = bottomUp ? kHeight - 1 - sy : sy;
                // Compared with Get and not with Pattern, because 16-bit storage has already
                // rounded the colours.
                ASSERT_EQ(FromQt(window.pixel(x, y)), Get(surface, sx, memoryRow)) << x << "," << y;
            }
        }
    }
}

TEST_P(QtDeviceContextDepth, AMemoryContextDrawsIntoTheSurfaceItself)
{
    for (bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        CDibSurface surface;
        MakePatterned(surface, GetParam(), bottomUp);
        QImage window(4, 4, QImage::Format_RGB32);
        // Only needed to create the memory context. It is smaller than the surface, so drawing
        // clipped to the window's size would miss the frame's right edge at column 6.
        CQtDeviceContext screen(&window);
        // Turns a picture row into a memory row: with five rows, bottom-up row 0 is memory row 4.
        auto row = [&](int y) { return bottomUp ? kHeight - 1 - y : y; };
        Rgb before[kHeight][kWidth];
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                before[y][x] = Get(surface, x, row(y));
        }
        auto memory = screen.CreateMemoryContext(surface.Block());
        ASSERT_TRUE(memory);
        // Right and bottom are exclusive, so this covers just the pixels (1, 1) and (2, 1).
        memory->FillRect({1, 1, 3, 2}, {248, 0, 0});
        // A one-pixel outline over rows 2 to 4 and columns 0 to 6; columns 1 to 5 of row 3 must
        // keep their old colours.
        memory->FrameRect({0, 2, 7, 5}, {0, 248, 0});
        // Ends the painting before the surface bytes are read back.
        memory.reset();
        // Five-bit channels hold 248 as 31, which widens to 255.
        const int full = GetParam() == 16 ? 255 : 248;
        const Rgb red{full, 0, 0};
        const Rgb green{0, full, 0};
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool filled = y == 1 && (x == 1 || x == 2);
                const bool framed = y == 2 || y == 4 || (y == 3 && (x == 0 || x == 6));
                const Rgb expected = filled ? red : framed ? green : before[y][x];
                EXPECT_EQ(Get(surface, x, row(y)), expected) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, QtDeviceContextDepth, ::testing::Values(16, 24, 32));

TEST(QtDeviceContext, SurfacesPresentAndLabelThroughIt)
{
    CDibSurface surface;
    MakePatterned(surface, 32, false);
    QImage window(kWidth, kHeight, QImage::Format_RGB32);
    window.fill(Qt::black);
    CQtDeviceContext dc(&window);
    surface.Blit(dc);
    // The far corner is right only if all rows and columns arrived; at 32 bits no rounding occurs,
    // so the pattern itself can be compared.
    EXPECT_EQ(FromQt(window.pixel(6, 4)), Pattern(6, 4));

    CDibSurface big;
    ASSERT_EQ(big.Create(nullptr, 200, 60, 32, 0), 1);
    big.Fill(0x80);
    big.DrawLabel(dc, 10, 10, "Hint");
    // The label: a black frame around a yellow box 6 pixels larger than the text.
    const QImage image = CQtDeviceContext::WrapSurface(big);
    const platform::TextExtent extent = dc.MeasureText("Hint");
    const Rgb black{0, 0, 0};
    const Rgb yellow{255, 255, 0};
    const Rgb grey{128, 128, 128};
    EXPECT_EQ(FromQt(image.pixel(10, 10)), black);
    EXPECT_EQ(FromQt(image.pixel(11, 11)), yellow);
    // The box starts at 10 and is extent.cx + 6 wide, so its last column is 10 + extent.cx + 5 and
    // the next one is still background.
    EXPECT_EQ(FromQt(image.pixel(10 + extent.cx + 5, 12)), black);
    EXPECT_EQ(FromQt(image.pixel(10 + extent.cx + 6, 12)), grey);
    EXPECT_EQ(FromQt(image.pixel(12, 10 + extent.cy + 5)), black);
    EXPECT_EQ(FromQt(image.pixel(12, 10 + extent.cy + 6)), grey);
    EXPECT_EQ(FromQt(image.pixel(9, 12)), grey);
    // The text begins 3 pixels inside the box, at 13. Glyph shapes depend on the font, so a
    // handful of pixels that are not yellow is enough.
    int inked = 0;
    for (int y = 13; y < 13 + extent.cy; ++y) {
        for (int x = 13; x < 13 + extent.cx; ++x)
            inked += FromQt(image.pixel(x, y)) != yellow;
    }
    EXPECT_GT(inked, 5);
}

TEST(QtDeviceContext, TextIsMeasuredAndDrawnOnItsBackground)
{
    QImage window(120, 40, QImage::Format_RGB32);
    window.fill(Qt::white);
    CQtDeviceContext dc(&window);
    const platform::TextExtent empty = dc.MeasureText("");
    EXPECT_EQ(empty.cx, 0);
    EXPECT_GT(empty.cy, 0);
    EXPECT_GT(dc.MeasureText("WWW").cx, dc.MeasureText("i").cx);
    const platform::TextExtent extent = dc.MeasureText("Pan");
    dc.DrawText(5, 5, "Pan", {0, 0, 0}, {0, 0, 255});
    EXPECT_EQ(window.pixel(5, 5), qRgb(0, 0, 255));
    // The background fills exactly the measured extent: the last pixel inside is blue, and the
    // first one to the right stays white.
    EXPECT_EQ(window.pixel(5 + extent.cx - 1, 5 + extent.cy - 1), qRgb(0, 0, 255));
    EXPECT_EQ(window.pixel(5 + extent.cx, 5), qRgb(255, 255, 255));
    int dark = 0;
    for (int y = 5; y < 5 + extent.cy; ++y) {
        // Blue tells text from background here, since both the blue fill and the white window have
        // it at 255 and only black ink lowers it.
        for (int x = 5; x < 5 + extent.cx; ++x)
            dark += qBlue(window.pixel(x, y)) < 128;
    }
    EXPECT_GT(dark, 5);
}

TEST(QtDeviceContext, WhatQtCannotShowIsRefused)
{
    CDibSurface indexed;
    ASSERT_EQ(indexed.Create(nullptr, 8, 8, 8, 0), 1);
    EXPECT_TRUE(CQtDeviceContext::WrapSurface(indexed).isNull());
    QImage window(8, 8, QImage::Format_RGB32);
    CQtDeviceContext dc(&window);
    EXPECT_FALSE(dc.CopyPixels(0, 0, indexed.Block()));
    EXPECT_EQ(dc.CreateMemoryContext(indexed.Block()), nullptr);

    // Room for 4 rows of 16 bytes, a valid 4 by 4 block at 32 bits. Each entry below spoils one
    // property of that block, so a refusal points to a single check.
    uint8_t pixels[64] = {};
    const platform::PixelBlock bad[] = {
        {nullptr, 4, 4, 16, 32, false},  // no pixels
        {pixels, 4, 4, 12, 32, false},   // stride shorter than a row
        {pixels, 0, 4, 16, 32, false},   // no width
        {pixels, 4, -1, 16, 32, false},  // negative height
        {pixels, 4, 4, 16, 15, false},   // no such depth
    };
    for (const platform::PixelBlock& block : bad) {
        EXPECT_TRUE(CQtDeviceContext::WrapPixels(block).isNull());
        EXPECT_FALSE(dc.CopyPixels(0, 0, block));
    }

    // A failed presentation is reported the way the surface reports it.
    vorlinde::test::ScriptedMessageBox messages;
    // The recorder is created after the refused copies above, so the single call counted below
    // comes from this Blit.
    indexed.Blit(dc);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].style, unsigned(platform::kMbOk));
}

TEST(QtDeviceContext, AContextWithoutDeviceDoesNothing)
{
    CQtDeviceContext dc(static_cast<QPaintDevice*>(nullptr));
    EXPECT_FALSE(dc.IsActive());
    // These calls return nothing; the test is that they come back without a device to paint on.
    dc.FillRect({0, 0, 4, 4}, {255, 0, 0});
    dc.FrameRect({0, 0, 4, 4}, {255, 0, 0});
    dc.DrawText(0, 0, "x", {0, 0, 0}, {255, 255, 255});
    CDibSurface surface;
    // The surface is valid, so the refusal below can only come from the missing device.
    MakePatterned(surface, 32, false);
    EXPECT_FALSE(dc.CopyPixels(0, 0, surface.Block()));
    // Measuring needs no device.
    EXPECT_GT(dc.MeasureText("x").cx, 0);
}

TEST(QtDeviceContext, ItsMessageBoxGoesThroughTheInstalledProvider)
{
    vorlinde::test::ScriptedMessageBox messages;
    QImage window(4, 4, QImage::Format_RGB32);
    CQtDeviceContext dc(&window);
    // No style is passed, yet the provider must receive the plain OK style.
    dc.ShowMessageBox("text", "caption");
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, "text");
    EXPECT_EQ(messages.calls[0].caption, "caption");
    EXPECT_EQ(messages.calls[0].style, unsigned(platform::kMbOk));
}

} // namespace
} // namespace vorlinde::shell
