#pragma once

#include <cstdint>

#include "Vec.h"

namespace samplegen {

// An afternoon sky: a gradient from the horizon's pale haze to a deep
// zenith, a sun with its glow, and soft clouds on a layer high above the
// ground, so they shrink toward the horizon as real ones do.
class Sky {
public:
    Sky(Vec3 sunDirection, uint32_t seed, double cover);

    // Colour seen along a unit direction (the upper half; lower directions
    // are mirrored, as a calm lake shows them).
    Vec3 Colour(Vec3 dir) const;
    // The air's colour toward a direction on the level, which distant land fades into.
    Vec3 Haze(Vec3 dir) const;
    Vec3 SunDirection() const { return sun; }
    Vec3 SunLight() const { return {1.0, 0.94, 0.84}; }
    Vec3 Ambient(double up) const;

private:
    Vec3 Gradient(Vec3 dir) const;

    Vec3 sun;
    uint32_t seed;
    double cover;
};

} // namespace samplegen
