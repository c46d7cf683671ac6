/*
 * Paints the valley from straight above in layers, each covering the one before. Relief first
 * gives every pixel its ground colour, in rows shared among threads; then shapes, place marks with
 * labels, the lake's name, the north arrow and the frame are drawn over it in turn. One scale in
 * metres per pixel serves both axes. toX and toY turn world coordinates into pixels, and the pixel
 * loops go the other way, sampling at pixel centres.
 */
#include "Map.h"

#include "Font.h"
#include "Noise.h"
#include "Parallel.h"

namespace samplegen {

namespace {

// World z of the top and bottom edges, 1860 m apart, so a map 930 pixels high has 2 m to the
// pixel.
constexpr double kNorth = 560, kSouth = -1300;

Vec3 Relief(const World& world, double x, double z, double metres)
{
    const Terrain& land = world.Land();
    const double h = land.Height(x, z);
    if (h < 0) {
        // The water darkens down to 12 m and keeps one colour below that.
        const double depth = Clamp01(-h / 12);
        Vec3 c = Mix(Vec3{0.62, 0.78, 0.88}, Vec3{0.36, 0.56, 0.74}, depth);
        // Ripple lines along the shore.
        if (std::fmod(-h + 100, 3.0) < 0.25 && depth < 0.6)
            c = c * 0.93;
        return c;
    }
    const Vec3 n = land.Normal(x, z);
    Vec3 c = Mix(Vec3{0.66, 0.76, 0.52}, Vec3{0.84, 0.80, 0.58}, SmoothStep(20, 300, h));
    c = Mix(c, Vec3{0.70, 0.60, 0.50}, SmoothStep(300, 900, h));
    c = Mix(c, Vec3{0.97, 0.97, 0.97}, SmoothStep(1200, 1400, h));
    const double shade = 0.6 + 0.55 * std::max(0.0, Dot(n, Normalize(Vec3{-0.6, 0.7, 0.4})));
    c = c * shade;
    // Contours every 25 m, a pixel or so wide however steep the ground.
    const double rise = std::sqrt(std::max(0.0, 1 / (n.y * n.y) - 1)) * metres;
    if (std::fmod(h, 25.0) < 1.3 * rise || h < 0.6)
        c = c * 0.82;
    if (world.PathDistance(x, z) < 2.5)
        c = {0.62, 0.42, 0.25};
    return c;
}

} // namespace

Canvas PaintMap(const World& world, int width, int height, int threads)
{
    Canvas out(width, height);
    const double metres = (kNorth - kSouth) / height;
    // Puts world x = 0 at 55% of the width from the left edge.
    const double west = -metres * width * 0.55;
    auto toX = [&](double x) { return (x - west) / metres; };
    auto toY = [&](double z) { return (kNorth - z) / metres; };
    ParallelFor(height, threads, [&](int y) {
        for (int x = 0; x < width; ++x) {
            const Vec3 c = Relief(world, west + (x + 0.5) * metres, kNorth - (y + 0.5) * metres, metres);
            // Up to half a colour step of noise breaks up bands in smooth slopes. It depends only
            // on the pixel's position, so the thread count does not change the picture.
            const double dither = Hash01(x, y, 27) - 0.5;
            auto byte = [&](double v) { return int(std::clamp(v * 255 + dither, 0.0, 255.0)); };
            out.Put(x, y, byte(c.x), byte(c.y), byte(c.z));
        }
    });
    // Things seen from above: crowns as dots, houses and walls as blocks.
    for (const Shape& s : world.Things()) {
        const bool crown = s.material == Material::Leaves || s.material == Material::Needles;
        const bool built = s.material == Material::Plaster || s.material == Material::Stone ||
                           s.material == Material::Roof || s.material == Material::Wood ||
                           s.material == Material::Menhir;
        if (!crown && !built)
            continue;
        const double r = s.boundRadius;
        const int x0 = int(toX(s.boundCentre.x - r)), x1 = int(toX(s.boundCentre.x + r)) + 1;
        // North is up, so the larger z gives the smaller row.
        const int y0 = int(toY(s.boundCentre.z + r)), y1 = int(toY(s.boundCentre.z - r)) + 1;
        for (int y = std::max(0, y0); y <= std::min(height - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) {
                const double wx = west + (x + 0.5) * metres, wz = kNorth - (y + 0.5) * metres;
                Vec3 c;
                if (s.kind == Shape::Kind::Convex) {
                    bool inside = true;
                    // The outline is taken at the height of the shape's middle, and nearly level
                    // faces are left out of the test, since seen from above only the sides bound
                    // it.
                    const double midY = s.boundCentre.y;
                    for (const Shape::Plane& pl : s.planes)
                        if (std::abs(pl.n.y) < 0.9 && pl.n.x * wx + pl.n.z * wz + pl.n.y * midY > pl.d)
                            inside = false;
                    if (!inside)
                        continue;
                    c = s.material == Material::Roof ? Vec3{0.55, 0.25, 0.18} : Vec3{0.35, 0.33, 0.32};
                } else {
                    // The radius counts as at least one pixel, so that a small shape does not slip
                    // between pixel centres.
                    const double d = std::hypot(wx - s.base.x, wz - s.base.z) / std::max(s.size.x, metres);
                    if (d > 1)
                        continue;
                    c = crown ? Vec3{0.20, 0.40, 0.18} * (1.1 - 0.4 * d) : Vec3{0.35, 0.33, 0.32};
                }
                out.Put(x, y, int(c.x * 255), int(c.y * 255), int(c.z * 255));
            }
    }
    const int scale = std::max(1, height / 300);
    for (const Place& p : world.Places()) {
        const int cx = int(toX(p.x)), cy = int(toY(p.z));
        const int r = 3 * scale;
        for (int dy = -r - scale; dy <= r + scale; ++dy)
            for (int dx = -r - scale; dx <= r + scale; ++dx) {
                const int d2 = dx * dx + dy * dy;
                if (d2 <= r * r)
                    out.Put(cx + dx, cy + dy, 200, 30, 30);
                else if (d2 <= (r + scale) * (r + scale))
                    out.Put(cx + dx, cy + dy, 255, 255, 255);
            }
        const std::string label = p.label;
        // Nine pale copies shifted by half a scale, one pixel at scale 2, make a halo that keeps
        // the dark label readable on any ground. They have to be drawn before it.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                DrawText(out, label, cx + dx * scale / 2, cy - r - 10 * scale + dy * scale / 2, scale, 250, 248, 235);
        DrawText(out, label, cx, cy - r - 10 * scale, scale, 40, 30, 25);
    }
    DrawText(out, "THE LAKE", int(toX(90)), int(toY(-860)), scale * 2, 40, 70, 110);
    // North arrow and frame.
    const int ax = width - 30 * scale, ay = 20 * scale;
    for (int k = 0; k < 14 * scale; ++k)
        for (int w = -k / 3; w <= k / 3; ++w)
            out.Put(ax + w, ay + k, 40, 30, 25);
    DrawText(out, "N", ax, ay + 16 * scale, scale * 2, 40, 30, 25);
    for (int x = 0; x < width; ++x)
        for (int t = 0; t < 2 * scale; ++t) {
            out.Put(x, t, 60, 45, 30);
            out.Put(x, height - 1 - t, 60, 45, 30);
        }
    for (int y = 0; y < height; ++y)
        for (int t = 0; t < 2 * scale; ++t) {
            out.Put(t, y, 60, 45, 30);
            out.Put(width - 1 - t, y, 60, 45, 30);
        }
    return out;
}

} // namespace samplegen
