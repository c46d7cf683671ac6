#pragma once

#include <cstdint>
#include <vector>

namespace vorlinde {

// Encodes a rectangle of a 24-bit B,G,R raster (rows top first, `stride`
// bytes apart) as a baseline JPEG of the given quality (1..100) into `out`.
// False when the rectangle is empty or the encoder fails; out is then empty.
bool EncodeJpegBgr(const uint8_t* pixels, int stride, int width, int height, int quality,
                   std::vector<uint8_t>& out);

} // namespace vorlinde
