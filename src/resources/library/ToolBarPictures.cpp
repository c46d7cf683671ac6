/*
 * Paints the tool bar's button pictures side by side into one image, one cell per button. Each
 * small function draws a single picture, taking the top left corner of its cell as (0, 0) and
 * knowing nothing of where that cell lies. ToolBarPictures lists these functions and calls them in
 * turn with the painter moved to the next cell, so a picture's place in the list decides its place
 * in the strip. The functions share only the colours and the painter, whose settings are put back
 * after each one.
 */
#include "resources/library/LibraryParts.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <functional>
#include <vector>

namespace vorlinde::res::library {

namespace {

// The drawings use fixed coordinates that fit columns 0 to 15 and rows 0 to 14, so changing a size
// here changes the cells but does not scale the pictures.
constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;
const QColor kBackground(192, 192, 192); // see-through, as the tool-bar layout says
const QColor kDark(32, 32, 32);
const QColor kBlue(30, 70, 170);
const QColor kGreen(40, 130, 60);
const QColor kYellow(240, 200, 60);
const QColor kRed(200, 50, 30);

using Painter = std::function<void(QPainter&)>;

void Open(QPainter& p)
{
    // A folder, half open.
    p.setPen(kDark);
    p.setBrush(kYellow);
    p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(5, 3), QPoint(6, 4), QPoint(12, 4), QPoint(12, 12), QPoint(1, 12)}));
    p.setBrush(QColor(250, 225, 120));
    // The front flap must come after the back panel, whose lower part it hides; both share the
    // bottom edge from (1, 12) to (12, 12).
    p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(12, 12), QPoint(1, 12)}));
}

void Back(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygon({QPoint(1, 7), QPoint(7, 1), QPoint(7, 4), QPoint(14, 4), QPoint(14, 10), QPoint(7, 10),
                            QPoint(7, 13)}));
}

void Home(QPainter& p)
{
    p.setPen(kDark);
    p.setBrush(kRed);
    p.drawPolygon(QPolygon({QPoint(1, 7), QPoint(8, 1), QPoint(15, 7)}));
    p.setBrush(Qt::white);
    p.drawRect(3, 7, 10, 6);
    p.setBrush(kBlue);
    p.drawRect(7, 9, 2, 4);
}

void AutoSpin(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // runs from 30 to 310 degrees, and the arrow head sits at its start, by the 80 degree gap on
    // the right.
    p.drawArc(QRectF(2, 2, 12, 11), 30 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygon({QPoint(10, 0), QPoint(15, 4), QPoint(9, 6)}));
}

// A cylinder seen from the side, its wall fully or partly drawn.
void Cylinder(QPainter& p, bool full)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kDark, 1));
    p.setBrush(full ? QColor(150, 190, 240) : kBackground);
    if (full) {
        p.drawRect(QRectF(2.5, 3.5, 11, 8));
        p.drawEllipse(QRectF(2.5, 9.5, 11, 4));
        // Drawn last so that its fill hides the top edge of the wall, which lies at y 3.5, the
        // middle of this ellipse.
        p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
    } else {
        p.setBrush(QColor(150, 190, 240));
        QPainterPath wall;
        wall.moveTo(2.5, 3.5);
        wall.lineTo(2.5, 11.5);
        wall.quadTo(5, 13.5, 9, 13.5);
        wall.lineTo(9, 5.5);
        wall.quadTo(5, 5.5, 2.5, 3.5);
        p.drawPath(wall);
        // Without this the rim would be filled and cover the top of the wall. The dotted rim spans
        // the full width, 2.5 to 13.5, while the wall stops at x 9.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kDark, 1, Qt::DotLine));
        p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
    }
}

void FullCylinder(QPainter& p) { Cylinder(p, true); }
void PartialCylinder(QPainter& p) { Cylinder(p, false); }

void Flat(QPainter& p)
{
    p.setPen(kDark);
    p.setBrush(QColor(150, 190, 240));
    p.drawRect(1, 3, 13, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygon({QPoint(2, 12), QPoint(6, 7), QPoint(9, 10), QPoint(11, 8), QPoint(14, 12)}));
}

void Sphere(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kDark, 1));
    p.setBrush(QColor(150, 190, 240));
    p.drawEllipse(QRectF(1.5, 1, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1, 6, 13));
    p.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 7.5));
}

void ObjectMovie(QPainter& p)
{
    // A film strip around a cube.
    p.setPen(kDark);
    p.setBrush(kDark);
    p.drawRect(0, 2, 15, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Holes fall at x 1, 4, 7, 10 and 13. With no pen each rectangle is exactly one pixel; an
    // outline would make it two by two.
    for (int x = 1; x < 15; x += 3) {
        p.drawRect(x, 3, 1, 1);
        p.drawRect(x, 10, 1, 1);
    }
    p.setBrush(kYellow);
    p.drawRect(5, 5, 5, 4);
}

void SceneProperties(QPainter& p)
{
    p.setPen(kDark);
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 11, 13);
    for (int y = 4; y <= 11; y += 3) {
        p.setPen(kBlue);
        p.drawLine(4, y, 6, y);
        p.setPen(kDark);
        p.drawLine(8, y, 11, y);
    }
}

