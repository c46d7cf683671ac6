/*
 * Stands in for a real drawing surface: calls append a line to a log, and their effect lands in
 * plain memory that a test can read back. A window context owns a screen array that only
 * CopyPixels fills; its fills, frames and text are logged and nothing more. A memory context from
 * CreateMemoryContext paints into the caller's pixel block and shares the log with its parent, so
 * one list keeps the order of calls across both. The usual path is to create a memory context,
 * draw into it, then copy its block to the window.
 */
#include "imaging/RecordingDeviceContext.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace vorlinde::test {

using platform::Colour;
using platform::PixelBlock;
using platform::Rect;

namespace {

// Checks nothing itself, so callers must have passed Inside first. In a bottom-up block of height
// 60, y = 0 is memory row 59. The factors are widened to size_t before multiplying so that a large
// block does not overflow int.
uint8_t* PixelAddress(const PixelBlock& block, int x, int y) {
    const int row = block.bottomUp ? block.height - 1 - y : y;
    return block.pixels + static_cast<size_t>(row) * static_cast<size_t>(block.stride) +
           static_cast<size_t>(x) * static_cast<size_t>(block.depth / 8);
}

// Depths other than 16, 24 and 32 count as outside, so PutPixel ignores such a block and GetPixel
// answers a default Colour.
bool Inside(const PixelBlock& block, int x, int y) {
    return block.pixels != nullptr && x >= 0 && y >= 0 && x < block.width && y < block.height &&
           (block.depth == 16 || block.depth == 24 || block.depth == 32);
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

} // namespace

void PutPixel(const PixelBlock& block, int x, int y, Colour colour) {
    if (!Inside(block, x, y)) {
        return;
    }
    uint8_t* p = PixelAddress(block, x, y);
    if (block.depth == 16) {
        // Five bits per channel, red on top, low byte stored first: pure red 255 becomes 31 << 10
        // = 0x7C00, stored as 00 7C.
        const unsigned value = (static_cast<unsigned>(colour.red >> 3) << 10) |
                               (static_cast<unsigned>(colour.green >> 3) << 5) | (colour.blue >> 3);
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
    } else {
        p[0] = colour.blue;
        p[1] = colour.green;
        p[2] = colour.red;
        if (block.depth == 32) {
            p[3] = 255;
        }
    }
}

Colour GetPixel(const PixelBlock& block, int x, int y) {
    if (!Inside(block, x, y)) {
        return {};
    }
    const uint8_t* p = PixelAddress(block, x, y);
    if (block.depth == 16) {
        const unsigned value = p[0] | (static_cast<unsigned>(p[1]) << 8);
        // Repeating the top bits at the bottom makes 31 come back as 255 rather than 248. The
        // three bits dropped by PutPixel stay lost: 200 is stored as 25 and read back as 206.
        auto widen = [](unsigned five) { return static_cast<uint8_t>((five << 3) | (five >> 2)); };
        return {widen((value >> 10) & 31), widen((value >> 5) & 31), widen(value & 31)};
    }
    return {p[2], p[1], p[0]};
}

std::string Describe(const Rect& rect) {
    return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom) + ")";
}

