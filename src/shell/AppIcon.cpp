#include "shell/AppIcon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// The icon's resource file is compiled into a static library, whose unused
// objects the linker drops: register it by hand (at global scope, as Qt's macro needs).
static void RegisterIconResource()
{
    Q_INIT_RESOURCE(icons);
}

namespace vorlinde::shell {

namespace {

constexpr const char* kIconResource = ":/icons/org.vorlinde.Vorlinde.svg";

QImage Render(int pixels)
{
    static const bool registered = (RegisterIconResource(), true);
    (void)registered;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer{QString::fromLatin1(kIconResource)};
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    return image;
}

} // namespace

QIcon ApplicationIcon()
{
    // Rendered per size rather than scaled from one picture: small sizes stay crisp.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(Render(size)));
    return icon;
}

QPixmap ApplicationIconPixmap(int size, qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pixmap = QPixmap::fromImage(Render(pixels));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace vorlinde::shell
