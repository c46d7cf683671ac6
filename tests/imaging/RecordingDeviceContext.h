#pragma once

// A device context for tests: it records every call as one readable line,
// answers text sizes from a fixed rule, paints fills and frames into the
// pixels of a memory context's target, and keeps a small screen that block
// copies land on.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DeviceContext.h"

namespace vorlinde::test {

// Pixels of a block by position from the top-left corner, in its own format.
void PutPixel(const platform::PixelBlock& block, int x, int y, platform::Colour colour);
platform::Colour GetPixel(const platform::PixelBlock& block, int x, int y);

class RecordingDeviceContext : public platform::IDeviceContext {
public:
    // The fixed text rule: 7 pixels per character, 13 pixels high.
    static constexpr int kCharWidth = 7;
    static constexpr int kLineHeight = 13;
    static platform::TextExtent ExtentOf(std::string_view text);

    // A window of width x height pixels, black at first.
    RecordingDeviceContext(int width = 16, int height = 16);

    const std::vector<std::string>& Log() const { return *log_; }
    void ClearLog() { log_->clear(); }
    platform::Colour ScreenAt(int x, int y) const;
    // Where the last memory context drew.
    const platform::PixelBlock& LastMemoryTarget() const { return *lastTarget_; }

    bool failCopies = false;
    bool refuseMemoryContexts = false;

    std::unique_ptr<platform::IDeviceContext> CreateMemoryContext(const platform::PixelBlock& target) override;
    platform::TextExtent MeasureText(std::string_view text) override;
    void FillRect(const platform::Rect& rect, platform::Colour colour) override;
    void FrameRect(const platform::Rect& rect, platform::Colour colour) override;
    void DrawText(int x, int y, std::string_view text, platform::Colour textColour, platform::Colour background) override;
    bool CopyPixels(int x, int y, const platform::PixelBlock& source) override;
    void ShowMessageBox(std::string_view text, std::string_view caption) override;

private:
    RecordingDeviceContext(std::shared_ptr<std::vector<std::string>> log,
                           std::shared_ptr<platform::PixelBlock> lastTarget, const platform::PixelBlock& target);
    void Record(const std::string& line);
    void Paint(const platform::Rect& rect, platform::Colour colour);

    std::shared_ptr<std::vector<std::string>> log_;
    std::shared_ptr<platform::PixelBlock> lastTarget_;
    bool memory_ = false;
    platform::PixelBlock target_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    std::vector<platform::Colour> screen_;
};

std::string Describe(const platform::Rect& rect);
std::string Describe(platform::Colour colour);

} // namespace vorlinde::test
