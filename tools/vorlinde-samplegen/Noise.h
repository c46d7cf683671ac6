#pragma once

#include <cstdint>

namespace samplegen {

namespace noise {

inline uint32_t Mix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// A shuffled table of lattice values: two lookups a point instead of a
// full integer hash. The lattice repeats every 256 cells, further than any
// field here is looked at.
struct LatticeTable {
    uint8_t perm[512];
    float value[256];
    LatticeTable();
};
extern const LatticeTable kTable;

inline double Lattice(int32_t x, int32_t y, uint32_t seed)
{
    return kTable.value[kTable.perm[kTable.perm[(x + int32_t(seed * 73U)) & 255] + ((y + int32_t(seed * 151U)) & 255)]];
}

// floor without the library call the baseline instruction set needs for it.
inline int32_t Floor(double v)
{
    const int32_t i = int32_t(v);
    return i - (v < i);
}

inline double Fade(double t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

} // namespace noise

// Value noise on an integer lattice, smooth (quintic) between lattice points,
// in [0, 1]; the seed picks an unrelated field. Inline: the painters ask for
// it hundreds of millions of times.
inline double Noise2(double x, double y, uint32_t seed)
{
    using namespace noise;
    const int32_t ix = Floor(x), iy = Floor(y);
    const double u = Fade(x - ix), v = Fade(y - iy);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

// Fractal sums of Noise2, each octave at twice the frequency and gain times
// the weight of the one before; normalised to [0, 1].
double Fbm2(double x, double y, int octaves, uint32_t seed, double gain = 0.5);

// Sharp crests where the noise crosses its middle, for mountain ridges; [0, 1].
double Ridged2(double x, double y, int octaves, uint32_t seed);

// A hash of integers to [0, 1), for placing things and for dither.
inline double Hash01(int32_t a, int32_t b, uint32_t seed)
{
    return noise::Mix(uint32_t(a) * 0x8da6b343U ^ uint32_t(b) * 0xd8163841U ^ seed * 0xcb1ab31fU) * (1.0 / 4294967296.0);
}

} // namespace samplegen
