#pragma once

#include <cstdint>
#include <memory>

#include "render/ViewRenderer.h"

namespace vorlinde {

// Perspective view of a cylindrical panorama held column-major (one source row
// per panorama column, position 0 at the bottom). Each frame computes where the
// top and bottom of every screen column meet the cylinder (two edge tables, 16.16)
// and walks each column in a straight line between them.
class CCylinderRenderer : public CViewRenderer {
public:
    // Parameter ids.
    static constexpr int kParamBilinear = kRendererParamSmoothing;
    static constexpr int kParam2100 = kRendererParam2100;
    static constexpr int kParamForcePlain = kRendererParamForcePlain;
    static constexpr int kParamLimitedPan = kRendererParamLimitedPan;
    static constexpr int kParamMethod = kRendererParamMethod;
    static constexpr int kParamRowOrder = kRendererParamRowOrder;
    static constexpr int kParam2700 = kRendererParam2700;
    // Our own: worker threads for Draw. 0 = one per core (default), 1 = off, N = at most N.
    static constexpr int kParamThreads = kRendererParamThreads;

    static constexpr int kMethodDirect = 100;
    static constexpr int kMethodTiled = 101;

    // One edge-table entry: 16.16 offset from the pan position along the
    // panorama (x) and height above the bottom of the column (y). 64 bits wide
    // so that panoramas beyond 32768 columns do not overflow.
    struct EdgeEntry {
        int64_t x;
        int64_t y;
    };

    CCylinderRenderer();
    ~CCylinderRenderer() override;

    int Attach(const uint8_t* pixels, int pixelsPerColumn, int columns, int stride, int outWidth,
               int outHeight, int depth, double panRangeDegrees);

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
    // Only the cylinder maps a source pixel back onto the screen; the
    // interface leaves it out.
    int SourceToScreen(int* column, int* row, int x, int y);
    int SourceToAngles(double* pan, double* tilt, int x, int y) override;
    int AnglesToSource(int* x, int* y, double* pan, double* tilt) override;

    // Read-only views of the state, for the scene, the controller and tests.
    double Radius() const { return radius; }
    double Fov() const { return fov; }
    double Pan() const { return pan; }
    double Tilt() const { return tilt; }
    int LimitedPan() const { return limitedPan; }
    const EdgeEntry* StartTable() const { return startTable.get(); }
    const EdgeEntry* EndTable() const { return endTable.get(); }
    int64_t PanOffset() const { return panOffset; }

private:
    // Fields in the order the renderer's data model gives them.
    double fov = 0;
    double pan = 0;
    double tilt = 0;
    int halfWidth = 0;
    int outWidth = 0;
    int outHeight = 0;
    int lastColumn = 0;  // N1
    int lastRow = 0;     // M1
    int sourceStride = 0;
    int bytesPerPixel = 0;
    int bilinear = 0;
    int param2200 = 0;
    int limitedPan = 0;
    int param2700 = 1;
    int param2100 = 1000;
    int hasMmx = 0;
    double panRange = 0;  // radians
    double verticalFov = 0;
    double maxVerticalFov = 0;
    double tiltLimit = -1;
    double radius = 0;
    double maxFov = 179;
    int method = kMethodTiled;
    int rowOrder = 0;
    const uint8_t* source = nullptr;
    uint8_t* buffer = nullptr;
    std::unique_ptr<EdgeEntry[]> endTable;
    std::unique_ptr<EdgeEntry[]> startTable;
    int64_t panOffset = 0;
    int threads = 0;

    // Largest accepted image or output dimension.
    static constexpr int kMaxDimension = 1000000;

    bool HasOutput() const { return outWidth > 0 && outHeight > 0 && startTable && endTable && edgeOffsets; }
    bool HasGeometry() const { return radius != 0 && lastColumn != 0; }
    void RecomputeVerticalField();
    int ApplyOutputSize(int width, int height);
    // Edge tables for the vertical angles of the first and the last buffer row.
    void BuildEdgeTables(double startDegrees, double endDegrees);
    // Threads a frame of the current size is drawn with; 1 is the caller alone.
    int DrawThreads() const;

    // Distances along the view plane of the right-half columns (scratch of the
    // edge tables, sized with them).
    std::unique_ptr<double[]> edgeOffsets;

    // What the edge tables were last built from. The tables do not depend on
    // the pan, so a frame that only pans reuses them.
    struct EdgeTableKey {
        double startDegrees, endDegrees, fov, verticalFov, radius;
        int outWidth, lastRow, lastColumn;
        bool operator==(const EdgeTableKey&) const = default;
    };
    EdgeTableKey edgeKey{};
    bool edgeKeyValid = false;
};

} // namespace vorlinde
