#pragma once

#include <QFont>
#include <QImage>

#include <memory>

#include "platform/DeviceContext.h"

class QPainter;
class QPaintDevice;

namespace vorlinde {
class CDibSurface;
}

namespace vorlinde::shell {

// A device context drawing with QPainter: on a widget during its paint event,
// on a QImage, or (as a memory context) straight into a surface's pixels.
class CQtDeviceContext final : public platform::IDeviceContext {
public:
    // Draws with a painter that is active and outlives this context (a
    // widget's paint event). The painter's state is left as it was found.
    explicit CQtDeviceContext(QPainter& painter);
    // Draws on `device` (a QImage, a widget while painting) with a painter of
    // its own, ended when the context goes. Inactive when the device cannot
    // be painted on; every drawing call then does nothing.
    explicit CQtDeviceContext(QPaintDevice* device);
    ~CQtDeviceContext() override;
    CQtDeviceContext(const CQtDeviceContext&) = delete;
    CQtDeviceContext& operator=(const CQtDeviceContext&) = delete;

    bool IsActive() const;
    // Device pixels per logical pixel of what is drawn on: text is measured
    // and drawn that much larger, so that it reads the same on a scaled display.
    void SetPixelRatio(double ratio) { pixelRatio_ = ratio > 0 ? ratio : 1.0; }

    // Draws into target's pixels through WrapPixels; null for a block whose
    // depth Qt has no format for (only 16, 24 and 32 bits are).
    std::unique_ptr<IDeviceContext> CreateMemoryContext(const platform::PixelBlock& target) override;

    platform::TextExtent MeasureText(std::string_view text) override;
    void FillRect(const platform::Rect& rect, platform::Colour colour) override;
    void FrameRect(const platform::Rect& rect, platform::Colour colour) override;
    void DrawText(int x, int y, std::string_view text, platform::Colour textColour,
                  platform::Colour background) override;
    // The block is drawn where it lives, without copying or converting it
    // first: a bottom-up block is drawn through a flipping transform.
    bool CopyPixels(int x, int y, const platform::PixelBlock& source) override;
    // Through the installed message-box provider, OK only.
    void ShowMessageBox(std::string_view text, std::string_view caption) override;

    // The font text is measured and drawn in: the application's default GUI font.
    static QFont GuiFont();

    // A QImage over the block's own memory (no copy, no conversion): 16 bits
    // as Format_RGB555, 24 as Format_BGR888, 32 as Format_RGB32, with the
    // block's stride. Top row first in memory, so for a bottom-up block the
    // image is upside down. Null for other depths, no pixels, or a stride too
    // small for the width.
    static QImage WrapPixels(const platform::PixelBlock& block);
    static QImage WrapSurface(const CDibSurface& surface);

private:
    std::unique_ptr<QPainter> ownPainter_;
    QPainter* painter_ = nullptr;
    QImage target_; // memory contexts: the wrapped block being drawn into
    double pixelRatio_ = 1.0;

    // GuiFont at the context's pixel ratio.
    QFont TextFont() const;
};

} // namespace vorlinde::shell
