#include "imaging/ScenePicture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <future>
#include <memory>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "imaging/DepthExpansion.h"
#include "imaging/ImageFiles.h"
#include "imaging/JpegDcPreview.h"
#include "imaging/JpegLoader.h"
#include "imaging/PixelGeometry.h"
#include "imaging/Projection.h"
#include "imaging/RowConversion.h"
#include "platform/DebugOutput.h"
#include "platform/FileHandle.h"
#include "platform/MemoryAdvice.h"
#include "platform/WorkerPool.h"

namespace vorlinde {

namespace {

std::atomic<OneViewRequest*>& OneView()
{
    static std::atomic<OneViewRequest*> request{nullptr};
    return request;
}

} // namespace

void SetOneViewRequest(OneViewRequest* request)
{
    OneView().store(request);
}

bool IsMemoryImagePath(const std::string& path)
{
    return path.compare(0, sizeof(kMemoryImageMarker) - 1, kMemoryImageMarker) == 0;
}

namespace {

// The band: the first 3 bytes of the first of 8 rows are equal, between 170
// and 190, and the first 24 bytes of all 8 rows hold that value.
bool IsGreyBand(const uint8_t* firstRow, size_t stride)
{
    const uint8_t g = firstRow[0];
    if (firstRow[1] != g || firstRow[2] != g || g < 170 || g > 190)
        return false;
    for (int row = 0; row < 8; ++row) {
        const uint8_t* p = firstRow + size_t(row) * stride;
        for (int i = 0; i < 24; ++i)
            if (p[i] != g)
                return false;
    }
    return true;
}

} // namespace

bool TrimGreyBand(CMemoryImage& image)
{
    // The band lies in rows height - 9 .. height - 2 and trimming drops 24
    // rows, so a picture needs more than 24; rows closer than 12 bytes apart
    // would run the 24-byte reads of row height - 2 past the buffer.
    if (!image.HasPixels() || image.width < 8 || image.height <= 24 || image.stride < image.width ||
        image.stride < 12)
        return false;
    if (!IsGreyBand(image.Pixels() + size_t(image.height - 9) * image.stride, image.stride))
        return false;
    image.height -= 24;
    return true;
}

void DerivePanRange(const CMemoryImage& image, double& panRange)
{
    DerivePanRange(image.width, image.height, panRange);
}

void DerivePanRange(uint32_t width, uint32_t height, double& panRange)
{
    if (width == 0)
        return;
    double range = height / ((width * 0.5) / std::tan(0.5235987755983333)) * 57.29577951307855;
    if (range < 10)
        range = 10;
    if (range > 360)
        range = 360;
    panRange = range;
}

namespace {

// A cylinder picture without a pan range counts as a full circle unless it is
// shorter than five times its height. A quiet read (off the user-interface
// thread) writes no trace line.
void FinishCylinder(const CMemoryImage& image, PictureSetup& setup, bool quiet = false)
{
    if (setup.panRange != 0)
        return;
    setup.panRange = 360;
    if (image.height < 5u * image.width) {
        if (!quiet)
            platform::GetDebugOutput().Write("Pass0\n");
        DerivePanRange(image, setup.panRange);
    }
}

} // namespace

void PreparePicture(CMemoryImage& image, PictureSetup& setup, IProgress* progress)
{
    TrimGreyBand(image);
    // Bitmaps can arrive in depths the conversion for the screen refuses
    // (indexed, or 16 and 32 bits on other screens); they are brought to 24
    // bits first so they show at the screen's depth like every other picture.
    if (NeedsExpansion(image, setup.screenDepth))
        ExpandToBgr24(image);
    switch (setup.screenDepth) {
    case 8:
    case 16: image.ConvertTo16(progress); break;
    case 24: image.ConvertTo24(nullptr); break;
    case 32: image.ConvertTo32(nullptr); break;
    default: break;
    }
    if (setup.needsPalette)
        image.BuildPalette(progress);
    if (setup.projection == kProjectionCylinder) {
        image.Transpose(0);
        FinishCylinder(image, setup);
    }
}

namespace {

// Keeps the first 8 pixels of the rows the band test reads (height - 9 ..
// height - 2) as they pass by, so the test can run after the decode.
class CBandWatch {
public:
    static constexpr uint32_t kColumns = 8;

