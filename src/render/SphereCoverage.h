#pragma once

// Where a cropped equirectangular picture lies on the sphere, and how far a
// view may turn before it leaves the picture (private to the sphere renderer).
//
// A cropped picture is held as a window into the whole sphere as it would be
// stored at the picture's own resolution: sphereWidth columns for the turn,
// sphereHeight rows from pole to pole. The picture's first column is pan 0
// and its top row the top tilt. The renderer's arithmetic runs on the whole
// sphere, so a view inside the picture draws exactly what it draws from the
// whole sphere's picture; cells off the window are background.

#include <cstdint>

#include "imaging/PictureRegion.h"

namespace vorlinde::sphere {

struct Coverage {
    bool cropped = false;       // the picture is less than the whole sphere
    int64_t sphereWidth = 0;    // the whole turn in the picture's columns
    int64_t sphereHeight = 0;   // pole to pole in the picture's rows
    int64_t rowsBelow = 0;      // sphere rows below the picture's bottom row
    double panRange = 360;      // degrees the columns cover
    double topTilt = 90;        // latitudes of the picture's top and bottom edges
    double bottomTilt = -90;

    bool operator==(const Coverage&) const = default;
};

// The window of a width x height picture whose columns cover panRange degrees
// and whose rows the latitudes from topTilt down to bottomTilt. Values out of
// reason (a range outside (0, 360], edges outside [-90, 90] or crossed) count
// as the whole sphere's.
Coverage MakeCoverage(int64_t width, int64_t height, double panRange, double topTilt, double bottomTilt);

// The tilts the view's centre may take so that no pixel of the view leaves
// the picture's latitudes; an edge at a pole leaves that end at the pole.
struct TiltRange {
    double low;
    double high;
};

// halfX and halfY: the view's half extents on the view plane at distance 1
// (tan of half the horizontal field, and that times the view's aspect).
TiltRange CoveredTiltRange(const Coverage& c, double halfX, double halfY);

// Pan kept clear of each end of a partial pan range so that the view's sides
// stay on the picture at every tilt of `range`; 0 for a whole turn.
double CoveredPanMargin(const Coverage& c, double halfX, double halfY, TiltRange range);

// The largest horizontal field (degrees, at most `largest`, at least
// `smallest`) at which the view still fits the picture's span of tilt and
// pan; aspect is the view's height over its width.
double CoveredMaxFov(const Coverage& c, double aspect, double smallest, double largest);

// The part of a pictureWidth x pictureHeight picture with coverage c that the
// sphere renderer's Draw(pan, tilt, fov) at outWidth x outHeight can read
// (empty when none), bilinear
// neighbours included. Conservative: the exact angles widened by a margin
// past the fixed-point arithmetic's error. A view across the seam, over a
// pole or turned by more than a turn reads every column; anything it cannot
// bound reads the whole picture.
PictureRegion ViewSourceRegion(const Coverage& c, int64_t pictureWidth, int64_t pictureHeight, double pan,
                              double tilt, double fov, int outWidth, int outHeight);

// The same for a picture of the whole sphere that is still to lose its last
// `trimmableRows` rows or keep them: what either height reads.
PictureRegion UntrimmedViewRegion(int64_t width, int64_t height, int64_t trimmableRows, double pan, double tilt,
                                 double fov, int outWidth, int outHeight);

} // namespace vorlinde::sphere
