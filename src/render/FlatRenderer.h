#pragma once

#include <cstdint>

#include "render/ViewRenderer.h"

namespace vorlinde {

class CMemoryImage;

// A wide row-major picture shown without warping: the view is a window of
// output-sized pixels that the pan moves across the picture (wrapping at its
// ends) and the tilt moves up and down. Its field of view follows from the
// output width, so zooming is not possible.
class CFlatRenderer : public CViewRenderer {
public:
    CFlatRenderer();
    ~CFlatRenderer() override;

    // Remembers the picture (not owned), the pan range and the depth in bits
    // per pixel; sets fov 60 and a tilt limit of 2 degrees per 240 picture rows.
    int Attach(const CMemoryImage* image, double panRangeDegrees, int depth);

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

    // Read-only state for the scene and tests.
    double Fov() const { return fov; }
    double TiltLimit() const { return tiltLimit; }
    double Pan() const { return pan; }
    double Tilt() const { return tilt; }

private:
    const CMemoryImage* image = nullptr;
    int depth = 0;
    double panRange = 360;
    int outWidth = 0;
    int outHeight = 0;
    double pan = 0;
    double tilt = 0;
    double fov = 0;
    double tiltLimit = 20;
    uint32_t imageWidth = 0;   // W at Attach
    uint32_t imageHeight = 0;  // H at Attach
};

} // namespace vorlinde
