/*
 * Paints a strip of buttons pixel by pixel as palette indexes. ButtonPictures makes the strip and
 * builds a Cell for each button state; the Cell's constructor lays down face and edges, then a
 * glyph function draws on top. Glyphs use the coordinates of the button at rest: Cell adds the
 * press shift and clips to the face, so a glyph cannot damage the edges.
 */
#include "shell/ButtonPictures.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "resources/ResourceIds.h"

namespace vorlinde::shell {

namespace {

constexpr int kSize = 20;
// Must stay above the highest row drawn, 14, because pixels are written without a range check.
constexpr int kPictures = 15;

// Palette indexes.
enum Ink : uint8_t {
    kBlack,
    kShadow,     // dark grey edge
    kFace,       // button face, light grey
    kHighlight,  // white edge
    kGlyph,      // dark blue
    kRed,
    kGreen,
    kPressedFace,
};

QVector<QRgb> Palette()
{
    // A full table gives each 8-bit index a colour; entries past the last Ink stay black. The Ink
    // values are positions in it, so the two change together.
    QVector<QRgb> colours(256, qRgb(0, 0, 0));
    colours[kBlack] = qRgb(0, 0, 0);
    colours[kShadow] = qRgb(128, 128, 128);
    colours[kFace] = qRgb(192, 192, 192);
    colours[kHighlight] = qRgb(255, 255, 255);
    colours[kGlyph] = qRgb(16, 33, 140);
    colours[kRed] = qRgb(200, 24, 24);
    colours[kGreen] = qRgb(24, 140, 48);
    colours[kPressedFace] = qRgb(176, 176, 176);
    return colours;
}

// One 20 x 20 cell of the strip; glyph coordinates are shifted by the press offset.
class Cell {
public:
    Cell(QImage& strip, int row, bool pressed) : strip(strip), top(row * kSize), offset(pressed ? 1 : 0)
    {
        const Ink face = pressed ? kPressedFace : kFace;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                Raw(x, y, face);
        // Raised at rest, sunken when pressed.
        const Ink lit = pressed ? kBlack : kHighlight;
        const Ink dark = pressed ? kHighlight : kBlack;
        const Ink inner = kShadow;
        // The last pass writes the lit colour over the top right and bottom left corners, which
        // the first pass had made dark, so both end up lit.
        for (int i = 0; i < kSize; ++i) {
            Raw(i, 0, lit);
            Raw(0, i, lit);
            Raw(i, kSize - 1, dark);
            Raw(kSize - 1, i, dark);
        }
        // The second edge line lies inside the top and left when pressed, inside the bottom and
        // right at rest. Dot's limits of 2 to 17 keep clear of both.
        for (int i = 1; i < kSize - 1; ++i) {
            if (pressed) {
                Raw(i, 1, inner);
                Raw(1, i, inner);
            } else {
                Raw(i, kSize - 2, inner);
                Raw(kSize - 2, i, inner);
            }
        }
    }

    // Glyph drawing, in the 20 x 20 cell's coordinates; clipped to the face.
    void Dot(int x, int y, Ink ink)
    {
        // The shift comes before the clip: a dot at 17 shows at rest but moves to 18 and is
        // dropped when pressed.
        x += offset;
        y += offset;
        if (x >= 2 && x < kSize - 2 && y >= 2 && y < kSize - 2)
            Raw(x, y, ink);
    }
    void Fill(int x0, int y0, int x1, int y1, Ink ink)
    {
        // Both corners are included, so 9 to 10 is two pixels wide. Corners in reverse order draw
        // nothing.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Dot(x, y, ink);
    }
    void Line(int x0, int y0, int x1, int y1, Ink ink)
    {
        // Bresenham's line with dy held negative, so one error term steers both axes. Both end
        // points are drawn.
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            Dot(x0, y0, ink);
            if (x0 == x1 && y0 == y1)
                break;
            // Taken once before either step, so that both tests judge the same error and a
            // diagonal step can move x and y together. From (11, 11) to (15, 15) this gives five
            // dots.
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }
    // Ring of radius r (a band one pixel wide) around (cx, cy), between the
    // angles from and to (degrees, counter-clockwise from the right).
    void Ring(double cx, double cy, double r, Ink ink, double from = 0, double to = 360)
    {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Image rows grow downward, so y is flipped to make angles run counter-clockwise.
                const double dx = x - cx, dy = cy - y;
                const double distance = std::sqrt(dx * dx + dy * dy);
                if (std::abs(distance - r) > 0.6)
                    continue;
                double angle = std::atan2(dy, dx) * 180 / 3.14159265358979;
                // atan2 returns -180 to 180; straight down comes out as -90 and becomes 270,
                // comparable with from and to.
                if (angle < 0)
                    angle += 360;
                if (angle >= from && angle <= to)
                    Dot(x, y, ink);
            }
        }
    }
    void Disc(double cx, double cy, double r, Ink ink)
    {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    Dot(x, y, ink);
    }

private:
    void Raw(int x, int y, Ink ink) { strip.scanLine(top + y)[x] = ink; }

