#include "Sky.h"

#include "Noise.h"

namespace samplegen {

namespace {

constexpr double kCloudHeight = 1800; // metres above the eye
constexpr double kCloudScale = 1.0 / 2600;

} // namespace

Sky::Sky(Vec3 sunDirection, uint32_t seed, double cover) : sun(Normalize(sunDirection)), seed(seed), cover(cover)
{
}

Vec3 Sky::Gradient(Vec3 dir) const
{
    const double up = std::max(0.0, dir.y);
    const Vec3 horizon{0.78, 0.85, 0.92}, zenith{0.20, 0.40, 0.76};
    Vec3 c = Mix(horizon, zenith, std::sqrt(up));
    const double toSun = std::max(0.0, Dot(dir, sun));
    // Warm glow around the sun, and a brighter band low above the horizon.
    const double s2 = toSun * toSun, s4 = s2 * s2, s12 = s4 * s4 * s4;
    const double low = (1 - up) * (1 - up), low8 = low * low * low * low;
    c = c + Vec3{0.45, 0.36, 0.22} * (s12 * 0.55);
    c = c + Vec3{0.10, 0.08, 0.05} * (low8 * (0.5 + 0.5 * toSun));
    return c;
}

Vec3 Sky::Haze(Vec3 dir) const
{
    return Gradient(Normalize(Vec3{dir.x, 0.02, dir.z}));
}

Vec3 Sky::Ambient(double up) const
{
    return Mix(Vec3{0.30, 0.32, 0.30}, Vec3{0.42, 0.52, 0.66}, Clamp01(0.5 + 0.5 * up));
}

Vec3 Sky::Colour(Vec3 dir) const
{
    if (dir.y < 0)
        dir.y = -dir.y;
    Vec3 c = Gradient(dir);
    const double toSun = Dot(dir, sun);
    if (toSun > 0.99996) // the disc, about half a degree across
        return Vec3{1.6, 1.5, 1.3};
    if (toSun > 0.99)
        c = c + Vec3{1, 0.95, 0.85} * (std::exp((toSun - 1) * 900) * 0.9);
    if (dir.y < 0.004)
        return c;
    // The cloud layer, where this direction meets it.
    const double reach = kCloudHeight / dir.y;
    const double px = dir.x * reach * kCloudScale + 40.0, pz = dir.z * reach * kCloudScale - 13.0;
    const double n = Fbm2(px, pz, 4, seed, 0.52);
    const double density = SmoothStep(1 - cover, 1 - cover + 0.28, n);
    if (density <= 0)
        return c;
    // Thicker cloud toward the sun is darker on this side.
    const double step = 0.06;
    const double ahead = Fbm2(px + sun.x * step, pz + sun.z * step, 2, seed, 0.52);
    const double shade = Clamp01(0.5 + (n - ahead) * 6);
    const Vec3 lit{1.0, 0.98, 0.95}, dark{0.60, 0.64, 0.72};
    Vec3 cloud = Mix(dark, lit, shade);
    const double s2 = std::max(0.0, toSun) * std::max(0.0, toSun);
    cloud = cloud + Vec3{0.3, 0.25, 0.15} * (s2 * s2 * s2 * 0.5);
    // Far clouds melt into the haze.
    const double far = SmoothStep(0.004, 0.25, dir.y);
    return Mix(c, cloud, density * (0.35 + 0.6 * far));
}

} // namespace samplegen