    // Whether a picture of that size is tested, and the rows the test reads.
    static bool Applies(uint32_t width, uint32_t height) { return width >= kColumns && height > 24; }
    static bool Reads(uint32_t index, uint32_t height) { return height >= 9 && index >= height - 9 && index <= height - 2; }

    // `pixels` of pixelBytes bytes each, blue, green and red first.
    void Row(uint32_t index, uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t pixelBytes = 3)
    {
        if (!Reads(index, height) || width < kColumns)
            return;
        for (uint32_t x = 0; x < kColumns; ++x)
            std::memcpy(rows[index - (height - 9)] + 3 * x, pixels + x * pixelBytes, 3);
    }
    bool Found(uint32_t width, uint32_t height) const { return Applies(width, height) && IsGreyBand(rows[0], 24); }

private:
    uint8_t rows[8][24] = {};
};

class CPreviewDecode;

// What the one-pass sinks share: once the picture's size is known the
// preview, if one was asked for, starts decoding on the side, and between
// rows the sink looks whether it is ready to be shown.
class CPreviewedSink : public IJpegRowSink {
public:
    CPreviewDecode* preview = nullptr;
    const PictureAdmission* admit = nullptr;
    // Threads of the shared pool a sink may use (0: all). A scaled decode
    // is small and runs beside the full one, whose blocks the pool is for:
    // holding it would make those run on one thread.
    int poolThreads = 0;
    // The one view's request, when only part of the picture is wanted (row
    // order only).
    OneViewRequest* oneView = nullptr;

protected:
    void SizeKnown(uint32_t width, uint32_t height);
    // Whether the prepared picture's buffer of `bytes` may be allocated.
    bool Admitted(size_t bytes) const { return !admit || !*admit || (*admit)(bytes); }
    void RowDone(uint32_t index);
};

// Decodes a JPEG straight into the cylinder's column-major layout at the
// screen's depth. The decoder writes kBlock rows at a time into one of two
// blocks; while it fills the next, a helper converts the full one and turns it
// into its places in the columns, split over the worker pool. Blocks are
// large because every block touches every column: fewer passes over the whole
// picture keep the address translation caches from thrashing. The 16-bit
// dithering carries from each row into the next, so those rows are converted
// in order first; the other depths convert while they turn. The result is bit
// for bit what decoding, trimming, converting and transposing one after the
// other gives, without ever holding the picture twice.
template <uint32_t To>
class CColumnMajorSink final : public CPreviewedSink {
public:
    static constexpr uint32_t kBytes = To / 8;
    static constexpr uint32_t kBlock = 256;

    int Begin(uint32_t w, uint32_t h) override
    {
        SizeKnown(w, h);
        width = w;
        height = h;
        uint32_t stride = 0;
        size_t total = 0;
        if (!pixel_geometry::PackedBufferBytes(h, w, kBytes, &stride, &total) || !Admitted(total))
            return kImageOutOfMemory;
        columns = AllocatePixels(total);
        const uint32_t rows = std::min(h, kBlock);
        for (auto& block : blocks)
            block.reset(new (std::nothrow) uint8_t[size_t(w) * 3 * rows]);
        if (To == 16)
            converted.reset(new (std::nothrow) uint8_t[size_t(w) * 2 * rows]);
        if (!columns || !blocks[0] || !blocks[1] || (To == 16 && !converted) || !convert.Prepare(w))
            return kImageOutOfMemory;
        platform::AdviseLargeBuffer(columns.get(), total);
        return kImageOk;
    }

    uint8_t* RowTarget(uint32_t index) override
    {
        return blocks[(index / kBlock) % 2].get() + size_t(index % kBlock) * width * 3;
    }

    void Row(uint32_t index, const uint8_t* bgr) override
    {
        band.Row(index, width, height, bgr);
        if (bgr != RowTarget(index))
            std::memcpy(RowTarget(index), bgr, size_t(width) * 3);
        if (index % kBlock == kBlock - 1 || index == height - 1) {
            // The other block must be out before the decoder starts on it.
            if (pending.valid())
                pending.get();
            const uint32_t first = index - index % kBlock;
            const uint8_t* full = blocks[(index / kBlock) % 2].get();
            pending = std::async(std::launch::async, [this, full, first, count = index % kBlock + 1] {
                FlushBlock(full, first, count);
            });
        }
        RowDone(index);
    }

