#pragma once

// Where the sphere renderer draws things (private to it): the picture cell
// a view pixel shows, and the cell of a pan and tilt. For pictures the
// classic loops draw, a view pixel's cell comes from their own integer steps
// and is the cell drawn; for wider ones from the exact angles, within a cell
// of the knots' straight walk.
//
// Cells are (x, y): x is the picture column (along pan), y the picture row
// (first row = top). For a crop they are the crop's own cells.

#include <cmath>
#include <cstdint>

#include "render/SaturatingCast.h"
#include "render/SphereCoverage.h"
#include "render/ViewRenderer.h"

namespace vorlinde::sphere {

// The frame scales Draw sets up and the mappings below repeat, so both agree.
// Columns per radian of longitude and rows per radian of latitude, times scale.
inline int64_t ColumnsPerRadian(int64_t sphereWidth, double scale)
{
    return static_cast<int64_t>((sphereWidth - 1) * 0.15915494309188485 * scale + 0.5);
}
inline int64_t RowsPerRadian(int64_t sphereHeight, double scale)
{
    return static_cast<int64_t>((sphereHeight - 1) * 0.318309886183769708 * scale + 0.5);
}
// The pan as whole picture columns; a pan far outside a turn lands on the
// clamped columns of the wrap rule instead of overflowing.
inline int64_t PanColumn(int64_t sphereWidth, double panDegrees)
{
    return TruncClamped(static_cast<double>(sphereWidth) * panDegrees * 0.002777777777777778, -(int64_t{1} << 40),
                        int64_t{1} << 40);
}
// One output pixel step on the view plane at distance 1 for the classic rows,
// in 16.16, bounded so that X, which grows by it across a half row, stays
// within 32 bits.
inline int32_t ClassicStepX(double tanHalfFov, int halfWidth, int pairs)
{
    const int32_t stepLimit = INT32_MAX / pairs;
    return halfWidth > 0
               ? static_cast<int32_t>(TruncClamped(tanHalfFov / halfWidth * 65535 + 0.5, -stepLimit, stepLimit))
               : 0;
}
// The vertical field of a frame, in degrees.
inline double FrameVerticalFov(int halfWidth, int halfHeight, double tanHalfFov)
{
    return RadiansToDegrees(2 * std::atan2(static_cast<double>(halfHeight), halfWidth / tanHalfFov));
}

// A frame as Draw lays it out.
struct ViewGeometry {
    double pan = 0;  // degrees
    double tilt = 0; // degrees
    double fov = 0;  // horizontal, degrees
    int outWidth = 0;
    int outHeight = 0;
};

// The cell that view pixel (column, row) shows; false when the frame or the
// picture has no size, the pixel is off the frame, or it shows no cell of a
// cropped picture.
bool ViewPixelToCell(const Coverage& c, int64_t pictureWidth, int64_t pictureHeight, const ViewGeometry& view,
                     int column, int row, int64_t* x, int64_t* y);

// The cell the view's centre shows when it looks at (pan, tilt). A whole turn
// brings x into 0 .. columns - 1; a crop's x may lie off its columns. y is
// clamped to the picture's rows. False for a picture without size or angles
// that are not finite.
bool AnglesToCell(const Coverage& c, int64_t pictureHeight, double pan, double tilt, int64_t* x, int64_t* y);

// The angles of a cell's centre: AnglesToCell takes them back to the cell.
bool CellToAngles(const Coverage& c, int64_t pictureHeight, int64_t x, int64_t y, double* pan, double* tilt);

} // namespace vorlinde::sphere
