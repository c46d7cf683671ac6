#pragma once

#include <cstdint>
#include <cstdio>

#include "imaging/ImageLimits.h"
#include "imaging/MemoryImage.h"
#include "platform/Progress.h"

namespace vorlinde {

// Receives a JPEG picture row by row as it is decoded, top row first, each row
// `width` pixels of blue, green, red (and 255, for a sink of 4-byte pixels).
// Lets a caller transform rows on the fly instead of holding the whole
// decoded picture.
class IJpegRowSink {
public:
    virtual ~IJpegRowSink() = default;
    // The picture's size, before the first row. Any answer other than
    // kImageOk stops decoding with that status.
    virtual int Begin(uint32_t width, uint32_t height) = 0;
    // 3, or 4 for pixels of blue, green, red and 255; asked before Begin.
    virtual int PixelBytes() const { return 3; }
    // Where row `index` may be decoded to (width * PixelBytes() bytes), or
    // null for a scratch row.
    virtual uint8_t* RowTarget(uint32_t index) { return nullptr; }
    // Row `index` is complete at `bgr` (the row target when one was given);
    // the bytes are valid during the call only.
    virtual void Row(uint32_t index, const uint8_t* bgr) = 0;

    // A sink that needs only part of the picture says so after Begin: the
    // columns [first, end) it reads (all by default) and, row by row,
    // whether it reads that row. Only wanted rows reach Row, and in them only
    // the wanted columns are decoded (at their places in a whole row); they come out bit for bit as in a whole decode. The decoder
    // skips the rest where it can, and checks the whole stream all the same.
    virtual void WantedColumns(uint32_t& first, uint32_t& end) {}
    virtual bool WantsRow(uint32_t index) { return true; }
};

// Caption of every message the JPEG decoder shows.
inline constexpr const char* kJpegMessageCaption = "JPEG Library Error";

// How a stream is decoded: at 1/scaleDenominator of its size (1, 2, 4 or 8,
// by the library's own DCT scaling), whether problems are shown to the user
// or only reported by the status, and whether speed may cost a little
// accuracy (the quick integer transform, plain chroma upsampling) - both
// for a preview decoded on the side.
struct CJpegDecodeOptions {
    int scaleDenominator = 1;
    bool quiet = false;
    bool quick = false;
    // False: decoding ends after the last row the sink wants, and the data
    // past it is never looked at (for a part whose stream another decode
    // checks whole).
    bool wholeStream = true;
};

// Decodes the JPEG stream that starts at the file's current position. A
// declared size its bytes cannot hold (CImageLimits::JpegPixelCapacity, when
// the stream can seek to measure them) is refused before decoding. Errors
// and the first corrupt-data warning are shown to the user; any warning fails
// the decode. Colour and greyscale pictures come out as B,G,R; other colour
// spaces are refused. Progress: Begin(0), Step every height / 20 rows, End.
// Statuses: 0 decoded, 1 failed (the sink's status when it stopped decoding).
int DecodeJpeg(std::FILE* file, IJpegRowSink& sink, IProgress* progress,
               const CImageLimits& limits = CImageLimits{}, const CJpegDecodeOptions& options = {});

// Decodes into `image`: 24 bits, packed rows, top row first. The image is
// touched only on success; 4 when its pixels could not be allocated.
int LoadJpegImage(std::FILE* file, CMemoryImage& image, IProgress* progress,
                  const CImageLimits& limits = CImageLimits{});

} // namespace vorlinde