    // Moves the finished picture into `image`, dropping the grey band's rows
    // from every column when it is there.
    void Finish(CMemoryImage& image)
    {
        if (pending.valid())
            pending.get();
        uint32_t kept = height;
        if (band.Found(width, height)) {
            kept = height - 24;
            // Rows height - 24 .. height - 1 sit at positions 0 .. 23 of each column.
            for (uint32_t j = 0; j < width; ++j)
                std::memmove(columns.get() + size_t(j) * kept * kBytes,
                             columns.get() + (size_t(j) * height + 24) * kBytes, size_t(kept) * kBytes);
        }
        image.Adopt(std::move(columns), kept, width, kept * kBytes, To);
    }

private:
    // Rows first .. first + count - 1 go to positions height - 1 - row of
    // every column: count pixels in a run, downwards.
    void FlushBlock(const uint8_t* block, uint32_t first, uint32_t count)
    {
        const uint32_t inBytes = To == 16 ? 2 : 3;
        const uint8_t* src = block;
        if constexpr (To == 16) {
            for (uint32_t r = 0; r < count; ++r)
                convert(block + size_t(r) * width * 3, converted.get() + size_t(r) * width * 2, width);
            src = converted.get();
        }
        const size_t rowBytes = size_t(width) * inBytes;
        const size_t base = height - first - count;
        CWorkerPool::Shared().Run(int(width), 256, poolThreads, [&](int begin, int end) {
            for (int j = begin; j < end; ++j) {
                uint8_t* dst = columns.get() + (size_t(j) * height + base) * kBytes;
                const uint8_t* in = src + size_t(j) * inBytes;
                for (uint32_t r = 0; r < count; ++r) {
                    const uint8_t* p = in + r * rowBytes;
                    uint8_t* q = dst + size_t(count - 1 - r) * kBytes;
                    q[0] = p[0];
                    q[1] = p[1];
                    if constexpr (To >= 24)
                        q[2] = p[2];
                    if constexpr (To == 32)
                        q[3] = 255;
                }
            }
        });
    }

    uint32_t width = 0;
    uint32_t height = 0;
    std::unique_ptr<uint8_t[]> columns;
    std::unique_ptr<uint8_t[]> blocks[2];
    std::unique_ptr<uint8_t[]> converted;
    RowConversion<24, To == 16 ? 16 : 24> convert;
    CBandWatch band;
    std::future<void> pending; // last, so a running flush ends before the buffers go
};

// Tells the check of a part's stream when the part's picture is there for it
// to fill its share of rows into, or that it never will be.
class CPartHandOver {
public:
    void Ready() { Settle(true); }
    void Over() { Settle(false); }
    // Waits for one of the two; true when the picture is there.
    bool WaitReady()
    {
        std::unique_lock<std::mutex> lock(mutex);
        settled.wait(lock, [this] { return done; });
        return ready;
    }

private:
    void Settle(bool isReady)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!done)
            ready = isReady;
        done = true;
        settled.notify_all();
    }

    std::mutex mutex;
    std::condition_variable settled;
    bool done = false;
    bool ready = false;
};

// Decodes a JPEG in its own row order straight into the screen's depth: the
// library writes 24- and 32-bit rows in place, 16-bit rows are converted as
// they arrive (the dithering runs top to bottom as the conversion of a whole
// picture does), so the 24-bit picture is never held beside the converted
// one. Bit for bit what decoding, trimming and converting one after the other
// gives.
template <uint32_t To>
class CRowMajorSink final : public CPreviewedSink {
public:
    static constexpr uint32_t kBytes = To / 8;
    // What the library writes: 4-byte pixels for 32 bits, else 3.
    static constexpr uint32_t kInBytes = To == 32 ? 4 : 3;

    int PixelBytes() const override { return int(kInBytes); }

