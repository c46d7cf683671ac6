#pragma once

// Writes JPEG fixtures with the library's compressor.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace vorlinde::test {

struct JpegSpec {
    uint32_t width = 8;
    uint32_t height = 8;
    int components = 3;                    // 1 grey, 3 RGB, 4 CMYK
    J_COLOR_SPACE input = JCS_RGB;         // of the samples given
    J_COLOR_SPACE stored = JCS_UNKNOWN;    // JCS_UNKNOWN: the library's default
    int quality = 95;
    bool progressive = false;
    bool fullChroma = false;               // 4:4:4 instead of the default 4:2:0
    int lumaH = 0, lumaV = 0;              // the first component's sampling factors (0: as above)
    int restartRows = 0;                   // restart markers every this many MCU rows (0: none)
    bool arithmetic = false;
};

// The bytes a compressor writes to memory while `write` runs it (up to
// jpeg_finish_compress).
inline std::vector<uint8_t> CompressToMemory(const std::function<void(jpeg_compress_struct&)>& write)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    write(cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Samples row by row, top row first, `components` bytes per pixel.
inline std::vector<uint8_t> EncodeJpeg(const JpegSpec& spec, const std::vector<uint8_t>& samples)
{
    return CompressToMemory([&](jpeg_compress_struct& cinfo) {
        cinfo.image_width = spec.width;
        cinfo.image_height = spec.height;
        cinfo.input_components = spec.components;
        cinfo.in_color_space = spec.input;
        jpeg_set_defaults(&cinfo);
        if (spec.stored != JCS_UNKNOWN)
            jpeg_set_colorspace(&cinfo, spec.stored);
        jpeg_set_quality(&cinfo, spec.quality, TRUE);
        if (spec.fullChroma) {
            for (int c = 0; c < cinfo.num_components; ++c)
                cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
        }
        if (spec.lumaH)
            cinfo.comp_info[0].h_samp_factor = spec.lumaH;
        if (spec.lumaV)
            cinfo.comp_info[0].v_samp_factor = spec.lumaV;
        cinfo.restart_in_rows = spec.restartRows;
        cinfo.arith_code = spec.arithmetic;
        if (spec.progressive)
            jpeg_simple_progression(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        const size_t rowBytes = size_t{spec.width} * spec.components;
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<uint8_t*>(samples.data() + cinfo.next_scanline * rowBytes);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
    });
}

// Samples from a function of (x, y, component).
inline std::vector<uint8_t> MakeSamples(uint32_t width, uint32_t height, int components,
                                        const std::function<uint8_t(uint32_t, uint32_t, int)>& sample)
{
    std::vector<uint8_t> out(size_t{width} * height * components);
    // One running index works because the loops follow storage order: at width 2 with 3
    // components, sample(1, 0, 2) lands at index 5.
    size_t i = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                out[i++] = sample(x, y, c);
    return out;
}

} // namespace vorlinde::test
