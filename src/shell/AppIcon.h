#pragma once

#include <QIcon>
#include <QPixmap>

namespace vorlinde::shell {

// The application icon, drawn from the same SVG that the installed icon
// theme files are rendered from, so window, about box and desktop agree.
QIcon ApplicationIcon();

// The icon at `size` x `size` device-independent pixels for `devicePixelRatio`.
QPixmap ApplicationIconPixmap(int size, qreal devicePixelRatio = 1.0);

} // namespace vorlinde::shell
