#pragma once

#include "imaging/MemoryImage.h"

namespace vorlinde {

// Expands a 1, 4, 8 (through its colour table), 16 (5-5-5) or 32-bit picture
// into packed 24-bit B,G,R rows, keeping the row order. Bitmaps arrive in
// depths the screen conversions refuse; this brings them to the one depth
// every conversion accepts. 0 when done (or already 24 bits), 5 for depths
// it cannot read, 4 when memory runs out (the picture is then unchanged).
int ExpandToBgr24(CMemoryImage& image);

// True when ConvertToDepth(screenDepth) would leave the picture in a depth
// other than the screen's.
bool NeedsExpansion(const CMemoryImage& image, int screenDepth);

} // namespace vorlinde
