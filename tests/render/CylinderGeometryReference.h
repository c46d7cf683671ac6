#pragma once

// Independent floating-point geometry of a perspective view inside a cylindrical
// panorama, and a panorama whose pixels name their own coordinates, so that a
// nearest-sampled render can be read back as "which source pixel is shown where".

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace vorlinde::reference {

// A panorama picture at 32 bits whose pixel (column, row from the top) holds the
// column in bytes 0-1 and the row in bytes 2-3, already transposed the way the
// cylinder wants it: one source row per panorama column, position 0 at the bottom.
struct CoordinatePanorama {
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> pixels;  // columns x rows pixels of 4 bytes

    int SourceStride() const { return rows * 4; }
};

inline void StoreCoordinate(uint8_t* pixel, int column, int row) {
    pixel[0] = static_cast<uint8_t>(column & 0xFF);
    pixel[1] = static_cast<uint8_t>((column >> 8) & 0xFF);
    pixel[2] = static_cast<uint8_t>(row & 0xFF);
    pixel[3] = static_cast<uint8_t>((row >> 8) & 0xFF);
}

inline CoordinatePanorama MakeCoordinatePanorama(int columns, int rows) {
    CoordinatePanorama panorama;
    panorama.columns = columns;
    panorama.rows = rows;
    panorama.pixels.resize(static_cast<size_t>(columns) * rows * 4);
    for (int column = 0; column < columns; ++column) {
        uint8_t* sourceRow = panorama.pixels.data() + static_cast<size_t>(column) * rows * 4;
        for (int row = 0; row < rows; ++row) {
            const int position = rows - 1 - row;
            StoreCoordinate(sourceRow + position * 4, column, row);
        }
    }
    return panorama;
}

// The source pixel a rendered pixel came from: panorama column and height above
// the bottom of the column (the source position).
struct ShownPixel {
    int column = 0;
    int position = 0;
};

inline ShownPixel DecodeShownPixel(const uint8_t* pixel, int rows) {
    const int column = pixel[0] | (pixel[1] << 8);
    const int row = pixel[2] | (pixel[3] << 8);
    return {column, rows - 1 - row};
}

// A continuous point on the panorama: column along it (not wrapped: pan position
// plus offset) and height above the bottom, both in source pixels.
struct SourcePoint {
    double column = 0;
    double height = 0;
};

inline double ToRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }
inline double ToDegrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Everything one frame's geometry depends on, after the renderer's clamps.
// R is the cylinder's radius in source pixels: the panorama spans N1 pixels
// over its range, so R = N1 / range.
struct ViewGeometry {
    int lastColumn = 0;  // N1
    int lastRow = 0;     // M1
    double rangeDegrees = 360;
    int outWidth = 0;
    int outHeight = 0;
    double pan = 0;   // degrees, any value; the column is taken modulo the seam by the caller
    double tilt = 0;  // degrees, already clamped
    double fov = 0;   // degrees, already clamped

    double Radius() const { return lastColumn / ToRadians(rangeDegrees); }
    double PanColumn() const { return pan / rangeDegrees * lastColumn; }

    // The whole height of the panorama as a vertical angle, in degrees.
    double MaxVerticalFov() const { return 2 * ToDegrees(std::atan2(lastRow * 0.5 / Radius(), 1.0)); }

    // Vertical field of the output: the renderer's integer halves of the output
    // size, limited to the panorama's height.
    double VerticalFov() const {
        const double focal = (outWidth >> 1) / std::tan(ToRadians(fov) / 2);
        const double field = 2 * ToDegrees(std::atan2(outHeight >> 1, focal));
        return std::min(field, MaxVerticalFov());
    }

    double TiltLimit() const { return (MaxVerticalFov() - VerticalFov()) * 0.5; }

    // Half-width, as a pan angle, of the widest part of the view (its top or
    // bottom edge with the tilt at its limit): a partial panorama stays covered
    // for pans in [margin, range - margin].
    double PanMargin() const {
        const double radius = Radius();
        const double across = radius * std::tan(ToRadians(fov) / 2);
        const double forward = radius * std::cos(ToRadians(MaxVerticalFov()) / 2) /
                               std::cos(ToRadians(VerticalFov()) / 2);
        return ToDegrees(std::atan2(across, forward));
    }

