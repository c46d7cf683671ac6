#pragma once

// An independent floating-point model of the sphere renderer's mapping.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render/RowMajorFixtures.h"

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

// Every output pixel with a ray of its own (columns 1 .. 2 x halfWidth - 1)
// against the reference: the row within one, the column within one where the
// ray's horizontal part is at least poleLimit (nearer a pole every column is
// the same point of the sphere). Counts the columns compared and skipped.
inline ::testing::AssertionResult WithinOnePixel(const Raster& out, uint32_t width, uint32_t height, double pan,
                                                 double tilt, double fov, double poleLimit, int& compared,
                                                 int& nearPole)
{
    const int lastRayColumn = 2 * (out.width / 2) - 1;
    for (int k = 0; k < out.height; ++k) {
        for (int i = 1; i <= lastRayColumn; ++i) {
            const ReferenceSample ref = Reference(width, height, out.width, out.height, pan, tilt, fov, i, k);
            const Coordinate got = out.CoordinateAt(i, k);
            const int64_t rowError = std::llabs(static_cast<int64_t>(got.row) - ref.memoryRow);
            int64_t columnError = std::llabs(static_cast<int64_t>(got.column) - ref.column);
            columnError = std::min<int64_t>(columnError, width - columnError);
            if (rowError > 1) {
                return ::testing::AssertionFailure() << "row off by " << rowError << " at pixel " << i << "," << k;
            }
            if (ref.horizontal < poleLimit) {
                ++nearPole;
                continue;
            }
            if (columnError > 1) {
                return ::testing::AssertionFailure() << "column off by " << columnError << " at pixel " << i << ","
                                                     << k;
            }
            ++compared;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace vorlinde::test
