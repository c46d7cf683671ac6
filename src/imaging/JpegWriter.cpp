/*
 * Compresses a top-down blue-green-red raster held in memory into a JPEG byte vector with libjpeg.
 * Rows go to the compressor one at a time, swapped to RGB first when the library lacks its BGR
 * input extension. A fatal library error jumps out of the C code back into EncodeJpegBgr, which
 * then returns false with an empty result.
 */
#include "imaging/JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace vorlinde {

namespace {

// The error manager comes first so that the library's err pointer can be cast back to the whole
// struct.
struct ErrorExit {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

// Replaces the library's handler for warnings and trace messages, so neither is printed nor
// counted.
void Silent(j_common_ptr, int) {}

} // namespace

bool EncodeJpegBgr(const uint8_t* pixels, int stride, int width, int height, int quality,
                   std::vector<uint8_t>& out)
{
    out.clear();
    if (!pixels || width <= 0 || height <= 0 || stride < width * 3)
        return false;
    jpeg_compress_struct info;
    ErrorExit error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnError;
    error.base.emit_message = Silent;
    // Both live outside the jump so that the failure path can release them.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> rgb;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        out.clear();
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
#ifdef JCS_EXTENSIONS
    info.in_color_space = JCS_EXT_BGR;
#else
    info.in_color_space = JCS_RGB;
    rgb.resize(size_t(width) * 3);
#endif
    jpeg_set_defaults(&info);
    // Out-of-range qualities are clamped, so 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const uint8_t* row = pixels + size_t(info.next_scanline) * size_t(stride);
        JSAMPROW line;
#ifdef JCS_EXTENSIONS
        line = const_cast<JSAMPROW>(row);
#else
        for (int x = 0; x < width; ++x) {
            rgb[size_t(x) * 3] = row[x * 3 + 2];
            rgb[size_t(x) * 3 + 1] = row[x * 3 + 1];
            rgb[size_t(x) * 3 + 2] = row[x * 3];
        }
        line = rgb.data();
#endif
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are final only once jpeg_finish_compress has flushed the destination.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

} // namespace vorlinde
