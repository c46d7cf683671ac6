/*
 * Finds the picture cell that a view pixel or a pair of angles shows, and the angles of a cell, by
 * repeating the renderer's frame arithmetic for one point. Rows are worked out counted up from the
 * sphere's bottom and turned into picture rows, counted down from the top, at the end. The width
 * of the whole sphere, not that of the crop, decides between integer steps and exact angles.
 */
#include "render/SphereMapping.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "render/SaturatingCast.h"
#include "render/SphereAngles.h"
#include "render/SphereRows.h"
#include "render/ViewRenderer.h"

namespace vorlinde::sphere {

namespace {

// The loops' scales: columns per radian of longitude, rows per radian of latitude.
constexpr double kInverseTwoPi = 0.15915494309188485;
constexpr double kInversePi = 0.318309886183769708;
// A pan column at this bound is 2^56 in 16.16, so adding or taking off a longitude offset still
// fits 64 bits.
constexpr int64_t kPanColumnLimit = int64_t{1} << 40;

bool HasSize(const Coverage& c)
{
    return c.sphereWidth > 0 && c.sphereHeight > 0;
}

// The picture row of a sphere row counted up from the bottom.
int64_t PictureRow(const Coverage& c, int64_t pictureHeight, int64_t fromBottom)
{
    // With rowsBelow 100 and 300 picture rows, sphere row 100 is the bottom row 299 and sphere row
    // 399 the top row 0.
    return c.rowsBelow + pictureHeight - 1 - fromBottom;
}

// With h = 1000, latitude 0 falls on row 500, the upper pole on 999.5, so row 999, and the lower
// one on 0.5, so row 0. The first clamp keeps the conversion to an integer defined, the second
// keeps the row on the sphere.
int64_t RowFromBottom(const Coverage& c, double latitude)
{
    const int64_t h = c.sphereHeight;
    const double position = static_cast<double>(h / 2) + latitude * static_cast<double>(h - 1) * kInversePi;
    return std::clamp<int64_t>(TruncClamped(std::floor(position), -1, h), 0, h - 1);
}

} // namespace

bool ViewPixelToCell(const Coverage& c, int64_t pictureWidth, int64_t pictureHeight, const ViewGeometry& view,
                     int column, int row, int64_t* x, int64_t* y)
{
    if (!HasSize(c) || view.outWidth <= 0 || view.outHeight <= 0 || column < 0 || column >= view.outWidth || row < 0 ||
        row >= view.outHeight || !std::isfinite(view.pan) || !std::isfinite(view.tilt) || !std::isfinite(view.fov))
        return false;
    // The loops copy their neighbours into the edge columns they leave unwritten.
    if (view.outWidth >= 2 && column == 0)
        column = 1;
    else if (view.outWidth >= 2 && view.outWidth % 2 == 1 && column == view.outWidth - 1)
        column = view.outWidth - 2;

    const int halfWidth = view.outWidth >> 1;
    const int halfHeight = view.outHeight / 2;
    const double tanHalfFov = std::tan(DegreesToRadians(view.fov) / 2);
    const double verticalFov = FrameVerticalFov(halfWidth, halfHeight, tanHalfFov);
    const double top = std::tan(DegreesToRadians(verticalFov) / 2);
    const double yStep = halfHeight > 0 ? top / halfHeight : 0;

    // The ray (X, P, Q) of the pixel: X across, P up and Q forward after the
    // tilt; the right half's X, which the left half mirrors.
    const int j = std::abs(column - halfWidth);
    const bool left = column < halfWidth;
    const double rayY = top - row * yStep;
    const double t = DegreesToRadians(view.tilt);
    const double p = std::cos(t) * rayY + std::sin(t);
    const double q = std::cos(t) - std::sin(t) * rayY;

    const int64_t w = c.sphereWidth;
    const int64_t h = c.sphereHeight;
    const int64_t panColumn = PanColumn(c.sphereWidth, view.pan);
    int64_t off = 0, fromBottom = 0;
    if (w <= static_cast<int64_t>(kClassicMaxColumns)) {
        // The classic loops' own integer steps, so the answer is the drawn cell.
        const int32_t stepX = ClassicStepX(tanHalfFov, halfWidth, halfWidth > 0 ? halfWidth : 1);
        const int32_t rayP = TruncToInt32(p * 65536 + 0.5);
        const int32_t rayQ = TruncToInt32(q * 65536 + 0.5);
        const int32_t x = static_cast<int32_t>(int64_t{stepX} * j);
        const Tables& tables = SharedTables();
        const int64_t kx = ColumnsPerRadian(w, 256);
        const int64_t ky = RowsPerRadian(h, 256);
        // Dividing by 4096 leaves 1/256 radian, and kx is columns per radian times 256, so the
        // product is columns in 16.16.
        off = static_cast<int64_t>(FixAtan2(tables.atan, x, rayQ) / 4096) * kx;
        const int64_t a = std::abs(x >> 8);
        const int64_t b = std::abs(rayQ >> 8);
        // The length of (a, b) as the longer side times a tabulated root, which keeps the index
        // within 2048: for 3 and 4 the index is 1536, the entry 320, and 4 x 320 >> 8 is 5. The
        // test for a == 0 avoids a division by zero when both are zero.
        int64_t r = b > a ? b * tables.sqrt[(a << 11) / b] : a == 0 ? 0 : a * tables.sqrt[(b << 11) / a];
        r >>= 8;
        const int32_t mu = FixAtan2(tables.atan, rayP >> 8, r);
        fromBottom = std::clamp<int64_t>(((static_cast<int64_t>(mu / 4096) * ky) >> 16) + h / 2, 0, h - 1);
    } else {
        const double rayX = halfWidth > 0 ? j * (tanHalfFov / halfWidth) : 0;
        const double longitude = std::atan2(rayX, q);
        off = TruncClamped(std::floor(longitude * static_cast<double>(w - 1) * kInverseTwoPi * 65536), -kPanColumnLimit,
                           kPanColumnLimit);
        fromBottom = RowFromBottom(c, std::atan2(p, std::hypot(rayX, q)));
    }
    // The shift rounds down after the sign is applied, so the halves differ for part columns: an
    // offset of half a column stays on panColumn at the right and gives panColumn - 1 at the left.
    const int64_t cellColumn = WrapColumn((panColumn * 65536 + (left ? -off : off)) >> 16, w);
    if (c.cropped &&
        (cellColumn >= pictureWidth || fromBottom < c.rowsBelow || fromBottom >= c.rowsBelow + pictureHeight))
        return false;
    *x = cellColumn;
    *y = PictureRow(c, pictureHeight, fromBottom);
    return true;
}

bool AnglesToCell(const Coverage& c, int64_t pictureHeight, double pan, double tilt, int64_t* x, int64_t* y)
{
    if (!HasSize(c) || !std::isfinite(pan) || !std::isfinite(tilt))
        return false;
    const int64_t w = c.sphereWidth;
    // The remainder keeps the sign of the pan: with w = 1000, -90.1 degrees is column -250, and
    // one turn more makes it 750.
    int64_t column = PanColumn(c.sphereWidth, pan) % w;
    if (column < 0)
        column += w;
    *x = column;
    *y = PictureRow(c, pictureHeight, RowFromBottom(c, DegreesToRadians(tilt)));
    return true;
}

bool CellToAngles(const Coverage& c, int64_t pictureHeight, int64_t x, int64_t y, double* pan, double* tilt)
{
    if (!HasSize(c))
        return false;
    const int64_t h = c.sphereHeight;
    // Undoes PictureRow; the halves added below aim at the middle of the cell, so that the
    // rounding in AnglesToCell falls back on it. The cell is not tested against the picture.
    const int64_t fromBottom = c.rowsBelow + pictureHeight - 1 - y;
    *pan = (static_cast<double>(x) + 0.5) * 360 / static_cast<double>(c.sphereWidth);
    *tilt = h > 1 ? RadiansToDegrees((static_cast<double>(fromBottom - h / 2) + 0.5) /
                                     (static_cast<double>(h - 1) * kInversePi))
                  : 0;
    return true;
}

} // namespace vorlinde::sphere
