#include "Noise.h"

#include <cmath>
#include <utility>

namespace samplegen {

namespace noise {

LatticeTable::LatticeTable()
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

const LatticeTable kTable;

} // namespace noise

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
