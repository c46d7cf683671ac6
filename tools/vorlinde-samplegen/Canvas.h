#pragma once

#include <string>
#include <vector>

namespace samplegen {

// An RGB picture, 8 bits a channel, rows top to bottom.
struct Canvas {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    Canvas() = default;
    Canvas(int w, int h) : width(w), height(h), rgb(size_t(w) * h * 3) {}

    // Columns wrap around, as in a panorama; rows outside are dropped.
    void Put(int x, int y, int r, int g, int b)
    {
        x = ((x % width) + width) % width;
        if (y < 0 || y >= height)
            return;
        unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        p[0] = (unsigned char)r;
        p[1] = (unsigned char)g;
        p[2] = (unsigned char)b;
    }
};

bool WriteJpeg(const Canvas& c, const std::string& path, int quality);

} // namespace samplegen
