#include "render/SphereCoverage.h"

#include <algorithm>
#include <cmath>

#include "render/SphereRows.h"

namespace vorlinde::sphere {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Within this of 360 degrees a pan range is a whole turn (as the navigation takes it).
constexpr double kWholeTurnTolerance = 0.0001;
constexpr double kPoleTolerance = 1e-9;
// Larger spheres would overflow the fine arithmetic's 64-bit products.
constexpr int64_t kLargestSphere = int64_t{1} << 22;
constexpr int kBisections = 60;

double Radians(double degrees) { return degrees * kPi / 180; }
double Degrees(double radians) { return radians * 180 / kPi; }

// The view at tilt t spans x in [-X, X] and y in [-Y, Y] on its plane; a ray
// (x, y, 1) tilted up by t has the upward part p = cos t y + sin t and the
// forward part q = cos t - sin t y, its latitude is atan2(p, hypot(x, q)).
// Latitude grows with y, so the top edge holds the highest: at its middle
// while p >= 0, at its corners once p < 0, and 90 once q <= 0 (the view's
// top has passed the pole). The lowest follows by symmetry.
double HighestLatitude(double tilt, double halfX, double halfY)
{
    const double s = std::sin(Radians(tilt));
    const double c = std::cos(Radians(tilt));
    const double p = c * halfY + s;
    const double q = c - s * halfY;
    if (q <= 0)
        return 90;
    return Degrees(p >= 0 ? std::atan2(p, q) : std::atan2(p, std::hypot(halfX, q)));
}

double LowestLatitude(double tilt, double halfX, double halfY) { return -HighestLatitude(-tilt, halfX, halfY); }

// The longitude of a ray is atan2(x, q); the widest is at the view's side
// where q = cos t - |sin t| Y is smallest, the whole turn once it is not positive.
double HalfPanSpan(double tilt, double halfX, double halfY)
{
    const double q = std::cos(Radians(tilt)) - std::fabs(std::sin(Radians(tilt))) * halfY;
    return q <= 0 ? 180 : Degrees(std::atan2(halfX, q));
}

bool PartialPan(const Coverage& c) { return c.cropped && c.sphereWidth > 0 && 360 - c.panRange > kWholeTurnTolerance; }

// The limits before a span too narrow for the view is settled: low may exceed high.
TiltRange RawTiltRange(const Coverage& c, double halfX, double halfY)
{
    TiltRange r{-90, 90};
    if (!c.cropped)
        return r;
    // One picture row inside each edge, so that rounding never reaches past it.
    const double row = c.sphereHeight > 0 ? 180.0 / static_cast<double>(c.sphereHeight) : 0;
    if (c.topTilt < 90 - kPoleTolerance) {
        const double top = c.topTilt - row;
        double below = -90, above = 90;
        if (HighestLatitude(below, halfX, halfY) > top) {
            r.high = -90;
        } else {
            for (int i = 0; i < kBisections; ++i) {
                const double mid = (below + above) / 2;
                (HighestLatitude(mid, halfX, halfY) <= top ? below : above) = mid;
            }
            r.high = below;
        }
    }
    if (c.bottomTilt > -90 + kPoleTolerance) {
        const double bottom = c.bottomTilt + row;
        double below = -90, above = 90;
        if (LowestLatitude(above, halfX, halfY) < bottom) {
            r.low = 90;
        } else {
            for (int i = 0; i < kBisections; ++i) {
                const double mid = (below + above) / 2;
                (LowestLatitude(mid, halfX, halfY) >= bottom ? above : below) = mid;
            }
            r.low = above;
        }
    }
    return r;
}

} // namespace

Coverage MakeCoverage(int64_t width, int64_t height, double panRange, double topTilt, double bottomTilt)
{
    Coverage c;
    c.sphereWidth = width;
    c.sphereHeight = height;
    const bool sane = width > 0 && height > 0 && std::isfinite(panRange) && panRange > 0 && panRange <= 360 &&
                      std::isfinite(topTilt) && std::isfinite(bottomTilt) && topTilt <= 90 && bottomTilt >= -90 &&
                      topTilt > bottomTilt;
    if (!sane)
        return c;
    const bool partialPan = 360 - panRange > kWholeTurnTolerance;
    const bool partialTilt = topTilt < 90 - kPoleTolerance || bottomTilt > -90 + kPoleTolerance;
    if (!partialPan && !partialTilt)
        return c;
    c.cropped = true;
    c.panRange = partialPan ? panRange : 360;
    c.topTilt = topTilt;
    c.bottomTilt = bottomTilt;
    if (partialPan)
        c.sphereWidth = std::clamp<int64_t>(std::llround(static_cast<double>(width) * 360 / panRange), width,
                                            std::max(width, kLargestSphere));
    if (partialTilt) {
        c.sphereHeight = std::clamp<int64_t>(std::llround(static_cast<double>(height) * 180 / (topTilt - bottomTilt)),
                                             height, std::max(height, kLargestSphere));
        const int64_t above = std::clamp<int64_t>(
            std::llround((90 - topTilt) / 180 * static_cast<double>(c.sphereHeight)), 0, c.sphereHeight - height);
        c.rowsBelow = c.sphereHeight - height - above;
    }
    return c;
}

TiltRange CoveredTiltRange(const Coverage& c, double halfX, double halfY)
{
    TiltRange r = RawTiltRange(c, halfX, halfY);
    // A view taller than the picture stays at the middle of its span.
    if (r.low > r.high)
        r.low = r.high = (r.low + r.high) / 2;
    return r;
}

double CoveredPanMargin(const Coverage& c, double halfX, double halfY, TiltRange range)
{
    if (!PartialPan(c))
        return 0;
    const double column = 360.0 / static_cast<double>(c.sphereWidth);
    return std::max(HalfPanSpan(range.low, halfX, halfY), HalfPanSpan(range.high, halfX, halfY)) + column;
}

