/*
 * Encodes an RGB canvas as a JPEG with libjpeg, one row at a time. The data goes to an atomic file
 * that is committed only after the encoder has finished. libjpeg's fatal error handler must not
 * return, so OnError jumps back into WriteJpeg, which frees the compressor and answers false.
 */
#include "Canvas.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/AtomicFile.h"

namespace samplegen {

namespace {

// base must stay the first member, because OnError casts libjpeg's pointer to it back to the whole
// struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

} // namespace

bool WriteJpeg(const Canvas& c, const std::string& path, int quality)
{
    // Written whole or not at all: a half picture would pass for a sample.
    vorlinde::platform::CAtomicFile output;
    if (!output.Open(path))
        return false;
    std::FILE* file = output.Stream();
    jpeg_compress_struct info;
    ErrorManager error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnError;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(c.width);
    info.image_height = JDIMENSION(c.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&c.rgb[size_t(info.next_scanline) * c.width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return output.Commit();
}

} // namespace samplegen