    int Begin(uint32_t w, uint32_t h) override
    {
        SizeKnown(w, h);
        width = w;
        height = h;
        size_t total = 0;
        if (!pixel_geometry::PackedBufferBytes(w, h, kBytes, &stride, &total) || !Admitted(total))
            return kImageOutOfMemory;
        pixels = AllocatePixels(total);
        // A part's rows pass through the scratch row too, so that columns
        // outside it stay untouched.
        scratch.reset(new (std::nothrow) uint8_t[size_t(w) * kInBytes]);
        if (!pixels || !scratch || !convert.Prepare(w))
            return kImageOutOfMemory;
        if (oneView && oneView->region) {
            PictureRegion r = oneView->region(w, h);
            r.right = std::min(r.right, w);
            r.bottom = std::min(r.bottom, h);
            r.left = std::min(r.left, r.right);
            r.top = std::min(r.top, r.bottom);
            // The dithering carries down every column from the top row.
            if (To == 16 && !r.Empty())
                r.top = 0;
            want = r;
            partial = true;
            oneView->used = true;
            oneView->decoded = r;
        }
        // Rows wanted whole fill whole huge pages; a span of columns in each
        // row would touch a huge page for every few rows it crosses.
        if (!partial || (want.left == 0 && want.right == w))
            platform::AdviseLargeBuffer(pixels.get(), total);
        else
            platform::AdviseSparseBuffer(pixels.get(), total);
        faulted = want;
        if (partial && !want.Empty())
            prefault = std::async(std::launch::async, [this] { Prefault(); });
        if (partial && handOver) {
            ShareLowerRows(h);
            handOver->Ready();
        }
        return kImageOk;
    }

    void WantedColumns(uint32_t& first, uint32_t& end) override
    {
        if (partial) {
            first = want.left;
            end = want.right;
        }
    }

    bool WantsRow(uint32_t index) override { return !partial || Wanted(index); }

    uint8_t* RowTarget(uint32_t index) override
    {
        const bool inPlace = To != 16 && (!partial || (want.left == 0 && want.right == width));
        return inPlace ? pixels.get() + size_t(index) * stride : scratch.get();
    }

    void Row(uint32_t index, const uint8_t* bgr) override
    {
        band.Row(index, width, height, bgr, kInBytes);
        uint8_t* target = pixels.get() + size_t(index) * stride;
        uint32_t first = 0, count = width;
        if (partial) {
            first = want.left;
            count = want.right - want.left;
        }
        const uint8_t* from = bgr + size_t(first) * kInBytes;
        uint8_t* to = target + size_t(first) * kBytes;
        if constexpr (To == 16)
            convert(from, to, count);
        else if (from != to)
            std::memcpy(to, from, size_t(count) * kBytes);
        RowDone(index);
    }

    // Moves the picture into `image`; a grey band's rows stay allocated but
    // fall outside its height, as trimming leaves them.
    void Finish(CMemoryImage& image) { FinishAs(image, band.Found(width, height)); }

    // The rows of the part left to the check of the stream, which passes
    // them anyway (empty when none), and where they go.
    const PictureRegion& LowerShare() const { return lowerShare; }
    uint8_t* Line(uint32_t index) { return pixels.get() + size_t(index) * stride; }

    // Set before Begin, for a part: told when the picture is allocated.
    CPartHandOver* handOver = nullptr;

    // As Finish, for a part, whose band test another decode made.
    void FinishAs(CMemoryImage& image, bool banded)
    {
        if (prefault.valid())
            prefault.get();
        image.Adopt(std::move(pixels), width, banded ? height - 24 : height, stride, To);
    }

private:
    // The wanted part's pages, faulted in while the decoder is still above
    // them (most of a part's cost in the kernel otherwise). The part is a
    // block of whole rows or a column span of each row.
    void Prefault()
    {
        uint8_t* first = pixels.get() + size_t(faulted.top) * stride;
        if (faulted.left == 0 && faulted.right == width) {
            platform::PrefaultForWriting(first, size_t(faulted.bottom - faulted.top) * stride);
            return;
        }
        for (uint32_t y = faulted.top; y < faulted.bottom; ++y, first += stride)
            platform::PrefaultForWriting(first + size_t(faulted.left) * kBytes,
                                         size_t(faulted.right - faulted.left) * kBytes);
    }

