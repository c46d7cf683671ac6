// vorlinde-samplegen: paints recognisable synthetic panoramas (sky, horizon,
// ground grid, compass letters and degree marks every 10 degrees) as JPEG files,
// so a viewer shows at a glance whether a view is right.
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/AtomicFile.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// 5 x 7 glyphs, one byte per row, bit 4 is the leftmost column.
struct Glyph { char c; unsigned char rows[7]; };
const Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};

const unsigned char* FindGlyph(char c)
{
    for (const Glyph& g : kFont)
        if (g.c == c)
            return g.rows;
    return nullptr;
}

struct Canvas {
    int width, height;
    std::vector<unsigned char> rgb;
    Canvas(int w, int h) : width(w), height(h), rgb(size_t(w) * h * 3) {}
    void Put(int x, int y, int r, int g, int b)
    {
        x = ((x % width) + width) % width; // panoramas wrap around
        if (y < 0 || y >= height)
            return;
        unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        p[0] = (unsigned char)r; p[1] = (unsigned char)g; p[2] = (unsigned char)b;
    }
    // Text centred on (cx, top), each font pixel drawn as scale x scale.
    void Text(const std::string& s, int cx, int top, int scale, int r, int g, int b)
    {
        int total = int(s.size()) * 6 * scale - scale;
        int x0 = cx - total / 2;
        for (size_t i = 0; i < s.size(); ++i) {
            const unsigned char* rows = FindGlyph(s[i]);
            if (!rows)
                continue;
            for (int ry = 0; ry < 7; ++ry)
                for (int rx = 0; rx < 5; ++rx)
                    if (rows[ry] & (0x10 >> rx))
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                Put(x0 + int(i) * 6 * scale + rx * scale + dx, top + ry * scale + dy, r, g, b);
        }
    }
};

// Colour of the scene at azimuth a (degrees) and elevation e (radians).
void Shade(double a, double e, int hue, int& r, int& g, int& b)
{
    if (e > 0) {
        double t = std::min(1.0, e / (kPi / 2));
        r = int(150 - 110 * t); g = int(190 - 100 * t); b = int(235 - 40 * t);
        r = std::min(255, r + hue * 25);
        b = std::max(0, b - hue * 20);
        return;
    }
    double depression = -e;
    double distance = 1.0 / std::tan(std::max(depression, 1e-6)); // eye 1 unit above the ground
    r = 96 + (hue * 53) % 60; g = 140; b = 70;
    double ring = distance - std::floor(distance);
    // Rings every unit of ground distance, drawn only while they stay apart.
    bool onRing = distance < 12 && (ring < 0.03 * distance || ring > 1 - 0.03 * distance);
    double spoke = std::fmod(a + 360.0, 10.0);
    bool onSpoke = spoke < 0.15 || spoke > 9.85;
    if (onRing || onSpoke) { r = 60; g = 80; b = 40; }
}

std::string CompassLabel(int degrees)
{
    switch (degrees) {
    case 0: return "N";
    case 90: return "E";
    case 180: return "S";
    case 270: return "W";
    default: return std::to_string(degrees);
    }
}

// A cylinder (or partial cylinder) of `range` degrees, or an equirectangular
// sphere when sphere is set.
Canvas Panorama(int width, int height, double range, bool sphere, int hue)
{
    Canvas c(width, height);
    double radius = width / (range * kPi / 180.0);
    for (int y = 0; y < height; ++y) {
        double e = sphere ? (0.5 - (y + 0.5) / height) * kPi : std::atan((height * 0.5 - (y + 0.5)) / radius);
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            Shade((x + 0.5) / width * range, e, hue, r, g, b);
            c.Put(x, y, r, g, b);
        }
    }
    int horizon = height / 2;
    for (int x = 0; x < width; ++x)
        for (int t = -1; t <= 1; ++t)
            c.Put(x, horizon + t, 255, 255, 255);
    double perDegree = width / range;
    int scale = std::max(1, height / 120);
    for (int d = 0; d <= int(range); d += 10) {
        int x = int(std::lround(d * perDegree));
        if (d == 360)
            continue;
        int tick = (d % 90 == 0) ? height / 10 : height / 25;
        for (int y = horizon - tick; y <= horizon; ++y)
            for (int t = -scale / 2; t <= scale / 2; ++t)
                c.Put(x + t, y, 255, 255, 255);
        bool major = d % 90 == 0;
        int s = major ? scale * 3 : scale;
        c.Text(CompassLabel(d % 360), x, horizon - tick - 9 * s, s, major ? 200 : 30, major ? 20 : 30, major ? 20 : 60);
    }
    return c;
}

// An object movie: frames stacked top to bottom, a marker turning once around.
Canvas ObjectMovie(int width, int frameHeight, int frames)
{
    Canvas c(width, frameHeight * frames);
    for (int f = 0; f < frames; ++f) {
        double angle = 2 * kPi * f / frames;
        int top = f * frameHeight;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < width; ++x) {
                int shade = 200 - y * 80 / frameHeight;
                c.Put(x, top + y, shade, shade, shade + 20);
            }
        int cx = width / 2, cy = top + frameHeight / 2;
        int rx = width / 3, ry = frameHeight / 6;
        for (double t = 0; t < 2 * kPi; t += 0.002)
            c.Put(cx + int(rx * std::cos(t)), cy + int(ry * std::sin(t)), 90, 90, 90);
        int mx = cx + int(rx * std::sin(angle)), my = cy + int(ry * std::cos(angle));
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx)
                if (dx * dx + dy * dy <= 64)
                    c.Put(mx + dx, my + dy, 220, 40, 40);
        c.Text("F" + std::to_string(f), cx, top + 10, std::max(1, frameHeight / 60), 20, 20, 20);
    }
    return c;
}

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

bool WriteJpeg(const Canvas& c, const char* path, int quality)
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

int Usage()
{
    std::fputs("usage: vorlinde-samplegen cylinder|sphere|flat|object OUT.jpg [--width W] [--height H]\n"
               "                          [--range DEG] [--frames N] [--hue K] [--quality Q]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    std::string kind = argv[1];
    const char* out = argv[2];
    int width = 0, height = 0, frames = 36, hue = 0, quality = 85;
    double range = 360;
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        const char* v = argv[i + 1];
        if (opt == "--width") width = std::atoi(v);
        else if (opt == "--height") height = std::atoi(v);
        else if (opt == "--range") range = std::atof(v);
        else if (opt == "--frames") frames = std::atoi(v);
        else if (opt == "--hue") hue = std::atoi(v);
        else if (opt == "--quality") quality = std::atoi(v);
        else return Usage();
    }
    if ((argc - 3) % 2 != 0 || range < 10 || range > 360 || frames < 1 || frames > 360 || width < 0 || height < 0 ||
        width > 60000 || height > 20000)
        return Usage();
    Canvas canvas(1, 1);
    if (kind == "cylinder") {
        if (!width) width = int(std::lround(3600 * range / 360));
        if (!height) height = 600;
        canvas = Panorama(width, height, range, false, hue);
    } else if (kind == "sphere") {
        if (!width) width = 2400;
        if (!height) height = width / 2;
        canvas = Panorama(width, height, 360, true, hue);
    } else if (kind == "flat") {
        if (!width) width = 1800;
        if (!height) height = 480;
        canvas = Panorama(width, height, 120, false, hue);
    } else if (kind == "object") {
        if (!width) width = 320;
        if (!height) height = 240;
        canvas = ObjectMovie(width, height, frames);
    } else {
        return Usage();
    }
    if (!WriteJpeg(canvas, out, quality)) {
        std::fprintf(stderr, "vorlinde-samplegen: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
