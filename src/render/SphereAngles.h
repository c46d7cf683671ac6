#pragma once

// Fixed-point angles of the sphere renderer, from two small tables shared by
// every instance.
//
// Classic units are 1/1048576 radian (pi = 3294198). FixAtan2 looks the arc
// tangent up in a 4096-entry table indexed by a / (a + b), which maps the
// tangent a / b of the first octant pair onto [0, 1); the other quadrants
// follow from symmetry.
//
// Fine units are 2^-30 radian. FineAtan2 forms the same quotient with 16 more
// bits, takes the table entry below it and interpolates linearly to the next
// one. The table's entries are exact to 2^-20 radian and the curve's bend
// between two entries stays below 2^-26 radian, so a fine angle is good to
// about one millionth of a radian: a twentieth of a pixel of a picture
// 100 000 columns wide.

#include <cstdint>

namespace vorlinde::sphere {

constexpr int32_t kFixPi = 3294198;
constexpr int32_t kFixHalfPi = 1647099;
constexpr int kAtanEntries = 4096;
constexpr int kSqrtEntries = 2049;

constexpr int kFineShift = 10;  // fine units per classic unit: 2^10
constexpr int64_t kFinePi = int64_t{kFixPi} << kFineShift;
constexpr int64_t kFineHalfPi = int64_t{kFixHalfPi} << kFineShift;

struct Tables {
    // atan(k / (4096 - k)) x 2^20, truncated; entry 4096 is pi / 2 so that the
    // interpolation of the last step has an upper end.
    int32_t atan[kAtanEntries + 1];
    // sqrt(1 + (k / 2048)^2) x 256, truncated; entry 2048 is 362.
    int32_t sqrt[kSqrtEntries];
};

// Built on first use; safe to call from several threads.
const Tables& SharedTables();

// atan2(a, b) in 2^-20 radian; integer divisions truncate toward zero.
int32_t FixAtan2(const int32_t* atan, int64_t a, int64_t b);

// atan2(a, b) in 2^-30 radian, for |a| and |b| below 2^33.
int64_t FineAtan2(const int32_t* atan, int64_t a, int64_t b);

// floor(sqrt(v)), exact for every 64-bit v.
uint64_t IntegerSqrt(uint64_t v);

} // namespace vorlinde::sphere
