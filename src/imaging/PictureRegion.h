#pragma once

#include <algorithm>
#include <cstdint>

namespace vorlinde {

// A part of a picture: columns [left, right) of rows [top, bottom), top row first.
struct PictureRegion {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;

    bool Empty() const { return left >= right || top >= bottom; }
    // Whether every pixel of `inner` lies inside this region.
    bool Holds(const PictureRegion& inner) const
    {
        return inner.Empty() ||
               (left <= inner.left && inner.right <= right && top <= inner.top && inner.bottom <= bottom);
    }
    bool operator==(const PictureRegion&) const = default;
};

// The smallest region that holds both (either may be empty).
inline PictureRegion Union(const PictureRegion& a, const PictureRegion& b)
{
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace vorlinde
