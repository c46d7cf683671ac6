/*
 * Draws synthetic pictures whose content can be worked out from the coordinates. TestPanorama
 * turns each pixel into an azimuth and elevation, lets Shade colour it, then draws the horizon,
 * ticks and labels on top, so that order matters. TestObjectMovie stacks numbered frames in one
 * tall canvas, with the marker's position giving the frame's angle.
 */
#include "TestPattern.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Font.h"

namespace samplegen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Colour of the scene at azimuth a (degrees) and elevation e (radians).
void Shade(double a, double e, int hue, int& r, int& g, int& b)
{
    if (e > 0) {
        // Runs from 0 at the horizon to 1 at the zenith, so hue 0 goes from (150, 190, 235) to
        // (40, 90, 195).
        double t = std::min(1.0, e / (kPi / 2));
        r = int(150 - 110 * t); g = int(190 - 100 * t); b = int(235 - 40 * t);
        r = std::min(255, r + hue * 25);
        b = std::max(0, b - hue * 20);
        return;
    }
    double depression = -e;
    // The cotangent of the angle below the horizon: 45 degrees down is 1 unit away. The floor of
    // 1e-6 avoids dividing by zero at the horizon itself.
    double distance = 1.0 / std::tan(std::max(depression, 1e-6)); // eye 1 unit above the ground
    r = 96 + (hue * 53) % 60; g = 140; b = 70;
    double ring = distance - std::floor(distance);
    // Rings every unit of ground distance, drawn only while they stay apart.
    bool onRing = distance < 12 && (ring < 0.03 * distance || ring > 1 - 0.03 * distance);
    // Spokes every 10 degrees, 0.15 degrees to either side: azimuth 9.9 counts as part of the
    // spoke at 10.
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

} // namespace

Canvas TestPanorama(int width, int height, double range, bool sphere, int hue)
{
    Canvas c(width, height);
    // Pixels per radian, so that the width spans the range: 3600 pixels over 360 degrees give
    // about 573.
    double radius = width / (range * kPi / 180.0);
    for (int y = 0; y < height; ++y) {
        // Both cases measure at the pixel's centre, hence the + 0.5; rows above the middle get a
        // positive elevation.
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
        // On a full circle 360 is the same direction as 0, which is already marked at the left
        // edge.
        if (d == 360)
            continue;
        int tick = (d % 90 == 0) ? height / 10 : height / 25;
        for (int y = horizon - tick; y <= horizon; ++y)
            for (int t = -scale / 2; t <= scale / 2; ++t)
                c.Put(x + t, y, 255, 255, 255);
        bool major = d % 90 == 0;
        int s = major ? scale * 3 : scale;
        // The label's row is 9 * s above the tick's top, so larger text is moved up further.
        DrawText(c, CompassLabel(d % 360), x, horizon - tick - 9 * s, s, major ? 200 : 30, major ? 20 : 30,
                 major ? 20 : 60);
    }
    return c;
}

Canvas TestObjectMovie(int width, int frameHeight, int frames)
{
    Canvas c(width, frameHeight * frames);
    for (int f = 0; f < frames; ++f) {
        // The last frame stops one step short of a full turn, so a loop repeats no frame: 36
        // frames advance 10 degrees each.
        double angle = 2 * kPi * f / frames;
        int top = f * frameHeight;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < width; ++x) {
                int shade = 200 - y * 80 / frameHeight;
                c.Put(x, top + y, shade, shade, shade + 20);
            }
        int cx = width / 2, cy = top + frameHeight / 2;
        int rx = width / 3, ry = frameHeight / 6;
        // Steps of 0.002 radians stay under a pixel apart while the radii are below 500.
        for (double t = 0; t < 2 * kPi; t += 0.002)
            c.Put(cx + int(rx * std::cos(t)), cy + int(ry * std::sin(t)), 90, 90, 90);
        // Rows count downward, so the marker starts at the bottom of the ellipse and reaches the
        // right side after a quarter turn.
        int mx = cx + int(rx * std::sin(angle)), my = cy + int(ry * std::cos(angle));
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx)
                if (dx * dx + dy * dy <= 64)
                    c.Put(mx + dx, my + dy, 220, 40, 40);
        DrawText(c, "F" + std::to_string(f), cx, top + 10, std::max(1, frameHeight / 60), 20, 20, 20);
    }
    return c;
}

} // namespace samplegen
