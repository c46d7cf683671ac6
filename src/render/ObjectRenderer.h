#pragma once

#include <cstdint>

#include "render/ViewRenderer.h"

namespace vorlinde {

class CMemoryImage;

// An object movie: a turntable sequence of frames stacked top to bottom in one
// tall row-major image. It shows the current frame centred in the output, or
// scaled to fit with its aspect kept; dragging steps through the frames.
class CObjectRenderer : public CViewRenderer {
public:
    static constexpr int kParamFrameCount = kRendererParamFrameCount;
    static constexpr int kParam3001 = kRendererParam3001;  // stored and readable only

    CObjectRenderer();
    ~CObjectRenderer() override;

    // Remembers the picture (not owned), the pan range and the depth in bits per pixel.
    int Attach(const CMemoryImage* image, double panRangeDegrees, int depth);

    // +1 shows the next frame, any other value the previous one. A movie that
    // covers 360 degrees wraps around and answers 0; any other stops at its
    // first or last frame and answers 1 when a step ran into that end.
    int StepFrame(int direction);

    int GetId() const override;
    int SetParameter(int id, int value) override;
    int GetParameter(int id, int* value) override;
    int SetPanRange(double degrees) override;
    int GetPanRange(double* degrees) override;
    double GetVerticalFov() override;
    int Draw(uint8_t* buffer, int stride, double pan, double tilt, double fov) override;
    int GetTiltLimit(double* degrees) override;
    int SetFov(double* tiltLimit, double fov) override;
    int GetMaxFov(double* degrees) override;
    int GetMinFov(double* degrees) override;
    int ComputeMaxFov(double* degrees, int width, int height) override;
    int GetPanMargin(double* degrees) override;
    double GetMaxVerticalFov() override;
    int SetOutputSize(int width, int height) override;
    int ScreenToSource(int* x, int* y, int column, int row) override;
    int SourceToAngles(double* pan, double* tilt, int x, int y) override;
    int AnglesToSource(int* x, int* y, double* pan, double* tilt) override;

    // Destination rectangle [x0, x1) x [y0, y1) in the output.
    struct Rect {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
    };

    // Read-only state for the scene and tests.
    int CurrentFrame() const { return currentFrame; }
    void SetCurrentFrame(int frame) { currentFrame = frame; }
    int FrameHeight() const { return frameHeight; }
    Rect Destination() const { return destination; }
    double Pan() const { return pan; }
    double Tilt() const { return tilt; }
    double Fov() const { return fov; }

private:
    bool Wraps() const;

    const CMemoryImage* image = nullptr;
    int depth = 0;
    double panRange = 360;
    int outWidth = 0;
    int outHeight = 0;
    double pan = 0;
    double tilt = 0;
    double fov = 0;
    int frameCount = 1;
    int frameHeight = 0;
    int currentFrame = 0;
    int param3001 = 0;
    Rect destination;
    // Image geometry the layout was made for.
    uint32_t layoutWidth = 0;
    uint32_t layoutHeight = 0;
};

} // namespace vorlinde
