#pragma once

// An independent floating-point model of the sphere renderer's mapping.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorlinde::test {

inline constexpr double kPi = 3.14159265358979323846;

// Where an ideal equirectangular camera looks for output pixel (i, k), in the
// renderer's conventions: pan in whole image columns, longitude across W - 1
// columns per turn, latitude across H - 1 rows from pole to pole counted up
// from row H / 2, the first memory row at the top.
struct ReferenceSample {
    int64_t column;
    int64_t memoryRow;
    double horizontal;  // length of the ray's horizontal part (the ray has length >= 1)
};

inline ReferenceSample Reference(uint32_t width, uint32_t height, int outWidth, int outHeight, double pan, double tilt,
                                 double fov, int i, int k)
{
    const int halfWidth = outWidth / 2;
    const int halfHeight = outHeight / 2;
    const double pitch = std::tan(fov * kPi / 360) / std::max(halfWidth, 1);
    const double x = (i - halfWidth) * pitch;
    const double y = (halfHeight - k) * pitch;
    const double t = tilt * kPi / 180;
    const double vx = x;
    const double vy = std::cos(t) * y + std::sin(t);
    const double vz = std::cos(t) - std::sin(t) * y;
    const double horizontal = std::hypot(vx, vz);
    const double longitude = std::atan2(vx, vz);
    const double latitude = std::atan2(vy, horizontal);

    const double w = width;
    const double h = height;
    const int64_t panColumn = static_cast<int64_t>(std::trunc(w * pan / 360));
    int64_t column = static_cast<int64_t>(std::floor(panColumn + longitude * (w - 1) / (2 * kPi)));
    column = ((column % width) + width) % width;
    int64_t row = static_cast<int64_t>(std::floor(latitude * (h - 1) / kPi)) + height / 2;
    row = std::clamp<int64_t>(row, 0, height - 1);
    return {column, height - 1 - row, horizontal};
}

} // namespace vorlinde::test