// Its list entry must stay: it keeps the cell at x 160 to 175 as plain background, and without it
// the ten later pictures would move 16 pixels left.
void SceneListPlace(QPainter&)
{
    // The scene list covers this button: no picture.
}

void BrowseFolder(QPainter& p)
{
    // A folder with a picture standing in it.
    p.setPen(kDark);
    p.setBrush(kYellow);
    p.drawPolygon(QPolygon({QPoint(0, 5), QPoint(4, 5), QPoint(5, 6), QPoint(15, 6), QPoint(15, 14), QPoint(0, 14)}));
    p.setBrush(QColor(150, 190, 240));
    p.drawRect(3, 1, 9, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygon({QPoint(4, 8), QPoint(7, 4), QPoint(9, 6), QPoint(12, 8)}));
}

// A filled triangle pointing left or right, with a bar at its tip (a step)
// or without (play).
void Arrow(QPainter& p, bool right, bool bar)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    if (right)
        p.drawPolygon(QPolygon({QPoint(3, 2), QPoint(11, 7), QPoint(3, 12)}));
    else
        p.drawPolygon(QPolygon({QPoint(12, 2), QPoint(4, 7), QPoint(12, 12)}));
    if (bar) {
        p.setBrush(kDark);
        // The bar touches the tip: columns 11 and 12 for a tip at x 11, columns 2 and 3 for a tip
        // at x 4.
        p.drawRect(right ? 11 : 2, 2, 2, 11);
    }
}

void PreviousPicture(QPainter& p) { Arrow(p, false, true); }
void SlideShow(QPainter& p) { Arrow(p, true, false); }
void NextPicture(QPainter& p) { Arrow(p, true, true); }

void Copy(QPainter& p)
{
    // Two sheets, one over the other.
    p.setPen(kDark);
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 8, 9);
    p.setBrush(QColor(150, 190, 240));
    p.drawRect(6, 5, 8, 9);
}

void Print(QPainter& p)
{
    // A printer with a sheet coming out.
    p.setPen(kDark);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(1, 6, 13, 5);
    p.setBrush(Qt::white);
    // An outlined rectangle covers one pixel more than its size each way, so this sheet fills rows
    // 9 to 14 and ends on the cell's last row.
    p.drawRect(4, 9, 7, 5);
    p.setPen(kGreen);
    p.drawPoint(12, 8);
}

void Story(QPainter& p)
{
    p.setPen(kDark);
    p.setBrush(QColor(255, 250, 220));
    p.drawRect(1, 1, 13, 13);
    for (int y = 4; y <= 11; y += 2)
        p.drawLine(3, y, y == 11 ? 8 : 12, y);
}

void Preferences(QPainter& p)
{
    p.setPen(kDark);
    for (int i = 0; i < 3; ++i) {
        const int y = 3 + 4 * i;
        p.drawLine(1, y, 14, y);
        p.setBrush(kBlue);
        const int knob = (i == 1) ? 9 : (i == 0 ? 4 : 11);
        // The knob hides the line beneath it and is centred on it in height: for i = 1, y is 7 and
        // the knob covers rows 5 to 9.
        p.drawRect(knob - 1, y - 2, 3, 4);
    }
}

void Help(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(0.5, 0, 15, 15));
    // A question mark drawn as strokes, so no font is needed.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // The mark is an open path, which drawPath would fill if a brush were set.
    p.setBrush(Qt::NoBrush);
    QPainterPath mark;
    mark.moveTo(5.5, 5.5);
    mark.cubicTo(5.5, 2.5, 10.5, 2.5, 10.5, 5.5);
    mark.cubicTo(10.5, 7.5, 8, 7.5, 8, 9.5);
    p.drawPath(mark);
    p.drawPoint(QPointF(8, 12));
}

void About(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(0.5, 0, 15, 15));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6.8, 2.5, 2.4, 2.4));
    p.drawRect(QRectF(6.9, 6, 2.2, 6.5));
}

} // namespace

QImage ToolBarPictures()
{
    // In the order of the tool bar's "button" lines (MenuTables.cpp).
    const std::vector<Painter> pictures = {Open,        Back,           Home,   AutoSpin,       FullCylinder,
                                           PartialCylinder, Flat,       Sphere, ObjectMovie,    SceneProperties,
                                           SceneListPlace,  BrowseFolder, PreviousPicture, SlideShow, NextPicture,
                                           Copy,            Print,      Story,  Preferences,    Help,
                                           About};
    QImage strip(kButtonWidth * int(pictures.size()), kButtonHeight, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and smoothed edges blend with what is already there, so
    // the background has to come first.
    strip.fill(kBackground);
    QPainter painter(&strip);
    for (size_t i = 0; i < pictures.size(); ++i) {
        painter.save();
        // The clip is set before the move, so it is in strip coordinates; for i = 3 it covers x 48
        // to 63. It keeps strokes that overrun a cell out of the neighbouring pictures.
        painter.setClipRect(int(i) * kButtonWidth, 0, kButtonWidth, kButtonHeight);
        painter.translate(int(i) * kButtonWidth, 0);
        pictures[i](painter);
        // Also undoes the move and the smoothing some pictures switch on; otherwise offsets would
        // add up and later pictures would get blurred edges.
        painter.restore();
    }
    // Painting must end before the image is handed back, as the painter would otherwise still be
    // active on it during the return.
    painter.end();
    return strip;
}

} // namespace vorlinde::res::library