    // The check decodes the whole stream's entropy and the rows of the band
    // anyway, from column 0: a part that starts there gives it the rows that
    // even out the two decodes' work, counting a row's entropy decoding about
    // as dear as the rest of its decoding. The dithering of 16 bits runs in
    // one pass: its rows stay together.
    void ShareLowerRows(uint32_t h)
    {
        if (To == 16 || want.Empty() || want.left != 0)
            return;
        const uint32_t split = uint32_t((uint64_t{h} + want.bottom + want.top) / 3);
        if (split <= want.top || split >= want.bottom)
            return;
        lowerShare = PictureRegion{want.left, split, want.right, want.bottom};
        want.bottom = split;
    }

    bool Wanted(uint32_t index) const { return index >= want.top && index < want.bottom; }

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    std::unique_ptr<uint8_t[]> pixels;
    std::unique_ptr<uint8_t[]> scratch;
    RowConversion<24, To> convert;
    CBandWatch band;
    bool partial = false;
    PictureRegion want;
    PictureRegion faulted;
    PictureRegion lowerShare;
    std::future<void> prefault; // last, so that it ends before the pixels go
};

template <typename Sink>
int ReadJpegInto(CMemoryImage& image, const std::string& path, IProgress* progress,
                 const CJpegDecodeOptions& options, CPreviewDecode* preview, const PictureAdmission* admit)
{
    platform::FileHandle file = platform::OpenFile(path, "rb");
    if (!file) {
        image.Free();
        return kImageFailed;
    }
    Sink sink;
    sink.preview = preview;
    sink.admit = admit;
    sink.poolThreads = options.scaleDenominator > 1 ? 1 : 0;
    // A 1/8 preview goes to the parallel decoder, which hands what it cannot
    // decode to the library.
    const int status = options.scaleDenominator == 8
                           ? DecodeJpegPreview(file.get(), sink, progress, CImageLimits{}, options)
                           : DecodeJpeg(file.get(), sink, progress, CImageLimits{}, options);
    file.reset();
    if (status != kImageOk) {
        image.Free();
        return status == kImageOutOfMemory ? kImageOutOfMemory : kImageFailed;
    }
    sink.Finish(image);
    image.SetPath(path.c_str());
    return kImageOk;
}

template <template <uint32_t> class Sink>
int ReadJpegAtScreenDepth(CMemoryImage& image, const std::string& path, int screenDepth, IProgress* progress,
                          const CJpegDecodeOptions& options, CPreviewDecode* preview, const PictureAdmission* admit)
{
    switch (screenDepth) {
    case 8:
    case 16: return ReadJpegInto<Sink<16>>(image, path, progress, options, preview, admit);
    case 24: return ReadJpegInto<Sink<24>>(image, path, progress, options, preview, admit);
    case 32: return ReadJpegInto<Sink<32>>(image, path, progress, options, preview, admit);
    default: return kImageUnsupported;
    }
}

// Decodes the rows of the grey band test and the part's lower share, if it
// left one, and checks the whole stream on the way: the companion of a
// part's decode.
template <uint32_t To>
class CPartCheckSink final : public IJpegRowSink {
public:
    CPartCheckSink(CRowMajorSink<To>& partSink, CPartHandOver& partHandOver) : part(partSink), handOver(partHandOver) {}

    int PixelBytes() const override { return int(CRowMajorSink<To>::kInBytes); }
    int Begin(uint32_t w, uint32_t h) override
    {
        width = w;
        height = h;
        // Without the part's picture the whole read fails with the part's status.
        if (!handOver.WaitReady())
            return kImageFailed;
        share = part.LowerShare();
        return kImageOk;
    }
    void WantedColumns(uint32_t& first, uint32_t& end) override
    {
        first = 0;
        end = std::max(share.right, CBandWatch::kColumns);
    }
    bool WantsRow(uint32_t index) override
    {
        return (CBandWatch::Applies(width, height) && CBandWatch::Reads(index, height)) || Shared(index);
    }
    void Row(uint32_t index, const uint8_t* pixels) override
    {
        band.Row(index, width, height, pixels, CRowMajorSink<To>::kInBytes);
        if constexpr (To != 16) {
            if (Shared(index))
                std::memcpy(part.Line(index) + size_t(share.left) * CRowMajorSink<To>::kBytes,
                            pixels + size_t(share.left) * CRowMajorSink<To>::kInBytes,
                            size_t(share.right - share.left) * CRowMajorSink<To>::kBytes);
        }
    }
    bool Found() const { return band.Found(width, height); }

private:
    bool Shared(uint32_t index) const { return !share.Empty() && index >= share.top && index < share.bottom; }