double CoveredMaxFov(const Coverage& c, double aspect, double smallest, double largest)
{
    if (!c.cropped)
        return largest;
    auto fits = [&](double fov) {
        const double halfX = std::tan(Radians(fov) / 2);
        const double halfY = halfX * aspect;
        const TiltRange r = RawTiltRange(c, halfX, halfY);
        if (r.low > r.high)
            return false;
        return !PartialPan(c) || 2 * CoveredPanMargin(c, halfX, halfY, r) <= c.panRange;
    };
    if (fits(largest))
        return largest;
    if (!fits(smallest))
        return smallest;
    double low = smallest, high = largest;
    for (int i = 0; i < kBisections; ++i) {
        const double mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    return low;
}

namespace {

// Pixels added on every side of the exact footprint: the floors of the 16.16
// positions, the error of the fixed-point angles and the bilinear neighbour
// to the right and above are each within one.
constexpr int64_t kSlackPixels = 4;

// The whole-turn columns [first, last] brought into [0, w) the way WrapColumn
// does, by at most one turn; false when they straddle the seam or lie
// further out (then every column may be read).
bool WrapSpan(int64_t& first, int64_t& last, int64_t w)
{
    if (first >= w && last < 2 * w) {
        first -= w;
        last -= w;
    } else if (last < 0 && first >= -w) {
        first += w;
        last += w;
    }
    return first >= 0 && last < w;
}

} // namespace

PictureRegion ViewSourceRegion(const Coverage& c, int64_t pictureWidth, int64_t pictureHeight, double pan,
                              double tilt, double fov, int outWidth, int outHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || pictureWidth > UINT32_MAX || pictureHeight > UINT32_MAX)
        return {};
    const PictureRegion whole{0, 0, uint32_t(pictureWidth), uint32_t(pictureHeight)};
    const int halfWidth = outWidth / 2;
    const int halfHeight = outHeight / 2;
    const int64_t w = c.sphereWidth;
    const int64_t h = c.sphereHeight;
    // The classic arithmetic of small pictures steps its angles too coarsely
    // to bound tightly; they are cheap to read whole.
    // A tilt past a pole looks backwards, upside down: not bounded here.
    if (halfWidth <= 0 || !std::isfinite(pan) || !(std::fabs(tilt) <= 90) || !std::isfinite(fov) || fov <= 0 ||
        fov >= 180 || w <= int64_t{kClassicMaxColumns} || h < 2 || w > kLargestSphere || h > kLargestSphere)
        return whole;

    // The renderer's view plane: x up to the last knot of a row, which may
    // lie a knot spacing past the last pixel pair, y over the rows.
    const double pitch = std::tan(Radians(fov) / 2) / halfWidth;
    const double halfX = pitch * (halfWidth + kMaxKnotSpacing + 1);
    const double halfY = pitch * (halfHeight + 1);

    // Rows counted upward from the bottom: middle + latitude x (h - 1) / pi,
    // clamped to the sphere.
    const double rowsPerDegree = static_cast<double>(h - 1) / 180;
    const double middle = static_cast<double>(h / 2);
    const double up = middle + HighestLatitude(tilt, halfX, halfY) * rowsPerDegree + kSlackPixels;
    const double down = middle + LowestLatitude(tilt, halfX, halfY) * rowsPerDegree - kSlackPixels;
    const int64_t highRow = std::clamp<int64_t>(static_cast<int64_t>(std::floor(up)), 0, h - 1);
    const int64_t lowRow = std::clamp<int64_t>(static_cast<int64_t>(std::floor(down)), 0, h - 1);
    // Sphere columns [left, right) and memory rows [top, bottom).
    int64_t left = 0, right = w;
    const int64_t top = h - 1 - highRow, bottom = h - lowRow;

    // Columns: the pan column (truncated, as the renderer takes it) give or
    // take the widest longitude, in (w - 1) / 360 columns per degree.
    const double span = HalfPanSpan(tilt, halfX, halfY);
    const double panColumn = std::trunc(static_cast<double>(w) * pan / 360);
    if (span < 180 && std::fabs(panColumn) < static_cast<double>(w) * 4) {
        const int64_t reach = static_cast<int64_t>(std::ceil(span * static_cast<double>(w - 1) / 360)) + kSlackPixels;
        int64_t first = static_cast<int64_t>(panColumn) - reach;
        int64_t last = static_cast<int64_t>(panColumn) + reach;
        if (WrapSpan(first, last, w)) {
            left = first;
            right = last + 1;
        }
    }

    // The picture is the window of the first pictureWidth columns and of the
    // rows above the lowest rowsBelow.
    const int64_t above = h - c.rowsBelow - pictureHeight;
    const PictureRegion region{uint32_t(std::min(left, pictureWidth)),
                               uint32_t(std::clamp<int64_t>(top - above, 0, pictureHeight)),
                               uint32_t(std::min(right, pictureWidth)),
                               uint32_t(std::clamp<int64_t>(bottom - above, 0, pictureHeight))};
    return region.Empty() ? PictureRegion{} : region;
}

PictureRegion UntrimmedViewRegion(int64_t width, int64_t height, int64_t trimmableRows, double pan, double tilt,
                                 double fov, int outWidth, int outHeight)
{
    PictureRegion region;
    for (const int64_t rows : {height, trimmableRows > 0 && height > trimmableRows ? height - trimmableRows : height})
        region = Union(region, ViewSourceRegion(MakeCoverage(width, rows, 360, 90, -90), width, rows, pan, tilt, fov,
                                                outWidth, outHeight));
    return region;
}

} // namespace vorlinde::sphere
