#pragma once

#include <string>

namespace vorlinde {

class CDibSurface;

// The pictures printing puts on a page in modes 1 and 2, cut from the
// scene's picture file read again (as the file has it, not the turned copy
// the cylinder renderer reads). Each answers false, leaving `sheet` empty,
// when the picture cannot be read: the page then stays empty.

// Mode 1: the picture cut into `strips` strips stacked top to bottom, the
// first at the top, on white; scaled down first when its strips are wider
// than targetStripWidth.
bool MakeStripSheet(const std::string& picturePath, int strips, int targetStripWidth, CDibSurface& sheet);

// Mode 2: the columns of page `pageIndex` (from 0), `columns` to a page.
bool MakePageSlice(const std::string& picturePath, int columns, int pageIndex, CDibSurface& sheet);

} // namespace vorlinde
