#include "scene/HotspotsInView.h"

#include <algorithm>
#include <cmath>

#include "render/CylinderRenderer.h"
#include "render/SphereRenderer.h"
#include "scene/Hotspot.h"
#include "scene/SceneNode.h"
#include "scene/ViewLimits.h"

namespace vorlinde {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180;
// Bisection steps: far below a pixel for any frame width.
constexpr int kSolveSteps = 60;

// Where screen column x (a continuous column index) meets the cylinder at the
// frame's top and bottom edges: pan offsets from the view's centre in radians
// and heights above the picture's middle over the radius. The renderer builds
// its edge tables this way and walks each column in a straight line between
// the two points.
struct ColumnWalk {
    double topPan, bottomPan;
    double topHeight, bottomHeight;
};

ColumnWalk Walk(const CylinderFrame& frame, double x)
{
    const double u = (x - (frame.width - 1) / 2.0) * 2 * std::tan(frame.fov / 2 * kRadiansPerDegree) / frame.width;
    const double half = frame.verticalFov / 2 * kRadiansPerDegree;
    const double top = frame.tilt * kRadiansPerDegree + half;
    const double bottom = frame.tilt * kRadiansPerDegree - half;
    const auto pan = [&](double edge) { return std::atan(u * std::cos(half) / std::cos(edge)); };
    ColumnWalk walk;
    walk.topPan = pan(top);
    walk.bottomPan = pan(bottom);
    walk.topHeight = std::cos(walk.topPan) * std::tan(top);
    walk.bottomHeight = std::cos(walk.bottomPan) * std::tan(bottom);
    return walk;
}

// How far down column x (0 top, 1 bottom) the walk reaches `height`, and the
// pan offset it has there.
void AlongWalk(const CylinderFrame& frame, double x, double height, double* down, double* pan)
{
    const ColumnWalk walk = Walk(frame, x);
    const double span = walk.topHeight - walk.bottomHeight;
    *down = span != 0 ? (walk.topHeight - height) / span : 0.5;
    *pan = walk.topPan + *down * (walk.bottomPan - walk.topPan);
}

bool UsableFrame(const CylinderFrame& frame)
{
    const auto finite = [](double v) { return std::isfinite(v); };
    return frame.width > 0 && frame.height > 0 && finite(frame.pan) && finite(frame.tilt) && frame.fov > 0 &&
           frame.fov < 180 && frame.verticalFov > 0 && frame.verticalFov < 180 &&
           std::fabs(frame.tilt) + frame.verticalFov / 2 < 90 && frame.radius > 0 && finite(frame.radius);
}

// The place's pan offset from the view's centre in radians; false when it
// lies behind the viewer.
bool PanOffset(const CylinderFrame& frame, const HotspotPlace& place, double* offset)
{
    if (!std::isfinite(place.pan) || !std::isfinite(place.tilt) || std::fabs(place.tilt) >= 90)
        return false;
    double degrees = place.pan - frame.pan;
    if (!IsPartialPanorama(frame.panRange))
        degrees = std::remainder(degrees, 360.0);
    if (!(std::fabs(degrees) < 90))
        return false;
    *offset = degrees * kRadiansPerDegree;
    return true;
}

} // namespace

bool PlaceInFrame(const CylinderFrame& frame, const HotspotPlace& place, double* x, double* y)
{
    double target = 0;
    if (!UsableFrame(frame) || !PanOffset(frame, place, &target))
        return false;
    const double height = std::tan(place.tilt * kRadiansPerDegree);
    // Pixel k covers continuous columns k - 0.5 .. k + 0.5; the walk's pan
    // grows from left to right, so the column is found by halving.
    double left = -0.5, right = frame.width - 0.5;
    double down = 0, pan = 0;
    AlongWalk(frame, left, height, &down, &pan);
    if (pan > target)
        return false;
    AlongWalk(frame, right, height, &down, &pan);
    if (pan < target)
        return false;
    for (int i = 0; i < kSolveSteps; ++i) {
        const double middle = (left + right) / 2;
        AlongWalk(frame, middle, height, &down, &pan);
        (pan < target ? left : right) = middle;
    }
    const double column = (left + right) / 2;
    AlongWalk(frame, column, height, &down, &pan);
    // Row r of the frame is r / height of the way down its column.
    const double row = down * frame.height;
    if (!(row >= -0.5 && row <= frame.height - 0.5))
        return false;
    *x = column;
    *y = row;
    return true;
}

std::vector<HotspotSpot> HotspotsInView(const CylinderFrame& frame, const std::vector<HotspotPlace>& places)
{
    struct Found {
        HotspotSpot spot;
        double pan;
    };
    std::vector<Found> found;
    for (size_t i = 0; i < places.size(); ++i) {
        HotspotSpot spot;
        spot.index = int(i);
        double offset = 0;
        if (!PlaceInFrame(frame, places[i], &spot.x, &spot.y) || !PanOffset(frame, places[i], &offset))
            continue;
        // The sprite's half side, in picture pixels, times the screen pixels
        // per picture pixel where it stands.
        double down = 0, before = 0, after = 0;
        const double height = std::tan(places[i].tilt * kRadiansPerDegree);
        AlongWalk(frame, spot.x - 0.5, height, &down, &before);
        AlongWalk(frame, spot.x + 0.5, height, &down, &after);
        const double radiansPerPixel = after - before;
        spot.halfSize = radiansPerPixel > 0 ? CHotspot::kSpriteSize / 2.0 / frame.radius / radiansPerPixel : 0;
        found.push_back({spot, offset});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.pan != b.pan)
            return a.pan < b.pan;
        return a.spot.y < b.spot.y;
    });
    std::vector<HotspotSpot> spots;
    spots.reserve(found.size());
    for (const Found& f : found)
        spots.push_back(f.spot);
    return spots;
}

