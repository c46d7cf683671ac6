#include "imaging/ImageWriter.h"

#include <cstdio>
#include <memory>

#include <png.h>

namespace vorlinde {

namespace {

// One row into 8-bit channels, either R,G,B (PNG) or B,G,R (BMP).
template <bool Rgb>
void ExpandRow(const uint8_t* s, int width, int depth, uint8_t* d)
{
    constexpr int r = Rgb ? 0 : 2;
    constexpr int b = Rgb ? 2 : 0;
    if (depth == 16) {
        for (int x = 0; x < width; ++x, d += 3) {
            const unsigned v = s[2 * x] | (s[2 * x + 1] << 8);
            const unsigned blue = v & 31, green = (v >> 5) & 31, red = (v >> 10) & 31;
            d[r] = uint8_t((red << 3) | (red >> 2));
            d[1] = uint8_t((green << 3) | (green >> 2));
            d[b] = uint8_t((blue << 3) | (blue >> 2));
        }
        return;
    }
    const int bytes = depth / 8;
    for (int x = 0; x < width; ++x, d += 3, s += bytes) {
        d[r] = s[2];
        d[1] = s[1];
        d[b] = s[0];
    }
}

bool Writable(const uint8_t* pixels, int width, int height, int depth)
{
    return pixels && width > 0 && height > 0 && (depth == 16 || depth == 24 || depth == 32);
}

} // namespace

std::vector<uint8_t> ToRgb888(const uint8_t* pixels, int width, int height, int stride, int depth)
{
    std::vector<uint8_t> out(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        ExpandRow<true>(pixels + size_t(y) * stride, width, depth, out.data() + size_t(y) * width * 3);
    return out;
}

bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height, int stride, int depth)
{
    if (!Writable(pixels, width, height, depth))
        return false;
    std::vector<uint8_t> row(size_t(width) * 3);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        // Rendered views compress well enough at zlib's quickest level with
        // the left-neighbour filter; libpng's defaults (level 6, every filter
        // tried on every row) cost five times the whole render.
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            ExpandRow<true>(pixels + size_t(y) * stride, width, depth, row.data());
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    const bool closed = std::fclose(file) == 0;
    return closed && ok;
}

namespace {
void Put16(std::FILE* f, unsigned v) { std::fputc(v & 255, f); std::fputc((v >> 8) & 255, f); }
void Put32(std::FILE* f, uint32_t v) { Put16(f, v & 0xFFFF); Put16(f, v >> 16); }
} // namespace

bool WriteBmp(const std::string& path, const uint8_t* pixels, int width, int height, int stride, int depth)
{
    if (!Writable(pixels, width, height, depth))
        return false;
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * uint32_t(height);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fputc('B', f); std::fputc('M', f);
    Put32(f, 54 + imageBytes); Put32(f, 0); Put32(f, 54);
    Put32(f, 40); Put32(f, uint32_t(width)); Put32(f, uint32_t(height));
    Put16(f, 1); Put16(f, 24); Put32(f, 0); Put32(f, imageBytes);
    Put32(f, 2835); Put32(f, 2835); Put32(f, 0); Put32(f, 0);
    std::vector<uint8_t> row(rowBytes, 0);
    for (int y = height - 1; y >= 0; --y) {
        ExpandRow<false>(pixels + size_t(y) * stride, width, depth, row.data());
        std::fwrite(row.data(), 1, rowBytes, f);
    }
    return std::fclose(f) == 0;
}

} // namespace vorlinde