    CRowMajorSink<To>& part;
    CPartHandOver& handOver;
    PictureRegion share;
    uint32_t width = 0;
    uint32_t height = 0;
    CBandWatch band;
};

// The one view's part: its decode, which ends after the part's last row, runs
// on a thread of its own beside a second on this one that checks the whole
// stream and makes the grey band test. The check meets every problem of the
// data the part reads, so the part keeps quiet. The read takes as long as the
// slower of the two; the check costs the stream's entropy decoding only.
template <uint32_t To>
int ReadJpegPart(CMemoryImage& image, const std::string& path, IProgress* progress, const CJpegDecodeOptions& options,
                 const PictureAdmission* admit, OneViewRequest& oneView)
{
    platform::FileHandle partFile = platform::OpenFile(path, "rb");
    platform::FileHandle checkFile = platform::OpenFile(path, "rb");
    if (!partFile || !checkFile) {
        image.Free();
        return kImageFailed;
    }
    CRowMajorSink<To> sink;
    CPartHandOver handOver;
    sink.admit = admit;
    sink.oneView = &oneView;
    sink.handOver = &handOver;
    CJpegDecodeOptions partOptions = options;
    partOptions.quiet = true;
    partOptions.wholeStream = false;
    std::future<int> part = std::async(std::launch::async, [&] {
        const int result = DecodeJpeg(partFile.get(), sink, nullptr, CImageLimits{}, partOptions);
        handOver.Over();
        return result;
    });
    CPartCheckSink<To> check(sink, handOver);
    const int checked = DecodeJpeg(checkFile.get(), check, progress, CImageLimits{}, options);
    const int decoded = part.get();
    const int status = decoded != kImageOk ? decoded : checked;
    if (status != kImageOk) {
        image.Free();
        return status == kImageOutOfMemory ? kImageOutOfMemory : kImageFailed;
    }
    sink.FinishAs(image, check.Found());
    image.SetPath(path.c_str());
    return kImageOk;
}

int ReadJpegPartAtScreenDepth(CMemoryImage& image, const std::string& path, int screenDepth, IProgress* progress,
                              const CJpegDecodeOptions& options, const PictureAdmission* admit,
                              OneViewRequest& oneView)
{
    switch (screenDepth) {
    case 8:
    case 16: return ReadJpegPart<16>(image, path, progress, options, admit, oneView);
    case 24: return ReadJpegPart<24>(image, path, progress, options, admit, oneView);
    case 32: return ReadJpegPart<32>(image, path, progress, options, admit, oneView);
    default: return kImageUnsupported;
    }
}

// A JPEG read in one pass and made ready for its scene: the palette, and for
// the cylinder the pan range. kImageUnsupported for a depth no sink makes.
int ReadJpegPrepared(CMemoryImage& image, const std::string& path, PictureSetup& setup, IProgress* progress,
                     const CJpegDecodeOptions& options, CPreviewDecode* preview,
                     const PictureAdmission* admit = nullptr, OneViewRequest* oneView = nullptr)
{
    // The cylinder's columns are the picture's rows: it is always read whole.
    const int status = setup.projection == kProjectionCylinder
        ? ReadJpegAtScreenDepth<CColumnMajorSink>(image, path, setup.screenDepth, progress, options, preview, admit)
        : oneView ? ReadJpegPartAtScreenDepth(image, path, setup.screenDepth, progress, options, admit, *oneView)
                  : ReadJpegAtScreenDepth<CRowMajorSink>(image, path, setup.screenDepth, progress, options, preview,
                                                         admit);
    if (status != kImageOk)
        return status;
    if (setup.needsPalette)
        image.BuildPalette(progress);
    if (setup.projection == kProjectionCylinder)
        FinishCylinder(image, setup, options.quiet);
    return kImageOk;
}

