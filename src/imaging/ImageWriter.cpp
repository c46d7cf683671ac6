/*
 * Turns a top-down raster of 16, 24 or 32 bits into 8-bit channels, either in memory or as a PNG
 * or BMP file. All three routes share one row converter, whose template flag picks the channel
 * order. The file writers convert one row at a time into an atomic file and commit it only once
 * every row is written, so a failure partway never replaces an existing file.
 */
#include "imaging/ImageWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <png.h>

#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"

namespace vorlinde {

namespace {

// One row into 8-bit channels, either R,G,B (PNG) or B,G,R (BMP).
template <bool Rgb>
void ExpandRow(const uint8_t* s, int width, int depth, uint8_t* d)
{
    // Green is in the middle in both orders, so only the places of red and blue change.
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
    // Steps by the source pixel size, so the fourth byte of a 32-bit pixel is skipped.
    for (int x = 0; x < width; ++x, d += 3, s += bytes) {
        d[r] = s[2];
        d[1] = s[1];
        d[b] = s[0];
    }
}

bool Writable(const uint8_t* pixels, int width, int height, int depth)
{
    // These are the only depths ExpandRow can read. It takes width * depth / 8 bytes from each
    // row, so the caller's stride must be at least that.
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

bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height, int stride, int depth,
              std::string* error)
{
    if (!Writable(pixels, width, height, depth))
        return false;
    // The row buffer and the file are created before setjmp, because a longjmp must not skip over
    // the construction or destruction of such objects.
    std::vector<uint8_t> row(size_t(width) * 3);
    platform::CAtomicFile file;
    // Cleared so that a value found after a failure dates from this write and not from some
    // earlier call.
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
    // Without volatile, a local changed after setjmp has no dependable value once longjmp has come
    // back.
    volatile bool ok = false;
    // setjmp gives 0 on the first pass. A libpng error jumps back here with 1, which skips the
    // block and leaves ok false.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file.Stream());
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
    // Reached on success, on an encoder error and when creation failed; libpng accepts null
    // structures here.
    png_destroy_write_struct(&png, &info);
    // errno is copied before Abandon, whose own file calls could change it. A code of 0 means that
    // no system call gave a reason, so the encoder is named instead.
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

bool WriteBmp(const std::string& path, const uint8_t* pixels, int width, int height, int stride, int depth,
              std::string* error)
{
    if (!Writable(pixels, width, height, depth))
        return false;
    // Pads each row to 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * uint32_t(height);
    platform::CAtomicFile file;
    if (!file.Open(path)) {
        if (error)
            *error = file.Error();
        return false;
    }
    std::vector<uint8_t> header;
    header.push_back('B'); header.push_back('M');
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header.
    AppendLe32(header, 54 + imageBytes); AppendLe32(header, 0); AppendLe32(header, 54);
    // A positive height marks the rows as bottom-up, which the descending loop below must match.
    AppendLe32(header, 40); AppendLe32(header, uint32_t(width)); AppendLe32(header, uint32_t(height));
    AppendLe16(header, 1); AppendLe16(header, 24); AppendLe32(header, 0); AppendLe32(header, imageBytes);
    AppendLe32(header, 2835); AppendLe32(header, 2835); AppendLe32(header, 0); AppendLe32(header, 0);
    bool ok = file.Write(header.data(), header.size());
    // Converted and written a row at a time: no second copy of the frame.
    std::vector<uint8_t> row(rowBytes, 0);
    // Starts from the last raster row and stops at the first failed write. ExpandRow fills only
    // width * 3 bytes, so the padding keeps the zeros it was created with.
    for (int y = height - 1; ok && y >= 0; --y) {
        ExpandRow<false>(pixels + size_t(y) * stride, width, depth, row.data());
        ok = file.Write(row.data(), rowBytes);
    }
    // Commit is not attempted after a failed write; either way the reason comes from the file
    // object.
    if (!ok || !file.Commit()) {
        if (error)
            *error = file.Error();
        return false;
    }
    return true;
}

} // namespace vorlinde
