#pragma once

// Where the sphere renderer draws things (private to it): the picture cell
// a view pixel shows, and the cell of a pan and tilt. For pictures the
// classic loops draw, a view pixel's cell comes from their own integer steps
// and is the cell drawn; for wider ones from the exact angles, within a cell
// of the knots' straight walk.
//
// Cells are (x, y): x is the picture column (along pan), y the picture row
// (first row = top). For a crop they are the crop's own cells.

#include <cstdint>

#include "render/SphereCoverage.h"

namespace vorlinde::sphere {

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
