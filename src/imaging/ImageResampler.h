#pragma once

#include <cstdint>
#include <memory>

namespace vorlinde {

// Reduces a 24-bit raster to fewer rows by area averaging, the width in
// proportion. Calling order: Attach, SetTargetHeight, Run, Detach. The
// source stays owned by the caller; the output rows are padded to 4 bytes.
class CImageResampler {
public:
    void Attach(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride);
    // False when the height cannot be reached by reduction.
    bool SetTargetHeight(double height);
    // False when not ready or when the output cannot be allocated.
    bool Run();
    // Hands over the output (null when there is none).
    void Detach(std::unique_ptr<uint8_t[]>* pixels, int32_t* width, int32_t* height, int32_t* stride);

private:
    // Averages the source over [x0, x1) x [y0, y1) into lastColor_.
    void Average(double x0, double x1, double y0, double y1);

    const uint8_t* source_ = nullptr;
    int32_t sourceWidth_ = 0;
    int32_t sourceHeight_ = 0;
    int32_t sourceStride_ = 0;
    double targetWidthReal_ = 0;
    double targetHeightReal_ = 0;
    int32_t targetWidth_ = 0;
    int32_t targetHeight_ = 0;
    int32_t targetStride_ = 0;
    std::unique_ptr<uint8_t[]> output_;
    uint8_t lastColor_[3] = {};
};

} // namespace vorlinde
