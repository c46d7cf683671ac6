#include "imaging/ImageWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <png.h>

#include "platform/AtomicFile.h"

namespace vorlinde {

std::vector<uint8_t> ToRgb888(const uint8_t* pixels, int width, int height, int stride, int depth)
{
    std::vector<uint8_t> out(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = pixels + size_t(y) * stride;
        uint8_t* d = out.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x, d += 3) {
            if (depth == 16) {
                unsigned v = s[2 * x] | (s[2 * x + 1] << 8);
                unsigned b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
                d[0] = uint8_t((r << 3) | (r >> 2));
                d[1] = uint8_t((g << 3) | (g >> 2));
                d[2] = uint8_t((b << 3) | (b >> 2));
            } else {
                const uint8_t* p = s + size_t(x) * (depth / 8);
                d[0] = p[2];
                d[1] = p[1];
                d[2] = p[0];
            }
        }
    }
    return out;
}

bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height, int stride, int depth,
              std::string* error)
{
    if (!pixels || width <= 0 || height <= 0 || (depth != 16 && depth != 24 && depth != 32))
        return false;
    std::vector<uint8_t> rgb = ToRgb888(pixels, width, height, stride, depth);
    platform::CAtomicFile file;
    errno = 0;
    if (!file.Open(path)) {
        if (error)
            *error = file.Error();
        return false;
    }
    // Errors come back through the one message of the caller, not the library's own line.
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file.Stream());
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, rgb.data() + size_t(y) * width * 3);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        // The library stops at a short write; errno still says why.
        const int code = errno;
        file.Abandon();
        if (error)
            *error = std::string("cannot write: ") + (code ? std::strerror(code) : "the PNG encoder failed");
        return false;
    }
    if (!file.Commit()) {
        if (error)
            *error = file.Error();
        return false;
    }
    return true;
}

namespace {
void Put16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(uint8_t(v & 255));
    out.push_back(uint8_t((v >> 8) & 255));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
} // namespace

bool WriteBmp(const std::string& path, const uint8_t* pixels, int width, int height, int stride, int depth,
              std::string* error)
{
    if (!pixels || width <= 0 || height <= 0 || (depth != 16 && depth != 24 && depth != 32))
        return false;
    std::vector<uint8_t> rgb = ToRgb888(pixels, width, height, stride, depth);
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * uint32_t(height);
    std::vector<uint8_t> f;
    f.reserve(54 + size_t(imageBytes));
    f.push_back('B'); f.push_back('M');
    Put32(f, 54 + imageBytes); Put32(f, 0); Put32(f, 54);
    Put32(f, 40); Put32(f, uint32_t(width)); Put32(f, uint32_t(height));
    Put16(f, 1); Put16(f, 24); Put32(f, 0); Put32(f, imageBytes);
    Put32(f, 2835); Put32(f, 2835); Put32(f, 0); Put32(f, 0);
    std::vector<uint8_t> row(rowBytes, 0);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* s = rgb.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = s[3 * x + 2];
            row[3 * x + 1] = s[3 * x + 1];
            row[3 * x + 2] = s[3 * x];
        }
        f.insert(f.end(), row.begin(), row.end());
    }
    return platform::WriteFileAtomically(path, f.data(), f.size(), error);
}

} // namespace vorlinde