std::string Describe(Colour colour) {
    // Exactly the hash, six hex digits and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

platform::TextExtent RecordingDeviceContext::ExtentOf(std::string_view text) {
    return {kCharWidth * static_cast<int>(text.size()), kLineHeight};
}

RecordingDeviceContext::RecordingDeviceContext(int width, int height)
    : log_(std::make_shared<std::vector<std::string>>()),
      lastTarget_(std::make_shared<PixelBlock>()),
      screenWidth_(width),
      screenHeight_(height),
      screen_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

// Builds a memory context, whose own screen stays 0 x 0. The block is copied, but its pixels
// pointer still leads to the caller's buffer, which must outlive this context.
RecordingDeviceContext::RecordingDeviceContext(std::shared_ptr<std::vector<std::string>> log,
                                               std::shared_ptr<PixelBlock> lastTarget, const PixelBlock& target)
    : log_(std::move(log)), lastTarget_(std::move(lastTarget)), memory_(true), target_(target) {}

void RecordingDeviceContext::Record(const std::string& line) { log_->push_back((memory_ ? "memory." : "") + line); }

Colour RecordingDeviceContext::ScreenAt(int x, int y) const {
    return screen_.at(static_cast<size_t>(y) * static_cast<size_t>(screenWidth_) + static_cast<size_t>(x));
}

std::unique_ptr<platform::IDeviceContext> RecordingDeviceContext::CreateMemoryContext(const PixelBlock& target) {
    // Logged before the refusal check, so a refused request still shows up while the last target
    // keeps its earlier value.
    Record("CreateMemoryContext " + std::to_string(target.width) + "x" + std::to_string(target.height) + " depth " +
           std::to_string(target.depth) + " stride " + std::to_string(target.stride) +
           (target.bottomUp ? " bottom-up" : " top-down"));
    if (refuseMemoryContexts) {
        return nullptr;
    }
    *lastTarget_ = target;
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<platform::IDeviceContext>(new RecordingDeviceContext(log_, lastTarget_, target));
}

platform::TextExtent RecordingDeviceContext::MeasureText(std::string_view text) {
    const platform::TextExtent extent = ExtentOf(text);
    Record("MeasureText " + Quoted(text) + " -> " + std::to_string(extent.cx) + "x" + std::to_string(extent.cy));
    return extent;
}

void RecordingDeviceContext::Paint(const Rect& rect, Colour colour) {
    if (!memory_) {
        return;
    }
    // Clipping up front keeps the loops within the block: with left = -5 and right = 3 only
    // columns 0 to 2 are painted. An inverted rectangle, or one wholly outside, paints nothing.
    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = std::min(rect.right, target_.width);
    const int bottom = std::min(rect.bottom, target_.height);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            PutPixel(target_, x, y, colour);
        }
    }
}

void RecordingDeviceContext::FillRect(const Rect& rect, Colour colour) {
    Record("FillRect " + Describe(rect) + " " + Describe(colour));
    Paint(rect, colour);
}

void RecordingDeviceContext::FrameRect(const Rect& rect, Colour colour) {
    Record("FrameRect " + Describe(rect) + " " + Describe(colour));
    // Without this an empty rectangle would still leave marks: with left = right = 5 the left
    // strip would paint column 5.
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    Paint({rect.left, rect.top, rect.right, rect.top + 1}, colour);
    Paint({rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
    Paint({rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
    Paint({rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void RecordingDeviceContext::DrawText(int x, int y, std::string_view text, Colour textColour, Colour background) {
    Record("DrawText (" + std::to_string(x) + "," + std::to_string(y) + ") " + Quoted(text) + " " +
           Describe(textColour) + " on " + Describe(background));
    // No glyphs: only the opaque background the text cell covers.
    const platform::TextExtent extent = ExtentOf(text);
    // Adds in 64 bits and caps at INT_MAX, since text placed near the end of the int range would
    // otherwise overflow before Paint can clip it.
    auto end = [](int from, int by) {
        return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(from) + by, INT_MAX));
    };
    Paint({x, y, end(x, extent.cx), end(y, extent.cy)}, background);
}

bool RecordingDeviceContext::CopyPixels(int x, int y, const PixelBlock& source) {
    Record("CopyPixels (" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(source.width) + "x" +
           std::to_string(source.height) + " depth " + std::to_string(source.depth));
    // A memory context has no screen to receive the copy, so it fails just as failCopies does,
    // after the call is logged.
    if (failCopies || memory_) {
        return false;
    }
    for (int sy = 0; sy < source.height; ++sy) {
        for (int sx = 0; sx < source.width; ++sx) {
            const int tx = x + sx;
            const int ty = y + sy;
            // Clips pixel by pixel: a block 4 wide at x = 14 on a 16-wide screen delivers only its
            // first two columns. The call still succeeds when nothing is visible.
            if (tx >= 0 && ty >= 0 && tx < screenWidth_ && ty < screenHeight_) {
                screen_[static_cast<size_t>(ty) * static_cast<size_t>(screenWidth_) + static_cast<size_t>(tx)] =
                    GetPixel(source, sx, sy);
            }
        }
    }
    return true;
}

void RecordingDeviceContext::ShowMessageBox(std::string_view text, std::string_view caption) {
    Record("MessageBox " + Quoted(text) + " " + Quoted(caption));
}

} // namespace vorlinde::test
