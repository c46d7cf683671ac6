#include "ObjectMovie.h"

#include "Noise.h"
#include "Parallel.h"
#include "Vec.h"

namespace samplegen {

namespace {

constexpr double kTop = 0.97;

// Radius of the vase at height y: foot, belly, neck and lip.
double Profile(double y)
{
    auto bump = [](double v, double at, double width) { return std::exp(-((v - at) / width) * ((v - at) / width)); };
    return 0.12 + 0.26 * bump(y, 0.38, 0.22) + 0.07 * bump(y, 0.95, 0.05) + 0.09 * bump(y, 0.02, 0.05);
}

// Distance to the vase (a lower bound: the profile's slope is under one).
double Distance(Vec3 p)
{
    const double radial = Hyp(p.x, p.z);
    double d = (radial - Profile(std::clamp(p.y, 0.0, kTop))) * 0.7;
    d = std::max({d, -p.y, p.y - kTop});
    // The mouth is open.
    if (p.y > 0.75)
        d = std::max(d, -(radial - Profile(p.y) + 0.03) * 0.7);
    return d;
}

Vec3 Gradient(Vec3 p)
{
    const double e = 0.0015;
    return Normalize(Vec3{Distance(p + Vec3{e, 0, 0}) - Distance(p - Vec3{e, 0, 0}),
                          Distance(p + Vec3{0, e, 0}) - Distance(p - Vec3{0, e, 0}),
                          Distance(p + Vec3{0, 0, e}) - Distance(p - Vec3{0, 0, e})});
}

// The glaze: terracotta with black bands, a wave frieze and one pale
// medallion, so each frame shows how far the vase has turned.
Vec3 Glaze(Vec3 p, double turn)
{
    const double phi = std::atan2(p.z, p.x) + turn;
    const Vec3 clay{0.78, 0.42, 0.22}, black{0.06, 0.05, 0.05}, cream{0.92, 0.85, 0.66};
    if (Hyp(p.x, p.z) < Profile(p.y) - 0.02)
        return clay * 0.35; // inside the mouth
    if (p.y > 0.76 || p.y < 0.09)
        return black;
    if (std::abs(p.y - 0.22) < 0.012 || std::abs(p.y - 0.58) < 0.012)
        return black;
    if (p.y > 0.26 && p.y < 0.54) {
        double a = phi - 2 * kPi * std::floor(phi / (2 * kPi));
        const double u = (a - kPi) * 0.36, v = p.y - 0.40;
        if (u * u + v * v < 0.085 * 0.085)
            return Hyp(u, v) > 0.07 ? black : cream;
        if (std::sin(a * 9 + std::sin(p.y * 40) * 1.5) > 0.55)
            return black;
    }
    return clay * (0.9 + 0.15 * Noise2(phi * 20, p.y * 60, 4));
}

Vec3 Shade(Vec3 origin, Vec3 dir, double turn)
{
    const Vec3 key = Normalize(Vec3{-0.6, 0.7, 0.5}), fill = Normalize(Vec3{0.8, 0.2, 0.4});
    // March only inside the vase's bounding cylinder.
    const double a = dir.x * dir.x + dir.z * dir.z, b = 2 * (origin.x * dir.x + origin.z * dir.z);
    const double c = origin.x * origin.x + origin.z * origin.z - 0.42 * 0.42;
    const double disc = b * b - 4 * a * c;
    if (disc > 0) {
        double t = std::max(0.0, (-b - std::sqrt(disc)) / (2 * a));
        double tEnd = (-b + std::sqrt(disc)) / (2 * a);
        // ... and between its foot and its lip.
        if (std::abs(dir.y) > 1e-9) {
            const double t0 = (0 - origin.y) / dir.y, t1 = (kTop - origin.y) / dir.y;
            t = std::max(t, std::min(t0, t1));
            tEnd = std::min(tEnd, std::max(t0, t1));
        }
        for (int i = 0; i < 120 && t < tEnd; ++i) {
            const Vec3 p = origin + dir * t;
            const double d = Distance(p);
            if (d < 0.0005) {
                const Vec3 n = Gradient(p);
                const Vec3 albedo = Glaze(p, turn);
                const double diffuse = std::max(0.0, Dot(n, key)) + 0.35 * std::max(0.0, Dot(n, fill));
                const Vec3 half = Normalize(key - dir);
                const double specular = std::pow(std::max(0.0, Dot(n, half)), 60) * 0.6;
                const double rim = std::pow(1 - std::max(0.0, -Dot(n, dir)), 3) * 0.25;
                const double occlusion = 0.55 + 0.45 * Clamp01(p.y * 6);
                return albedo * ((diffuse * 0.85 + 0.22) * occlusion) + Vec3{1, 1, 1} * (specular + rim);
            }
            t += d;
        }
    }
    // The turntable and the studio wall behind.
    if (dir.y < 0) {
        const double t = -origin.y / dir.y;
        const Vec3 p = origin + dir * t;
        const double r = Hyp(p.x, p.z);
        if (r < 1.3) {
            // A soft shadow thrown away from the key light.
            const double sx = p.x + key.x * 0.35, sz = p.z + key.z * 0.35;
            const double shadow = 1 - 0.55 * SmoothStep(0.5, 0.15, Hyp(sx, sz));
            const double edge = r > 1.26 ? 0.6 : 1.0;
            return Vec3{0.36, 0.27, 0.20} * (shadow * edge * (0.85 + 0.15 * Noise2(p.x * 30, p.z * 3, 5)));
        }
    }
    return Mix(Vec3{0.34, 0.36, 0.40}, Vec3{0.72, 0.74, 0.78}, Clamp01(0.5 + dir.y * 2.5));
}

} // namespace

Canvas PaintVaseMovie(int width, int frameHeight, int frames, int threads)
{
    Canvas out(width, frameHeight * frames);
    const Vec3 origin{0, 1.25, 3.1}, target{0, 0.45, 0};
    const Vec3 forward = Normalize(target - origin);
    const Vec3 right = Normalize(Cross(forward, Vec3{0, 1, 0}));
    const Vec3 up = Cross(right, forward);
    const double scale = std::tan(15 * kPi / 180) / (frameHeight * 0.5);
    ParallelFor(frames * frameHeight, threads, [&](int row) {
        const int f = row / frameHeight, y = row % frameHeight;
        // Turns the same way as the frames step when dragged to the right.
        const double turn = -2 * kPi * f / frames;
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5 - width * 0.5) * scale, v = (frameHeight * 0.5 - y - 0.5) * scale;
            const Vec3 c = Shade(origin, Normalize(forward + right * u + up * v), turn);
            const double dither = Hash01(x, row, 17) - 0.5;
            auto byte = [&](double v) { return int(std::clamp(v * 255 + dither, 0.0, 255.0)); };
            out.Put(x, row, byte(c.x), byte(c.y), byte(c.z));
        }
    });
    return out;
}

} // namespace samplegen
