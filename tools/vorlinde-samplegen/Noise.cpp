#include "Noise.h"

#include <cmath>
#include <utility>

namespace samplegen {

namespace {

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
    LatticeTable()
    {
        for (int i = 0; i < 256; ++i) {
            perm[i] = uint8_t(i);
            value[i] = float(Mix(uint32_t(i) * 0x9e3779b9U + 1) * (1.0 / 4294967296.0));
        }
        for (int i = 255; i > 0; --i) {
            const int j = int(Mix(uint32_t(i) + 77) % uint32_t(i + 1));
            std::swap(perm[i], perm[j]);
        }
        for (int i = 0; i < 256; ++i)
            perm[256 + i] = perm[i];
    }
};
const LatticeTable kTable;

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

} // namespace

double Hash01(int32_t a, int32_t b, uint32_t seed)
{
    return Mix(uint32_t(a) * 0x8da6b343U ^ uint32_t(b) * 0xd8163841U ^ seed * 0xcb1ab31fU) * (1.0 / 4294967296.0);
}

double Noise2(double x, double y, uint32_t seed)
{
    const int32_t ix = Floor(x), iy = Floor(y);
    const double u = Fade(x - ix), v = Fade(y - iy);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

double Fbm2(double x, double y, int octaves, uint32_t seed, double gain)
{
    double sum = 0, weight = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * Noise2(x, y, seed + uint32_t(i) * 1013U);
        total += weight;
        weight *= gain;
        // Rotated between octaves so the lattice does not line up.
        const double nx = 1.6 * x - 1.2 * y, ny = 1.2 * x + 1.6 * y;
        x = nx + 17.3;
        y = ny - 9.1;
    }
    return sum / total;
}

double Ridged2(double x, double y, int octaves, uint32_t seed)
{
    double sum = 0, weight = 1, total = 0, previous = 1;
    for (int i = 0; i < octaves; ++i) {
        double n = 1 - std::abs(Noise2(x, y, seed + uint32_t(i) * 7919U) * 2 - 1);
        n *= n;
        // Finer crests grow mainly on the coarser ones.
        sum += weight * n * previous;
        total += weight;
        previous = n;
        weight *= 0.5;
        const double nx = 1.6 * x - 1.2 * y, ny = 1.2 * x + 1.6 * y;
        x = nx + 5.7;
        y = ny + 21.4;
    }
    return sum / total;
}

} // namespace samplegen
