#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vorlinde {

// Frames the renderers draw into start on a cache line. Their wide kernels
// store 64-byte runs of pixels per row; in a frame 16 bytes off a line, as
// the allocator's large blocks are, every run falls on two lines, and a 1080p
// cylinder frame drew 12 to 19 % slower.
inline constexpr size_t kFrameAlignment = 64;

struct FrameBufferFree {
    void operator()(uint8_t* pixels) const noexcept { std::free(pixels); }
};
using FrameBuffer = std::unique_ptr<uint8_t[], FrameBufferFree>;

// Zero-filled; null when the memory is not there.
inline FrameBuffer AllocateFrameBuffer(size_t bytes)
{
    // aligned_alloc takes whole multiples of the alignment, and at least one.
    const size_t rounded = std::max(kFrameAlignment, (bytes + kFrameAlignment - 1) / kFrameAlignment * kFrameAlignment);
    if (rounded < bytes)
        return nullptr;
    void* pixels = std::aligned_alloc(kFrameAlignment, rounded);
    if (pixels)
        std::memset(pixels, 0, rounded);
    return FrameBuffer(static_cast<uint8_t*>(pixels));
}

} // namespace vorlinde
