#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace vorlinde::platform {

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kYellow{255, 255, 0};

// Right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct TextExtent {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

// The pixel memory of an off-screen surface: rows of `stride` bytes, pixels
// of `depth` bits (16: 5-5-5 blue low; 24: B,G,R; 32: B,G,R,x), the first row
// in memory the top one unless `bottomUp`.
struct PixelBlock {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int depth = 0;
    bool bottomUp = false;
};

// A drawing target of the windowing system: a window, a printer page, or an
// off-screen surface reached through a memory context. Text is measured and
// drawn in the system's default GUI font.
class IDeviceContext {
public:
    virtual ~IDeviceContext() = default;

    // A context compatible with this one that draws into `target` (which it
    // does not own and which must outlive it); null when none can be made.
    virtual std::unique_ptr<IDeviceContext> CreateMemoryContext(const PixelBlock& target) = 0;

    virtual TextExtent MeasureText(std::string_view text) = 0;
    // Solid fill of the rectangle.
    virtual void FillRect(const Rect& rect, Colour colour) = 0;
    // One-pixel border just inside the rectangle.
    virtual void FrameRect(const Rect& rect, Colour colour) = 0;
    // Text with its top-left corner at (x, y) on an opaque background.
    virtual void DrawText(int x, int y, std::string_view text, Colour textColour, Colour background) = 0;
    // Plain source copy of the whole block with its top-left corner at (x, y); false when it failed.
    virtual bool CopyPixels(int x, int y, const PixelBlock& source) = 0;

    // Ownerless message box with an OK button, from the windowing system this context belongs to.
    virtual void ShowMessageBox(std::string_view text, std::string_view caption) = 0;
};

} // namespace vorlinde::platform
