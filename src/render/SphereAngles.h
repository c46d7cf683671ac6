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

#include <cmath>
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

// Inline: every knot of a fine row takes two arc tangents and a root.
namespace detail {

// The table's entry of a ratio n / d with 28 fraction bits, interpolated.
inline int64_t OctantAt(const int32_t* table, int64_t ratio)
{
    const int64_t entry = ratio >> 16;
    const int64_t fraction = ratio & 0xFFFF;
    const int64_t low = table[entry];
    return (low << kFineShift) + (((table[entry + 1] - low) * fraction) >> (16 - kFineShift));
}

// atan(n / (d - n)) in fine units for 0 <= n < d: the table's ratio n / d
// with 28 fraction bits, the top 12 as the entry and the low 16 as the way
// to the next one.
inline int64_t FineOctant(const int32_t* table, int64_t n, int64_t d)
{
    // The quotient through a double division, which is many times quicker
    // than a 64-bit integer one, then made exact: it is off by at most one.
    const uint64_t num = static_cast<uint64_t>(n) << 28;
    const uint64_t den = static_cast<uint64_t>(d);
    uint64_t q = static_cast<uint64_t>(static_cast<double>(num) / static_cast<double>(den));
    // Without branches: which way it is off follows the rounding, which no
    // predictor guesses.
    const int64_t rest = static_cast<int64_t>(num - q * den);
    q += static_cast<uint64_t>(rest >= static_cast<int64_t>(den)) - static_cast<uint64_t>(rest < 0);
    return OctantAt(table, static_cast<int64_t>(q));
}

} // namespace detail

// FineAtan2(a, b) for b != 0 from the octant's angle, FineOctant(|a|, |a| + |b|):
// every quadrant asks for that one.
inline int64_t FineQuadrant(int64_t a, int64_t b, int64_t octant)
{
    if (b > 0)
        return a > 0 ? octant : -octant;
    return a < 0 ? octant - kFinePi : kFinePi - octant;
}

// atan2(a, b) in 2^-30 radian, for |a| and |b| below 2^33.
inline int64_t FineAtan2(const int32_t* table, int64_t a, int64_t b)
{
    if (b > 0) {
        if (a > 0)
            return detail::FineOctant(table, a, a + b);
        return -detail::FineOctant(table, -a, b - a);
    }
    if (b == 0)
        return a > 0 ? kFineHalfPi : -kFineHalfPi;
    if (a < 0)
        return detail::FineOctant(table, -a, -a - b) - kFinePi;
    return kFinePi - detail::FineOctant(table, a, a - b);
}

// floor(sqrt(v)), exact for every 64-bit v.
inline uint64_t IntegerSqrt(uint64_t v)
{
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    // The double's rounding can leave r one off either way: put right without
    // branches while (r + 1)^2 fits; the loops then stop at once.
    if (r < UINT32_MAX) {
        r -= static_cast<uint64_t>(r * r > v);
        r += static_cast<uint64_t>((r + 1) * (r + 1) <= v);
    }
    while (r > 0 && (r > UINT32_MAX || r * r > v))
        --r;
    while (r < UINT32_MAX && (r + 1) * (r + 1) <= v)
        ++r;
    return r;
}


} // namespace vorlinde::sphere
