#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlinde {

// Expands a raster of 16 (5-5-5), 24 (B,G,R) or 32 (B,G,R,x) bits into packed
// 8-bit R,G,B rows, top row first. A 5-bit channel v becomes (v << 3) | (v >> 2).
std::vector<uint8_t> ToRgb888(const uint8_t* pixels, int width, int height, int stride, int depth);

// Writes the raster as an 8-bit RGB PNG or as a 24-bit bottom-up BMP, whole
// or not at all (platform::CAtomicFile); false on failure, with the reason in
// *error when given, and an existing file at path is then left as it was.
bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height, int stride, int depth,
              std::string* error = nullptr);
bool WriteBmp(const std::string& path, const uint8_t* pixels, int width, int height, int stride, int depth,
              std::string* error = nullptr);

} // namespace vorlinde
