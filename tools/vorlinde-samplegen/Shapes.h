#pragma once

#include <vector>

#include "Vec.h"

namespace samplegen {

// What the things in the landscape are made of; Albedo gives their colour.
enum class Material { Plaster, Stone, Roof, Wood, Door, Glass, Leaves, Needles, Bark, Hedge, Board, Menhir, Flag, Vase, Floor };

struct Hit {
    double t = 0;
    Vec3 normal;
};

// One solid of the landscape: an upright ellipsoid, cone or cylinder, or a
// convex body bounded by planes (walls, roofs, boards, stones).
struct Shape {
    enum class Kind { Ellipsoid, Cone, Cylinder, Convex };
    struct Plane {
        Vec3 n;   // outward, unit length
        double d; // inside where Dot(n, p) <= d
    };

    Kind kind = Kind::Convex;
    Material material = Material::Stone;
    Vec3 base;               // ellipsoid: centre; cone, cylinder: centre of the bottom
    Vec3 size;               // ellipsoid: radii; cone, cylinder: (radius, height, -)
    std::vector<Plane> planes;
    Vec3 boundCentre;
    double boundRadius = 0;
    Vec3 lo, hi; // the box it fits in

    bool Intersect(Vec3 origin, Vec3 dir, double tMax, Hit& hit) const;
};

Shape Ellipsoid(Vec3 centre, Vec3 radii, Material m);
Shape Cone(Vec3 bottom, double radius, double height, Material m);
Shape Cylinder(Vec3 bottom, double radius, double height, Material m);
// A box standing on `bottom`, half sizes (hx, height, hz), turned by yaw degrees.
Shape Box(Vec3 bottom, double hx, double height, double hz, double yaw, Material m);
// A gable roof over a box of half sizes (hx, hz) from eaves height to ridge
// height above bottom; the ridge runs along x before the yaw.
Shape GableRoof(Vec3 bottom, double hx, double hz, double eaves, double ridge, double yaw, Material m);
// A box whose sides lean in by `taper` of the height, as standing stones do.
Shape Slab(Vec3 bottom, double hx, double height, double hz, double yaw, double taper, Material m);

} // namespace samplegen
