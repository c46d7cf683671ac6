#pragma once

#include <cstddef>
#include <cstdint>

#include "render/CylinderRenderer.h"

namespace vorlinde {

// The pixel loops of the cylinder renderer. Every member walks each screen
// column in a straight 16.16 line through the column-major panorama, from its
// start-table entry towards its end-table entry, wrapping at the seam; members
// differ only in how they write (direct or tiled), the pixel size and the
// sampling. Draw picks one with SelectCylinderLoop.
enum class CylinderLoop : int {
    kNone = -1,
    kDirect8 = 0,
    kDirect16,
    kDirect24,
    kDirect32,
    kDirect32FormC,   // bilinear, packed 16-bit multiply arithmetic
    kTiled8,
    kTiled16,
    kTiled16FormB,    // bilinear on 5-5-5 fields
    kTiled24,
    kTiled24FormA,    // bilinear on three bytes; nearest only beyond the last-but-one column
    kTiled32,
    kTiled32FormA,    // bilinear on bytes 0-2, byte 3 set to 255
    kTiled32FormC,
};

constexpr int kCylinderLoopCount = 13;

// Everything one frame's loops read. Edge entries are 16.16 and the renderer
// keeps them within +-2^46, so sums of a pan offset and an entry never overflow.
struct CylinderLoopFrame {
    const uint8_t* source = nullptr;   // (lastColumn + 1) x (lastRow + 1) pixels, column-major
    int64_t lastColumn = 0;            // N1, at least 1
    int64_t lastRow = 0;               // M1
    int outWidth = 0;
    int outHeight = 0;
    const CCylinderRenderer::EdgeEntry* startTable = nullptr;
    const CCylinderRenderer::EdgeEntry* endTable = nullptr;
    int64_t panOffset = 0;             // 16.16 panorama columns
    uint8_t* buffer = nullptr;
    ptrdiff_t stride = 0;              // bytes per output row
    // Use the processor's wide kernels where they apply. The frame is the same
    // either way; switching them off selects the portable loops.
    bool wideKernels = true;
};

// The member for a drawing method (100 direct, 101 tiled), pixel size and the
// renderer's switches; kNone when the combination draws nothing.
CylinderLoop SelectCylinderLoop(int method, int bytesPerPixel, int bilinear, int param2200, int param2700,
                                int hasMmx);

// Pixel size of a member, 0 for kNone.
int CylinderLoopBytesPerPixel(CylinderLoop loop);

// Fills output columns [columnBegin, columnEnd) of the frame. Columns are
// independent, so disjoint ranges may run on different threads; the result
// does not depend on how the columns are split.
void RunCylinderLoop(CylinderLoop loop, const CylinderLoopFrame& frame, int columnBegin, int columnEnd);

} // namespace vorlinde