// The preview's decode on a thread of its own, started when the full
// picture turns out large enough, shown at most once on the reading thread.
class CPreviewDecode {
public:
    CPreviewDecode(const std::string& picturePath, const PictureSetup& pictureSetup, const PreviewRequest& previewRequest)
        : path(picturePath), setup(pictureSetup), request(previewRequest)
    {
    }
    // The thread refers to this object: it must end first.
    ~CPreviewDecode()
    {
        if (task.valid())
            task.wait();
    }

    void Start(uint32_t width, uint32_t height)
    {
        if (task.valid() || uint64_t{width} * height < request.minPixels)
            return;
        // A range derived from the preview's own rounded size would differ
        // from the full picture's; the grey band is not known yet, so the
        // untrimmed height counts.
        if (setup.projection == 0 && setup.panRange == 0) {
            setup.panRange = 360;
            if (uint64_t{width} < 5ull * height)
                DerivePanRange(height, width, setup.panRange);
        }
        task = std::async(std::launch::async, [this] {
            return ReadPreparedPreview(picture, path, setup, request.scaleDenominator);
        });
    }

    void Poll()
    {
        if (shown || !task.valid() || task.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        shown = true;
        if (task.get() == kImageOk)
            request.sink->ShowPreview(picture, setup);
        picture.Free();
    }

private:
    std::string path;
    PictureSetup setup;
    PreviewRequest request;
    CMemoryImage picture;
    bool shown = false;
    std::future<int> task;
};

void CPreviewedSink::SizeKnown(uint32_t width, uint32_t height)
{
    if (preview)
        preview->Start(width, height);
}

void CPreviewedSink::RowDone(uint32_t index)
{
    if (preview && index % 16 == 0)
        preview->Poll();
}

} // namespace

int ReadPreparedPreview(CMemoryImage& image, const std::string& path, PictureSetup& setup, int scaleDenominator)
{
    if (path.empty() || ImageFileKindOf(path) != ImageFileKind::Jpeg)
        return kImageUnsupported;
    CJpegDecodeOptions options;
    options.scaleDenominator = scaleDenominator;
    options.quiet = true;
    options.quick = true;
    return ReadJpegPrepared(image, path, setup, nullptr, options, nullptr);
}

int ReadPreparedPictureAhead(CMemoryImage& image, const std::string& path, PictureSetup& setup, IProgress* progress,
                             const PictureAdmission& admit)
{
    if (path.empty() || ImageFileKindOf(path) != ImageFileKind::Jpeg)
        return kImageUnsupported;
    CJpegDecodeOptions options;
    options.quiet = true;
    return ReadJpegPrepared(image, path, setup, progress, options, nullptr, &admit);
}

int ReadPreparedPicture(CMemoryImage& image, const std::string& path, PictureSetup& setup, IProgress* progress)
{
    return ReadPreparedPicture(image, path, setup, progress, PreviewRequest{});
}

int ReadPreparedPicture(CMemoryImage& image, const std::string& path, PictureSetup& setup, IProgress* progress,
                        const PreviewRequest& preview)
{
    // JPEG files take a one-pass route, column-major for the cylinder and
    // in row order for the others; everything else is read whole and then
    // prepared step by step.
    if (!path.empty() && ImageFileKindOf(path) == ImageFileKind::Jpeg) {
        std::unique_ptr<CPreviewDecode> side;
        if (preview.sink)
            side = std::make_unique<CPreviewDecode>(path, setup, preview);
        OneViewRequest* oneView = OneView().load();
        if (oneView && oneView->path != path)
            oneView = nullptr;
        const int status =
            ReadJpegPrepared(image, path, setup, progress, CJpegDecodeOptions{}, side.get(), nullptr, oneView);
        if (status != kImageUnsupported)
            return status;
    }
    int status = image.LoadFile(path.c_str(), progress);
    if (status != kImageOk)
        return status;
    PreparePicture(image, setup, progress);
    return kImageOk;
}

} // namespace vorlinde
