#pragma once

// A synthetic panorama JPEG written once per run to the temporary folder and
// removed at exit, for the benchmarks that read pictures.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>

namespace vorlinde::bench {

// A panorama-like texture: smooth gradients, stripes and fine noise, so the
// file has the entropy of a photograph rather than of a flat colour.
inline void TextureRow(uint32_t y, uint32_t width, std::vector<uint8_t>& row)
{
    uint32_t seed = y * 2654435761u;
    for (uint32_t x = 0; x < width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = static_cast<int>(seed >> 27) - 16;
        const double wave = std::sin(x * 0.013) * std::cos(y * 0.021) * 60.0;
        const int base = static_cast<int>(100 + wave + ((x / 40 + y / 25) % 2) * 30);
        for (int c = 0; c < 3; ++c) {
            const int v = base + noise + c * 25 - static_cast<int>(y / 20);
            row[3 * x + c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
}

// Written once per run at quality 90, removed at exit.
class SyntheticJpeg {
public:
    SyntheticJpeg(uint32_t width, uint32_t height)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlinde-bench-XXXXXX.jpg").string();
        const int fd = mkstemps(pattern.data(), 4);
        if (fd < 0)
            return;
        std::FILE* file = fdopen(fd, "wb");
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, file);
        cinfo.image_width = width;
        cinfo.image_height = height;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<uint8_t> row(size_t{width} * 3);
        while (cinfo.next_scanline < height) {
            TextureRow(cinfo.next_scanline, width, row);
            JSAMPROW p = row.data();
            jpeg_write_scanlines(&cinfo, &p, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(file);
        path_ = pattern;
    }
    ~SyntheticJpeg()
    {
        if (!path_.empty())
            std::remove(path_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace vorlinde::bench
