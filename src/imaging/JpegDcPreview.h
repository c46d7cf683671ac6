#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "imaging/ImageLimits.h"
#include "imaging/JpegLoader.h"
#include "platform/Progress.h"

namespace vorlinde {

// Decodes a baseline JPEG at 1/8 of its size on several threads, giving the
// bytes the library's own 1/8 decode gives (its 1x1 and 2x2 transforms,
// replicated chroma, its integer colour tables).
//
// At 1/8 a block needs little more than its DC coefficient, so the work is
// the entropy decoding, which is split: at the restart markers when there are
// any, otherwise by guessing. Each chunk of the entropy-coded bytes is decoded
// from a byte boundary as if an MCU started there, keeping every MCU's bit
// position and its DC values relative to the chunk's start. The chunk before
// decodes on past its own end until one of its MCUs starts where one of the
// guessed ones does; from there the guess is right, up to a per-component
// DC offset. Chunks that never meet are decoded on in order.
//
// Only what the library would decode without a warning is decoded here:
// anything else (progressive, arithmetic, 12-bit, odd colour spaces, any
// irregularity in the data) answers kImageUnsupported, and the caller
// decodes through the library instead.
class CJpegDcPreview {
public:
    // Threads worth using beside a full decode running at the same time
    // (one core is left to it); 0 when the library alone is the better
    // choice.
    static int ThreadsBesideFullDecode();

    // The least entropy-coded bytes worth a chunk of their own.
    static constexpr size_t kChunkBytes = 32768;
    // The most bytes decoded here: a preview is not worth holding a larger
    // file twice.
    static constexpr size_t kMaxBytes = size_t{256} << 20;

    // Decodes `size` bytes at `data` into `sink` (Begin once, then every row
    // in order), using up to `threads` threads and chunks of at least
    // `chunkBytes`. Statuses: kImageOk, kImageUnsupported (nothing was given
    // to the sink), or the sink's own status from Begin.
    static int Decode(const uint8_t* data, size_t size, IJpegRowSink& sink, int threads,
                      const CImageLimits& limits = CImageLimits{}, size_t chunkBytes = kChunkBytes);
};

// The preview's decode of the stream at the file's current position: the
// parallel decoder when it can, else DecodeJpeg with `options`
// (scaleDenominator 8) from the same position. Progress is reported by the
// library's decode only.
int DecodeJpegPreview(std::FILE* file, IJpegRowSink& sink, IProgress* progress, const CImageLimits& limits,
                      const CJpegDecodeOptions& options);

} // namespace vorlinde
