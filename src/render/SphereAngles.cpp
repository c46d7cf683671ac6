#include "render/SphereAngles.h"

#include <cmath>

namespace vorlinde::sphere {

const Tables& SharedTables()
{
    static const Tables tables = [] {
        Tables t{};
        for (int k = 0; k < kAtanEntries; ++k)
            t.atan[k] = static_cast<int32_t>(std::atan(k / static_cast<double>(4096 - k)) * 1048576.0);
        t.atan[kAtanEntries] = kFixHalfPi;
        for (int k = 0; k < kSqrtEntries - 1; ++k) {
            const double ratio = k / 2048.0;
            t.sqrt[k] = static_cast<int32_t>(std::sqrt(1.0 + ratio * ratio) * 256.0);
        }
        t.sqrt[kSqrtEntries - 1] = 362;
        return t;
    }();
    return tables;
}

int32_t FixAtan2(const int32_t* table, int64_t a, int64_t b)
{
    if (b > 0) {
        if (a > 0)
            return table[(a * 4096) / (a + b)];
        return -table[-((a * 4096) / (b - a))];
    }
    if (b == 0)
        return a > 0 ? kFixHalfPi : -kFixHalfPi;
    if (a < 0)
        return table[(a * 4096) / (a + b)] - kFixPi;
    return kFixPi - table[-((a * 4096) / (b - a))];
}

namespace {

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
    const int64_t rest = static_cast<int64_t>(num - q * den);
    if (rest < 0)
        --q;
    else if (rest >= static_cast<int64_t>(den))
        ++q;
    const int64_t ratio = static_cast<int64_t>(q);
    const int64_t entry = ratio >> 16;
    const int64_t fraction = ratio & 0xFFFF;
    const int64_t low = table[entry];
    return (low << kFineShift) + (((table[entry + 1] - low) * fraction) >> (16 - kFineShift));
}

} // namespace

int64_t FineAtan2(const int32_t* table, int64_t a, int64_t b)
{
    if (b > 0) {
        if (a > 0)
            return FineOctant(table, a, a + b);
        return -FineOctant(table, -a, b - a);
    }
    if (b == 0)
        return a > 0 ? kFineHalfPi : -kFineHalfPi;
    if (a < 0)
        return FineOctant(table, -a, -a - b) - kFinePi;
    return kFinePi - FineOctant(table, a, a - b);
}

uint64_t IntegerSqrt(uint64_t v)
{
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    // The double's rounding can leave r one off either way.
    while (r > 0 && (r > UINT32_MAX || r * r > v))
        --r;
    while (r < UINT32_MAX && (r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

} // namespace vorlinde::sphere
