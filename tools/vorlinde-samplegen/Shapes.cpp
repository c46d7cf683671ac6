/*
 * Builds convex solids and finds where a ray meets one. The builders store either dimensions about
 * a base point or a list of outward-facing planes in world coordinates, plus a box and sphere that
 * must enclose the solid. The panorama painter bins columns and rows by the box and skips nearer
 * pixels by the sphere, then calls Intersect for the rows that remain. Distances come back in
 * multiples of dir, so they are true lengths only when dir is a unit vector.
 */
#include "Shapes.h"

namespace samplegen {

namespace {

// Nearest root of a t^2 + b t + c beyond a small epsilon, or -1.
double NearestRoot(double a, double b, double c, double& far)
{
    const double disc = b * b - 4 * a * c;
    // A ray parallel to a cylinder's axis has a == 0; far keeps the caller's -1, so both side
    // candidates fail and the caps decide.
    if (disc < 0 || a == 0)
        return -1;
    const double s = std::sqrt(disc);
    double t0 = (-b - s) / (2 * a), t1 = (-b + s) / (2 * a);
    // A ray steeper than a cone's side makes a negative, and dividing by it reverses the order of
    // the roots.
    if (t0 > t1)
        std::swap(t0, t1);
    far = t1;
    return t0;
}

void Bound(Shape& s, Vec3 lo, Vec3 hi)
{
    s.lo = lo;
    s.hi = hi;
    s.boundCentre = (lo + hi) * 0.5;
    s.boundRadius = Length(hi - lo) * 0.5;
}

Shape::Plane PlaneThrough(Vec3 n, Vec3 p)
{
    n = Normalize(n);
    return {n, Dot(n, p)};
}

// Yaw is in degrees and turns +z towards +x: (0, 0, 1) at 90 becomes (1, 0, 0).
Vec3 Turn(Vec3 v, double yaw)
{
    const double a = yaw * kPi / 180, c = std::cos(a), s = std::sin(a);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}

} // namespace

bool Shape::Intersect(Vec3 o, Vec3 dir, double tMax, Hit& hit) const
{
    const Vec3 p = o - base;
    switch (kind) {
    case Kind::Ellipsoid: {
        const Vec3 inv{1 / size.x, 1 / size.y, 1 / size.z};
        // Scaling by the inverse radii makes the ellipsoid a unit sphere. The scaled direction is
        // not renormalised, so t also holds for the unscaled ray.
        const Vec3 q = p * inv, d = dir * inv;
        double far = -1;
        const double t = NearestRoot(Dot(d, d), 2 * Dot(q, d), Dot(q, q) - 1, far);
        if (t <= 0 || t >= tMax)
            return false;
        const Vec3 at = p + dir * t;
        hit = {t, Normalize(at * inv * inv)};
        return true;
    }
    case Kind::Cylinder:
    case Kind::Cone: {
        const double r = size.x, h = size.y;
        double best = tMax;
        Vec3 normal;
        // The side: x^2 + z^2 = k(y)^2 with k linear in y for the cone.
        const double slope = kind == Kind::Cone ? r / h : 0;
        const double k0 = r - slope * p.y, kd = -slope * dir.y;
        double far = -1;
        const double a = dir.x * dir.x + dir.z * dir.z - kd * kd;
        const double b = 2 * (p.x * dir.x + p.z * dir.z - k0 * kd);
        const double c = p.x * p.x + p.z * p.z - k0 * k0;
        // The braces evaluate left to right, so far is read after NearestRoot has set it. It is
        // tried when the near root is behind the origin or outside the height range, which also
        // discards the cone's mirror image above its tip.
        for (double t : {NearestRoot(a, b, c, far), far}) {
            if (t <= 1e-6 || t >= best)
                continue;
            const Vec3 at = p + dir * t;
            if (at.y < 0 || at.y > h)
                continue;
            best = t;
            // With r = 1 and h = 2 the slope is 0.5, so at (1, 0, 0) the normal is along (1, 0.5,
            // 0), square to the slant (-1, 2, 0).
            normal = Normalize(Vec3{at.x, slope * std::sqrt(at.x * at.x + at.z * at.z), at.z});
            break;
        }
        // The caps.
        for (double capY : {0.0, h}) {
            if (std::abs(dir.y) < 1e-12 || (kind == Kind::Cone && capY == h))
                continue;
            const double t = (capY - p.y) / dir.y;
            if (t <= 1e-6 || t >= best)
                continue;
            const Vec3 at = p + dir * t;
            if (at.x * at.x + at.z * at.z <= r * r) {
                best = t;
                normal = {0, capY == 0 ? -1.0 : 1.0, 0};
            }
        }
        if (best >= tMax)
            return false;
        hit = {best, normal};
        return true;
    }
    case Kind::Convex: {
        double enter = 0, exit = tMax;
        Vec3 normal;
        for (const Plane& pl : planes) {
            // Planes are in world space, hence o rather than p; a negative dist means the origin
            // is outside this plane.
            const double denom = Dot(pl.n, dir), dist = pl.d - Dot(pl.n, o);
            if (std::abs(denom) < 1e-12) {
                if (dist < 0)
                    return false;
                continue;
            }
            const double t = dist / denom;
            // Facing planes push enter forward and the others pull exit back; the ray misses once
            // they cross. An origin inside leaves enter at 0, which counts as a miss.
            if (denom < 0) {
                if (t > enter) {
                    enter = t;
                    normal = pl.n;
                }
            } else if (t < exit) {
                exit = t;
            }
            if (enter > exit)
                return false;
        }
        if (enter <= 1e-6 || enter >= tMax)
            return false;
        hit = {enter, normal};
        return true;
    }
    }
    return false;
}

Shape Ellipsoid(Vec3 centre, Vec3 radii, Material m)
{
    Shape s;
    s.kind = Shape::Kind::Ellipsoid;
    s.material = m;
    s.base = centre;
    s.size = radii;
    Bound(s, centre - radii, centre + radii);
    return s;
}

Shape Cone(Vec3 bottom, double radius, double height, Material m)
{
    Shape s;
    s.kind = Shape::Kind::Cone;
    s.material = m;
    s.base = bottom;
    s.size = {radius, height, 0};
    Bound(s, bottom - Vec3{radius, 0, radius}, bottom + Vec3{radius, height, radius});
    return s;
}

Shape Cylinder(Vec3 bottom, double radius, double height, Material m)
{
    Shape s = Cone(bottom, radius, height, m);
    s.kind = Shape::Kind::Cylinder;
    return s;
}

Shape Slab(Vec3 bottom, double hx, double height, double hz, double yaw, double taper, Material m)
{
    Shape s;
    s.kind = Shape::Kind::Convex;
    s.material = m;
    s.base = bottom;
    const Vec3 top = bottom + Vec3{0, height, 0};
    s.planes.push_back(PlaneThrough({0, 1, 0}, top));
    s.planes.push_back(PlaneThrough({0, -1, 0}, bottom));
    for (int side = 0; side < 4; ++side) {
        const double half = side % 2 == 0 ? hx : hz;
        Vec3 n = side % 2 == 0 ? Vec3{side == 0 ? 1.0 : -1.0, 0, 0} : Vec3{0, 0, side == 1 ? 1.0 : -1.0};
        // Tilts the side about its bottom edge so the half-width at the top is half * (1 - taper):
        // 4 with taper 0.25 gives 3. A negative taper would outgrow the bounds below, which use
        // the bottom footprint.
        n.y = taper * half / height;
        n = Turn(n, yaw);
        const Vec3 out = Turn(side % 2 == 0 ? Vec3{side == 0 ? hx : -hx, 0, 0} : Vec3{0, 0, side == 1 ? hz : -hz}, yaw);
        s.planes.push_back(PlaneThrough(n, bottom + out));
    }
    const double a = yaw * kPi / 180, c = std::abs(std::cos(a)), si = std::abs(std::sin(a));
    const double ex = c * hx + si * hz, ez = si * hx + c * hz;
    Bound(s, bottom - Vec3{ex, 0, ez}, bottom + Vec3{ex, height, ez});
    return s;
}

Shape Box(Vec3 bottom, double hx, double height, double hz, double yaw, Material m)
{
    return Slab(bottom, hx, height, hz, yaw, 0, m);
}

Shape GableRoof(Vec3 bottom, double hx, double hz, double eaves, double ridge, double yaw, Material m)
{
    // Relies on Slab pushing the top plane first.
    Shape s = Box(bottom + Vec3{0, eaves, 0}, hx, ridge - eaves, hz, yaw, m);
    // The top face gives way to two slopes meeting over the middle.
    s.planes.erase(s.planes.begin());
    const Vec3 apex = bottom + Vec3{0, ridge, 0};
    const double rise = ridge - eaves;
    // The ridge runs along local x. Each slope falls from ridge at the middle to exactly eaves at
    // z = ±hz, so the box's bounds still fit.
    s.planes.push_back(PlaneThrough(Turn({0, hz, rise}, yaw), apex));
    s.planes.push_back(PlaneThrough(Turn({0, hz, -rise}, yaw), apex));
    return s;
}

} // namespace samplegen
