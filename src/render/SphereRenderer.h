#pragma once

#include <cstdint>
#include <memory>

#include "render/SphereAngles.h"
#include "render/SphereCoverage.h"
#include "render/ViewRenderer.h"

namespace vorlinde {

class CMemoryImage;

// Perspective view of a full spherical panorama stored as an equirectangular
// image (360 degrees across, 180 top to bottom, row-major, first row = top).
// It does integer work only: the longitude and latitude of each ray come from
// table arc tangents, and the left half of each row is the mirror image of
// the right. Pictures wider than 1024 columns take their angles with 2^-30
// radian steps at knots along each row and walk between them. A picture that
// covers only part of the sphere (SetCoverage) is drawn as its window into
// the whole sphere, black beyond it.
class CSphereRenderer : public CViewRenderer {
public:
    // Our own: worker threads for Draw. 0 = one per core (default), 1 = off, N = at most N.
    static constexpr int kParamThreads = kRendererParamThreads;
    // Our own: 1 (default) lets wide kernels draw where the processor has
    // them; 0 draws every pixel with the plain loop. Both draw the same.
    static constexpr int kParamWide = kRendererParamWide;
    // Blends the four source pixels around each sample (pictures wider than
    // 1024 columns); the navigation controller sets it while the view rests.
    // Write-only, as every parameter but ours.
    static constexpr int kParamBilinear = kRendererParamSmoothing;

    // Fixed-point angle units: 1/1048576 radian.
    static constexpr int32_t kFixPi = sphere::kFixPi;
    static constexpr int32_t kFixHalfPi = sphere::kFixHalfPi;
    static constexpr int kAtanEntries = sphere::kAtanEntries;
    static constexpr int kSqrtEntries = sphere::kSqrtEntries;

    CSphereRenderer();
    ~CSphereRenderer() override;

    // Remembers the picture (not owned), the pan range and the depth in bits
    // per pixel. The picture is read at every Draw, so a picture that has been
    // freed since simply draws nothing.
    int Attach(const CMemoryImage* image, double panRangeDegrees, int depth);

    // Our own: the picture is a crop of the sphere. Its columns cover the pan
    // range from pan 0 and its rows the latitudes from topTilt down to
    // bottomTilt; the view draws black beyond them, the tilt range, pan margin
    // and largest field keep the view on the picture. Until this is called
    // (and for a picture of the whole sphere) the pan range plays no part in
    // drawing and the limits are the whole sphere's. Kept across Attach.
    int SetCoverage(double topTilt, double bottomTilt);
    // Our own: the tilts the view's centre may take at fov (-90 and 90 but for
    // a crop). Also makes fov the one GetPanMargin answers for.
    int TiltRangeForFov(double fov, double* low, double* high);
    // The coverage of the attached picture as the next Draw takes it.
    sphere::Coverage CurrentCoverage() const;

    // atan2(a, b) in 1/1048576 radian from the shared table; integer divisions
    // truncate toward zero. Exact for every 32-bit a and b (the quotients are
    // formed in 64 bits).
    static int32_t FixAtan2(int32_t a, int32_t b);
    // The shared tables (arc tangent: kAtanEntries, square root: kSqrtEntries).
    static const int32_t* AtanTable();
    static const int32_t* SqrtTable();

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
    double Pan() const { return pan; }
    double Tilt() const { return tilt; }
    double Fov() const { return fov; }
    // Vertical field of the last Draw (GetVerticalFov answers the sphere's 180).
    double DrawnVerticalFov() const { return verticalFov; }
    int OutputWidth() const { return outWidth; }
    int OutputHeight() const { return outHeight; }

private:
    bool EnsureRowRays();
    // The view's half extents on its plane at fov, as Draw lays them out.
    void ViewExtents(double fov, double* halfX, double* halfY) const;

    const CMemoryImage* image = nullptr;
    int depth = 0;
    double panRange = 360;
    int outWidth = 0;
    int outHeight = 0;
    int halfWidth = 0;
    double pan = 0;
    double tilt = 0;
    double fov = 0;
    double verticalFov = 0;
    int threads = 0;
    bool wide = true;
    bool bilinear = false;
    bool covered = false;
    double coverTop = 90;
    double coverBottom = -90;
    double limitFov = 0;  // the fov of the last tilt limit query
    // GetMaxFov runs every step: the crop's answer is kept for its inputs.
    struct MaxFovMemo {
        sphere::Coverage coverage;
        double aspect = -1;
        double value = 100;
    } maxFovMemo;
    // Per output row, the ray after the tilt in 16.16: outHeight vertical
    // components, then outHeight forward components; then the first rows of
    // the pieces the threads draw (at most outHeight + 1 of them).
    std::unique_ptr<int32_t[]> rowRays;
    int rowRayCount = 0;
};

} // namespace vorlinde
