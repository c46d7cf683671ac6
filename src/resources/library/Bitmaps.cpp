#include "resources/library/LibraryParts.h"

#include <algorithm>
#include <cmath>

#include "platform/LittleEndian.h"
#include "resources/ResourceIds.h"

namespace vorlinde::res::library {

namespace {

// ---- The hotspot sprite strip ----

constexpr int kSprite = 24;
constexpr double kRadius = 10.5;

uint8_t Channel(double value)
{
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

QRgb Mix(QRgb a, QRgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return qRgb(Channel(qRed(a) + (qRed(b) - qRed(a)) * t), Channel(qGreen(a) + (qGreen(b) - qGreen(a)) * t),
                Channel(qBlue(a) + (qBlue(b) - qBlue(a)) * t));
}

// A round button lit from the top left (pressed: from the bottom right, and
// darker), with a light rim. The disc is symmetric about the diagonal, so it
// looks the same however the scene's picture is laid out.
// (x, y) is a point in sprite pixels, the sprite's centre at (12, 12).
QRgb ButtonPoint(double x, double y, bool pressed)
{
    const double d = std::hypot(x - 12.0, y - 12.0);
    const QRgb rim = pressed ? qRgb(150, 150, 150) : qRgb(245, 245, 245);
    const QRgb face = pressed ? qRgb(150, 46, 12) : qRgb(214, 78, 22);
    const QRgb light = pressed ? qRgb(205, 110, 60) : qRgb(255, 196, 120);
    const QRgb edge = qRgb(70, 24, 6);
    const double offset = pressed ? 3.0 : -3.0;
    const double toLight = std::hypot(x - (12.0 + offset), y - (12.0 + offset));
    QRgb colour = Mix(light, face, toLight / 8.0);
    // A dark line just inside the light rim gives the button its edge.
    colour = Mix(colour, edge, (d - (kRadius - 3.5)) / 1.0);
    return Mix(colour, rim, d - (kRadius - 2.0));
}

// The pixel's colour averaged over 4 x 4 points, so edges are smooth.
QRgb ButtonPixel(int x, int y, bool pressed)
{
    double red = 0, green = 0, blue = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            const QRgb c = ButtonPoint(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4, pressed);
            red += qRed(c);
            green += qGreen(c);
            blue += qBlue(c);
        }
    }
    return qRgb(Channel(red / 16), Channel(green / 16), Channel(blue / 16));
}

} // namespace

Bytes PackDib24(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    Bytes out;
    out.reserve(40 + size_t(stride) * size_t(height));
    AppendLe32(out, 40);
    AppendLe32(out, uint32_t(width));
    AppendLe32(out, uint32_t(height)); // positive: bottom row first
    AppendLe16(out, 1);
    AppendLe16(out, 24);
    AppendLe32(out, 0); // uncompressed
    AppendLe32(out, stride * uint32_t(height));
    AppendLe32(out, 2835); // 72 dots per inch
    AppendLe32(out, 2835);
    AppendLe32(out, 0);
    AppendLe32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x + 0]);
        }
        for (uint32_t pad = uint32_t(width) * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

QImage HotspotSpriteStrip()
{
    QImage strip(kSprite, 3 * kSprite, QImage::Format_RGB32);
    for (int y = 0; y < kSprite; ++y) {
        for (int x = 0; x < kSprite; ++x) {
            // Frame 0, the mask: opaque inside, a soft edge of about 1.5
            // pixels. Sampled at four points per pixel for a smooth rim.
            double coverage = 0;
            for (double sy : {0.25, 0.75}) {
                for (double sx : {0.25, 0.75}) {
                    const double d = std::hypot(x + sx - 12.0, y + sy - 12.0);
                    coverage += std::clamp((kRadius + 0.75 - d) / 1.5, 0.0, 1.0);
                }
            }
            const uint8_t alpha = Channel(coverage / 4.0 * 255.0);
            strip.setPixel(x, y, qRgb(alpha, alpha, alpha));
            strip.setPixel(x, kSprite + y, ButtonPixel(x, y, false));
            strip.setPixel(x, 2 * kSprite + y, ButtonPixel(x, y, true));
        }
    }
    return strip;
}

std::optional<Bytes> MakeBitmap(unsigned id)
{
    switch (id) {
    case kBmpHotspotSprites:
        return PackDib24(HotspotSpriteStrip());
    case kBmpEmptyView:
        return PackDib24(EmptyViewPicture());
    case kBmpToolBar:
        return PackDib24(ToolBarPictures());
    default:
        return std::nullopt;
    }
}

} // namespace vorlinde::res::library
