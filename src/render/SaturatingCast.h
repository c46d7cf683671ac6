#pragma once

#include <cmath>
#include <cstdint>

namespace vorlinde {

// Truncation toward zero of a double into [lo, hi]; NaN becomes 0. The
// renderers' fixed-point setup converts angles and scales that a careless
// caller can push out of range, and a plain cast of such a value is undefined.
inline int64_t TruncClamped(double value, int64_t lo, int64_t hi)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(lo)) {
        return lo;
    }
    if (value >= static_cast<double>(hi)) {
        return hi;
    }
    return static_cast<int64_t>(value);
}

inline int32_t TruncToInt32(double value)
{
    return static_cast<int32_t>(TruncClamped(value, INT32_MIN, INT32_MAX));
}

} // namespace vorlinde
