#pragma once

#include <string_view>

#include "platform/DeviceContext.h"

namespace vorlinde {

// Where one of the control bar's windows paints: a button during its
// owner-draw, or the message strip.
class IControlBarCanvas {
public:
    virtual ~IControlBarCanvas() = default;
    // Copies the 20 x 20 button picture whose top is at y = 20 * row of the
    // bar's picture strip to (0, 0).
    virtual void DrawPicture(int row) = 0;
    virtual void FillRect(const platform::Rect& rect, platform::Colour colour) = 0;
    // One-pixel border just inside the rectangle.
    virtual void FrameRect(const platform::Rect& rect, platform::Colour colour) = 0;
    // Text in the default GUI font, top-left at (x, y), background left as it is.
    virtual void DrawTransparentText(int x, int y, std::string_view text) = 0;
};

// The child windows of the view that make up the control bar, as the bar
// drives them. Buttons are named by their id (0 to 6); there is one message
// strip. Positions are client pixels of the view.
class IControlBarWindows {
public:
    virtual ~IControlBarWindows() = default;

    // Loads the button pictures, bitmap `bitmapId` of the program; false when
    // it is not there. FreePictures gives them up again.
    virtual bool LoadPictures(unsigned bitmapId) = 0;
    virtual void FreePictures() = 0;

    // Creates button `id` (owner-drawn, visible) at the given place; its mouse
    // events come back to the bar. False when the window cannot be made.
    virtual bool CreateButton(int id, int x, int y, int width, int height) = 0;
    virtual void DestroyButton(int id) = 0;
    virtual void MoveButton(int id, int x, int y, int width, int height) = 0;
    virtual void ShowButton(int id, bool show) = 0;
    virtual void InvalidateButton(int id) = 0;
    // The button takes every mouse event until ReleaseMouse, wherever the pointer is.
    virtual void CaptureMouse(int id) = 0;
    virtual void ReleaseMouse() = 0;

    // The message strip (visible, empty), painted by the bar.
    virtual bool CreateStrip(int x, int y, int width, int height) = 0;
    virtual void DestroyStrip() = 0;
    virtual void MoveStrip(int x, int y, int width, int height) = 0;
    virtual void InvalidateStrip() = 0;

    // Client height of the view the windows belong to.
    virtual int ParentClientHeight() = 0;
    // Size of text in the default GUI font.
    virtual platform::TextExtent MeasureText(std::string_view text) = 0;
    // Modal message box with an OK button.
    virtual void ShowMessageBox(std::string_view text, std::string_view caption) = 0;
};

} // namespace vorlinde
