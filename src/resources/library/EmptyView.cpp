/*
 * Paints the 360 by 184 pixel picture that MakeBitmap packs for kBmpEmptyView. EmptyViewPicture
 * fills an image with white, lets DrawPanoramaBand paint a curved strip of landscape at the top,
 * and writes a title, a subtitle and two hint lines below it when CanDrawText finds a GUI
 * application. Both drawing steps share one painter, and the band leaves its own pen set on it, so
 * the text chooses its pens itself.
 */
#include "resources/library/LibraryParts.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vorlinde::res::library {

namespace {

constexpr int kWidth = 360;
// The text rows are fixed numbers made for this height: title 74 to 118, subtitle 116 to 134,
// hints 140 to 176. They follow a change of kWidth but not of kHeight.
constexpr int kHeight = 184;
const QColor kInk(16, 33, 140);
const QColor kGrey(96, 96, 96);

// Text needs the fonts of a GUI application; without one (a tool that only
// reads bytes) the picture is drawn without its words.
bool CanDrawText()
{
    // The cast gives null both without an application object and with a plain QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A strip of panorama: sky, two ranges of hills and a water line, bent into
// the band of a cylinder seen from outside.
void DrawPanoramaBand(QPainter& painter, const QRectF& band)
{
    QPainterPath outline;
    const double bend = 10;
    // A quadratic curve reaches only halfway to its control point, so the control points
    // overshoot. For the band at y 8 to 72, the top edge rises from 18 to 8 in the middle and the
    // bottom edge from 62 to 52, which keeps the strip 44 high.
    outline.moveTo(band.left(), band.top() + bend);
    outline.quadTo(band.center().x(), band.top() - bend, band.right(), band.top() + bend);
    outline.lineTo(band.right(), band.bottom() - bend);
    outline.quadTo(band.center().x(), band.bottom() - 3 * bend, band.left(), band.bottom() - bend);
    outline.closeSubpath();

    painter.save();
    painter.setClipPath(outline);
    QLinearGradient sky(band.topLeft(), band.bottomLeft());
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(1, QColor(210, 230, 250));
    painter.fillRect(band, sky);

    QPainterPath far;
    far.moveTo(band.left(), band.bottom());
    // Nine points, 30 pixels apart in a band 240 wide, alternate between y 43.2 and 32.3: four
    // peaks, with a valley at both ends.
    for (int i = 0; i <= 8; ++i) {
        const double x = band.left() + band.width() * i / 8.0;
        const double y = band.top() + band.height() * ((i % 2) ? 0.38 : 0.55);
        far.lineTo(x, y);
    }
    far.lineTo(band.right(), band.bottom());
    far.closeSubpath();
    painter.fillPath(far, QColor(110, 140, 170));

    QPainterPath near;
    near.moveTo(band.left(), band.bottom());
    near.cubicTo(band.left() + band.width() * 0.3, band.top() + band.height() * 0.45,
                 band.left() + band.width() * 0.6, band.top() + band.height() * 0.85, band.right(),
                 band.top() + band.height() * 0.55);
    near.lineTo(band.right(), band.bottom());
    near.closeSubpath();
    painter.fillPath(near, QColor(70, 130, 70));
    // The clip must go before the outline is stroked, or it would cut off the outer half of the
    // line.
    painter.restore();

    painter.setPen(QPen(kInk, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

} // namespace

QImage EmptyViewPicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill has to come before any drawing.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawPanoramaBand(painter, QRectF(60, 8, kWidth - 120, 64));

    if (CanDrawText()) {
        QFont title(QStringLiteral("DejaVu Sans"));
        title.setPixelSize(34);
        title.setBold(true);
        painter.setFont(title);
        painter.setPen(kInk);
        painter.drawText(QRect(0, 74, kWidth, 44), Qt::AlignCenter, QStringLiteral("Vorlinde"));

        QFont body(QStringLiteral("DejaVu Sans"));
        body.setPixelSize(12);
        painter.setFont(body);
        painter.setPen(kGrey);
        painter.drawText(QRect(0, 116, kWidth, 18), Qt::AlignCenter,
                         QStringLiteral("Panoramas and virtual tours"));
        const QString hint[] = {QStringLiteral("Choose File \u25B8 Open (Ctrl+O) to show a panorama,"),
                                QStringLiteral("or drop a .jpg, .vtw or .html file here.")};
        // Whatever font the system substitutes, the hint stays inside the picture.
        while (body.pixelSize() > 8 && QFontMetrics(body).horizontalAdvance(hint[0]) > kWidth - 12)
            body.setPixelSize(body.pixelSize() - 1);
        // The painter keeps its own copy of the font, so the size found by the loop counts only
        // once it is set again.
        painter.setFont(body);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 140, kWidth, 18), Qt::AlignCenter, hint[0]);
        painter.drawText(QRect(0, 158, kWidth, 18), Qt::AlignCenter, hint[1]);
    }
    painter.end();
    return picture;
}

} // namespace vorlinde::res::library
