#pragma once

#include <cstdint>

namespace samplegen {

// Value noise on an integer lattice, smooth (quintic) between lattice points,
// in [0, 1]; the seed picks an unrelated field.
double Noise2(double x, double y, uint32_t seed);

// Fractal sums of Noise2, each octave at twice the frequency and gain times
// the weight of the one before; normalised to [0, 1].
double Fbm2(double x, double y, int octaves, uint32_t seed, double gain = 0.5);

// Sharp crests where the noise crosses its middle, for mountain ridges; [0, 1].
double Ridged2(double x, double y, int octaves, uint32_t seed);

// A hash of integers to [0, 1), for placing things and for dither.
double Hash01(int32_t a, int32_t b, uint32_t seed);

} // namespace samplegen