    // Held by reference, so a Cell must not outlive its strip.
    QImage& strip;
    int top;
    int offset;
};

void Home(Cell& c)
{
    // Roof, walls and a door.
    for (int i = 0; i <= 6; ++i)
        c.Line(9 - i, 4 + i, 10 + i, 4 + i, kRed);
    c.Fill(5, 11, 14, 15, kGlyph);
    // The door is cut out by painting over the walls, so it has to come after them.
    c.Fill(9, 12, 10, 15, kFace);
}

void Magnifier(Cell& c, bool plus)
{
    c.Ring(8, 8, 4.5, kGlyph);
    c.Line(11, 11, 15, 15, kGlyph);
    // A second line one pixel to the right thickens the handle.
    c.Line(12, 11, 16, 15, kGlyph);
    c.Line(6, 8, 10, 8, kGlyph);
    if (plus)
        c.Line(8, 6, 8, 10, kGlyph);
}

void Spin(Cell& c)
{
    // An almost closed circle with an arrowhead at its open end.
    c.Ring(9.5, 9.5, 5.5, kGreen, 40, 360);
    // The second ring thickens the stroke inward. Both leave the first 40 degrees open, just above
    // the middle on the right, beside the arrowhead.
    c.Ring(9.5, 9.5, 4.5, kGreen, 40, 360);
    c.Fill(13, 3, 16, 4, kGreen);
    c.Fill(15, 3, 16, 7, kGreen);
}

void Help(Cell& c)
{
    // A question mark.
    c.Fill(7, 4, 12, 5, kGlyph);
    c.Fill(6, 5, 7, 7, kGlyph);
    c.Fill(12, 5, 13, 8, kGlyph);
    c.Fill(10, 9, 12, 10, kGlyph);
    c.Fill(9, 10, 10, 12, kGlyph);
    c.Fill(9, 14, 10, 15, kGlyph);
}

void Hotspot(Cell& c, bool shown)
{
    c.Disc(9.5, 9.5, 5, shown ? kRed : kShadow);
    c.Disc(9.5, 9.5, 2, kHighlight);
    if (!shown) {
        // Struck through: hotspots are hidden.
        c.Line(4, 15, 15, 4, kBlack);
        c.Line(4, 14, 14, 4, kBlack);
    }
}

void Back(Cell& c)
{
    // A left arrow.
    for (int i = 0; i <= 5; ++i)
        c.Line(4 + i, 9 - i, 4 + i, 10 + i, kGlyph);
    // The head grows from two pixels tall in column 4 to twelve in column 9; the shaft joins it at
    // column 10.
    c.Fill(10, 8, 15, 11, kGlyph);
}

using Glyph = void (*)(Cell&);

} // namespace

QImage ButtonPictures()
{
    // QImage leaves new pixels uninitialised. The Cells below cover all fifteen rows, and each
    // paints its whole square.
    QImage strip(kSize, kSize * kPictures, QImage::Format_Indexed8);
    strip.setColorTable(Palette());
    struct Picture {
        int row;
        Glyph glyph;
    };
    const Picture pictures[] = {
        {0, Home},
        {2, [](Cell& c) { Magnifier(c, true); }},
        {4, [](Cell& c) { Magnifier(c, false); }},
        {6, Spin},
        {8, Help},
        {10, [](Cell& c) { Hotspot(c, true); }},
        {13, Back},
    };
    for (const Picture& picture : pictures) {
        for (bool pressed : {false, true}) {
            Cell cell(strip, picture.row + (pressed ? 1 : 0), pressed);
            picture.glyph(cell);
        }
    }
    // Drawn outside the loop because it has no pressed form: the next row, 13, already belongs to
    // Back.
    Cell hidden(strip, 12, false);
    Hotspot(hidden, false);
    return strip;
}

QImage ProgramBitmap(unsigned id)
{
    if (id == res::kBmpControlBar)
        return ButtonPictures();
    return QImage();
}

} // namespace vorlinde::shell