    // Screen column c's centre relative to the middle of the output, in screen
    // pixels: with an even width the two middle columns sit half a pixel either
    // side of the axis, with an odd width the middle column is on it.
    double ColumnOffset(int column) const { return column + 0.5 - outWidth * 0.5; }
};

// The largest horizontal field that shows no more than the panorama's height.
inline double HeightBoundFov(int lastColumn, int lastRow, double rangeDegrees, int width, int height) {
    const double radius = lastColumn / ToRadians(rangeDegrees);
    const double halfVertical = std::atan2(lastRow * 0.5 / radius, 1.0);
    const double focal = (height * 0.5) / std::tan(halfVertical);
    return 2 * ToDegrees(std::atan2(width * 0.5, focal));
}

// Reference 1: a pinhole camera at the cylinder's axis. The view plane stands at
// focal distance f = (outWidth / 2) / tan(fov / 2) screen pixels along the tilted
// view direction; screen row r is sampled at its top edge, r / outHeight of the
// way from the top of the view to its bottom. The ray through that point meets
// the cylinder at azimuth atan2(across, forward) and at height R * up / horizontal.
// Exact at every tilt; the renderer's straight column walk matches it at tilt 0
// everywhere and at other tilts only on the first row.
class RayCaster {
public:
    explicit RayCaster(const ViewGeometry& view)
        : view(view),
          radius(view.Radius()),
          focal(view.outWidth * 0.5 / std::tan(ToRadians(view.fov) / 2)),
          halfHeight(focal * std::tan(ToRadians(view.VerticalFov()) / 2)),
          cosTilt(std::cos(ToRadians(view.tilt))),
          sinTilt(std::sin(ToRadians(view.tilt))) {}

    SourcePoint At(int column, int row) const {
        const double across = view.ColumnOffset(column);
        const double up = halfHeight * (1.0 - 2.0 * row / view.outHeight);
        // Camera frame: forward (cos t, 0, sin t), right (0, 1, 0), up (-sin t, 0, cos t).
        const double forward = focal * cosTilt - up * sinTilt;
        const double vertical = focal * sinTilt + up * cosTilt;
        const double horizontal = std::hypot(forward, across);
        return {view.PanColumn() + radius * std::atan2(across, forward),
                view.lastRow * 0.5 + radius * vertical / horizontal};
    }

private:
    ViewGeometry view;
    double radius;
    double focal;
    double halfHeight;
    double cosTilt;
    double sinTilt;
};

// Reference 2: where the top and bottom edges of every screen column meet the
// cylinder (the view plane put at distance R, one screen column d = 2 R tan(fov/2)
// / outWidth wide on it), then the straight line between them, row r at r /
// outHeight of the way from top to bottom.
class EdgeWalkReference {
public:
    explicit EdgeWalkReference(const ViewGeometry& view) : view(view) {
        const double halfVertical = view.VerticalFov() / 2;
        top.resize(view.outWidth);
        bottom.resize(view.outWidth);
        for (int column = 0; column < view.outWidth; ++column) {
            top[column] = EdgePoint(column, view.tilt + halfVertical);
            bottom[column] = EdgePoint(column, view.tilt - halfVertical);
        }
    }

    SourcePoint At(int column, int row) const {
        const double t = static_cast<double>(row) / view.outHeight;
        const SourcePoint& a = top[column];
        const SourcePoint& b = bottom[column];
        return {a.column + (b.column - a.column) * t, a.height + (b.height - a.height) * t};
    }

private:
    SourcePoint EdgePoint(int column, double angleDegrees) const {
        const double radius = view.Radius();
        const double phi = ToRadians(angleDegrees);
        const double forward = radius / std::cos(ToRadians(view.VerticalFov()) / 2) * std::cos(phi);
        const double step = 2 * radius * std::tan(ToRadians(view.fov) / 2) / view.outWidth;
        const double alpha = std::atan2(view.ColumnOffset(column) * step, forward);
        return {view.PanColumn() + radius * alpha,
                view.lastRow * 0.5 + radius * std::cos(alpha) * std::tan(phi)};
    }

    ViewGeometry view;
    std::vector<SourcePoint> top;
    std::vector<SourcePoint> bottom;
};

} // namespace vorlinde::reference