bool LastCylinderFrame(const CSceneNode& scene, CylinderFrame* frame)
{
    if (!scene.IsLoaded() || scene.GetProjection() != kProjectionCylinder)
        return false;
    auto* renderer = dynamic_cast<CCylinderRenderer*>(scene.ActiveRenderer());
    if (!renderer || !renderer->StartTable())
        return false;
    double range = scene.GetPanRange();
    renderer->GetPanRange(&range);
    frame->pan = renderer->Pan();
    frame->tilt = renderer->Tilt();
    frame->fov = renderer->Fov();
    frame->verticalFov = renderer->GetVerticalFov();
    frame->panRange = range;
    frame->width = int(scene.ViewWidth());
    frame->height = int(scene.ViewHeight());
    frame->radius = renderer->Radius();
    return UsableFrame(*frame);
}

// ---- Spheres ----

namespace {

bool UsableFrame(const SphereView& frame)
{
    return frame.width > 0 && frame.height > 0 && std::isfinite(frame.pan) && std::isfinite(frame.tilt) &&
           frame.fov > 0 && frame.fov < 180 && frame.poleRows > 1 && std::isfinite(frame.poleRows);
}

// Where the place's direction meets the view plane, in view pixels from the
// frame's centre pixel (right and down), and its distance along the view's
// axis; false behind the viewer.
bool OnViewPlane(const SphereView& frame, const HotspotPlace& place, double* right, double* down, double* depth)
{
    if (!std::isfinite(place.pan) || !std::isfinite(place.tilt) || std::fabs(place.tilt) > 90)
        return false;
    const double lambda = (place.pan - frame.pan) * kRadiansPerDegree;
    const double phi = place.tilt * kRadiansPerDegree;
    const double t = frame.tilt * kRadiansPerDegree;
    // The ray (X, P, Q) the renderer follows, turned back by the view's tilt.
    const double x = std::cos(phi) * std::sin(lambda);
    const double p = std::sin(phi);
    const double q = std::cos(phi) * std::cos(lambda);
    const double up = p * std::cos(t) - q * std::sin(t);
    const double forward = p * std::sin(t) + q * std::cos(t);
    if (!(forward > 1e-9))
        return false;
    // One view pixel spans tan(fov / 2) / (width / 2) of the plane either way.
    const double pixelsPerUnit = (frame.width >> 1) / std::tan(frame.fov / 2 * kRadiansPerDegree);
    *right = x / forward * pixelsPerUnit;
    *down = -up / forward * pixelsPerUnit;
    *depth = forward;
    return true;
}

// The view pixel a place is drawn at and its distance along the view's axis;
// false when it is not in the frame.
bool PlaceInView(const SphereView& frame, const HotspotPlace& place, double* x, double* y, double* depth)
{
    double right = 0, down = 0;
    if (!UsableFrame(frame) || !OnViewPlane(frame, place, &right, &down, depth))
        return false;
    const double column = (frame.width >> 1) + right;
    const double row = frame.height / 2 + down;
    if (!(column >= -0.5 && column <= frame.width - 0.5 && row >= -0.5 && row <= frame.height - 0.5))
        return false;
    *x = column;
    *y = row;
    return true;
}

} // namespace

std::vector<HotspotSpot> HotspotsInView(const SphereView& frame, const std::vector<HotspotPlace>& places)
{
    std::vector<HotspotSpot> spots;
    for (size_t i = 0; i < places.size(); ++i) {
        HotspotSpot spot;
        spot.index = int(i);
        double depth = 1;
        if (!PlaceInView(frame, places[i], &spot.x, &spot.y, &depth))
            continue;
        // Half the sprite's 24 rows as an angle, times the screen pixels per
        // radian across the line of sight where it stands.
        const double halfAngle = CHotspot::kSpriteSize / 2.0 * kPi / (frame.poleRows - 1);
        spot.halfSize = halfAngle * (frame.width >> 1) / std::tan(frame.fov / 2 * kRadiansPerDegree) / depth;
        spots.push_back(spot);
    }
    std::stable_sort(spots.begin(), spots.end(), [](const HotspotSpot& a, const HotspotSpot& b) {
        if (a.x != b.x)
            return a.x < b.x;
        return a.y < b.y;
    });
    return spots;
}

bool LastSphereView(const CSceneNode& scene, SphereView* frame)
{
    if (!scene.IsLoaded() || scene.GetProjection() != kProjectionSphere)
        return false;
    auto* renderer = dynamic_cast<CSphereRenderer*>(scene.ActiveRenderer());
    if (!renderer || !(renderer->Fov() > 0))
        return false;
    frame->pan = renderer->Pan();
    frame->tilt = renderer->Tilt();
    frame->fov = renderer->Fov();
    frame->width = renderer->OutputWidth();
    frame->height = renderer->OutputHeight();
    frame->poleRows = double(renderer->CurrentCoverage().sphereHeight);
    return UsableFrame(*frame);
}

std::vector<HotspotSpot> HotspotsInView(const CSceneNode& scene)
{
    CylinderFrame cylinder;
    SphereView sphere;
    const bool onCylinder = LastCylinderFrame(scene, &cylinder);
    if (!onCylinder && !LastSphereView(scene, &sphere))
        return {};
    std::vector<HotspotPlace> places;
    places.reserve(size_t(scene.HotspotCount()));
    for (int i = 0; i < scene.HotspotCount(); ++i)
        places.push_back({scene.Hotspot(i)->Pan(), scene.Hotspot(i)->Tilt()});
    return onCylinder ? HotspotsInView(cylinder, places) : HotspotsInView(sphere, places);
}

} // namespace vorlinde
