/*
 * Fills the arc tangent and root tables on the first call, and answers an angle with one division
 * and one lookup, the quadrant choosing sign and offset.
 */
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
    // Both operands are arranged so that the index is never negative: a = b = 1 reads entry 2048,
    // a quarter of pi, and a = b = 0 falls to minus half pi.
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

} // namespace vorlinde::sphere
