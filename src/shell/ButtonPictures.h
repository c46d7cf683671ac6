#pragma once

#include <QImage>

namespace vorlinde::shell {

// The control bar's button pictures, bitmap 103 of the program itself: a
// strip 20 pixels wide and 300 high at 8 bits per pixel, fifteen pictures of
// 20 x 20, picture k at y = 20 * k. Even rows are buttons at rest, odd rows
// the same buttons pressed (0/1 home page, 2/3 zoom in, 4/5 zoom out, 6/7
// auto-spin, 8/9 help, 10/11 hotspots shown, 13/14 back); row 12 is the
// hotspots button while hotspots are hidden. Drawn in code, the same on
// every run.
QImage ButtonPictures();

// The program's own bitmap `id`; null for any id but 103.
QImage ProgramBitmap(unsigned id);

} // namespace vorlinde::shell
