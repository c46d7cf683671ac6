#include "imaging/JpegLoader.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include <jpeglib.h>

#include "platform/MemoryAdvice.h"
#include "platform/MessageBox.h"

namespace vorlinde {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it
// jumps back to the recovery point in DecodeJpeg. Nothing with a destructor is
// alive in the frames it jumps over (only the library's C frames and the
// callbacks below, whose temporaries end before the jump).
struct CDecoderError {
    jpeg_error_mgr mgr; // first member: the library hands back a pointer to it
    std::jmp_buf recovery;
    bool quiet = false;
};

struct CScanMonitor {
    jpeg_progress_mgr mgr; // first member, as above
    int maxScans = 0;
};

// Everything the recovery path reads lives here, on the heap, so that values
// changed after setjmp are not lost in registers.
struct CDecodeState {
    jpeg_decompress_struct cinfo{};
    CDecoderError error{};
    CScanMonitor monitor{};
    bool progressBegun = false;
    int status = kImageFailed;
};

void ShowDecoderMessage(const char* text)
{
    platform::ShowMessage(text, kJpegMessageCaption, platform::kMbOk | platform::kMbIconError);
}

[[noreturn]] void Abandon(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<CDecoderError*>(cinfo->err)->recovery, 1);
}

void OutputMessage(j_common_ptr cinfo)
{
    if (reinterpret_cast<CDecoderError*>(cinfo->err)->quiet)
        return;
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    ShowDecoderMessage(text);
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    Abandon(cinfo);
}

// A warning means corrupt data, and any warning fails the load: show the
// first one as the library would, then stop instead of decoding on.
void EmitMessage(j_common_ptr cinfo, int level)
{
    jpeg_error_mgr* err = cinfo->err;
    if (level < 0) {
        if (err->num_warnings == 0 || err->trace_level >= 3)
            (*err->output_message)(cinfo);
        ++err->num_warnings;
        Abandon(cinfo);
    }
    if (err->trace_level >= level)
        (*err->output_message)(cinfo);
}

// Bounds the work a progressive stream of many tiny scans can demand.
void MonitorScans(j_common_ptr cinfo)
{
    auto* monitor = reinterpret_cast<CScanMonitor*>(cinfo->progress);
    const auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > monitor->maxScans) {
        char text[96];
        std::snprintf(text, sizeof text, "The JPEG data has more than %d scans", monitor->maxScans);
        if (!reinterpret_cast<CDecoderError*>(cinfo->err)->quiet)
            ShowDecoderMessage(text);
        Abandon(cinfo);
    }
}

// Bytes from the stream's position to its end, when the stream can seek.
std::optional<uint64_t> BytesLeft(std::FILE* file)
{
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return std::nullopt;
    const long end = std::ftell(file);
    if (std::fseek(file, start, SEEK_SET) != 0 || end < start)
        return std::nullopt;
    return uint64_t(end - start);
}

const char* ColorSpaceName(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_CMYK:
        return "CMYK";
    case JCS_YCCK:
        return "YCCK";
    default:
        return "unknown";
    }
}

class CImageRowSink final : public IJpegRowSink {
public:
    int Begin(uint32_t w, uint32_t h) override
    {
        width = w;
        height = h;
        const size_t bytes = size_t{w} * h * 3;
        pixels = AllocatePixels(bytes);
        if (!pixels)
            return kImageOutOfMemory;
        platform::AdviseLargeBuffer(pixels.get(), bytes);
        return kImageOk;
    }
    uint8_t* RowTarget(uint32_t index) override { return pixels.get() + size_t{index} * width * 3; }
    void Row(uint32_t, const uint8_t*) override {}

    std::unique_ptr<uint8_t[]> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

} // namespace

int DecodeJpeg(std::FILE* file, IJpegRowSink& sink, IProgress* progress, const CImageLimits& limits,
               const CJpegDecodeOptions& options)
{
    if (!file)
        return kImageBadArgument;
    std::unique_ptr<CDecodeState> state(new (std::nothrow) CDecodeState);
    if (!state)
        return kImageOutOfMemory;
    CDecodeState& s = *state;
    j_decompress_ptr cinfo = &s.cinfo;

    cinfo->err = jpeg_std_error(&s.error.mgr);
    s.error.mgr.error_exit = ErrorExit;
    s.error.mgr.emit_message = EmitMessage;
    s.error.mgr.output_message = OutputMessage;
    s.error.quiet = options.quiet;
    if (setjmp(s.error.recovery)) {
        jpeg_destroy_decompress(cinfo);
        if (s.progressBegun)
            progress->End();
        return s.status;
    }

    jpeg_create_decompress(cinfo);
    // Whole-image coefficient buffers (progressive files) may take at most
    // twice the decoded picture; beyond that the library refuses cleanly.
    const uint64_t coefficientBudget = std::min<uint64_t>(limits.maxPixelBytes, LONG_MAX / 4) * 2 + (64u << 20);
    cinfo->mem->max_memory_to_use = static_cast<long>(coefficientBudget);
    s.monitor.mgr.progress_monitor = MonitorScans;
    s.monitor.maxScans = limits.maxJpegScans;
    cinfo->progress = &s.monitor.mgr;

    // The stream's bytes, measured before the library starts buffering them.
    const std::optional<uint64_t> available = BytesLeft(file);
    jpeg_stdio_src(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        break;
    default: {
        char text[128];
        std::snprintf(text, sizeof text,
                      "Unsupported JPEG colour space: %s (only colour and greyscale pictures can be loaded)",
                      ColorSpaceName(cinfo->jpeg_color_space));
        if (!options.quiet)
            ShowDecoderMessage(text);
        jpeg_destroy_decompress(cinfo);
        return kImageFailed;
    }
    }
    // Greyscale is expanded to three equal channels. The library's own
    // blue-green-red order gives the same bytes as swapping its RGB output;
    // it also fills a fourth byte with 255 for a sink that wants one.
    const int pixelBytes = sink.PixelBytes();
#ifdef JCS_EXTENSIONS
    cinfo->out_color_space = pixelBytes == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
#else
    if (pixelBytes != 3) {
        jpeg_destroy_decompress(cinfo);
        return kImageUnsupported;
    }
    cinfo->out_color_space = JCS_RGB;
#endif
    cinfo->scale_num = 1;
    cinfo->scale_denom = static_cast<unsigned>(options.scaleDenominator);
    if (options.quick) {
        cinfo->dct_method = JDCT_IFAST;
        cinfo->do_fancy_upsampling = FALSE;
    }
    jpeg_calc_output_dimensions(cinfo);
    const uint32_t width = cinfo->output_width;
    const uint32_t height = cinfo->output_height;
    if (cinfo->output_components != pixelBytes) {
        jpeg_destroy_decompress(cinfo);
        return kImageFailed;
    }
    if (!limits.Accepts(width, height, uint64_t{width} * 3)) {
        char text[128];
        std::snprintf(text, sizeof text, "The JPEG picture is too large to be loaded (%u x %u pixels)", width, height);
        if (!options.quiet)
            ShowDecoderMessage(text);
        jpeg_destroy_decompress(cinfo);
        return kImageFailed;
    }
    if (available && uint64_t{cinfo->image_width} * cinfo->image_height >
                         limits.JpegPixelCapacity(*available, cinfo->arith_code != 0)) {
        char text[160];
        std::snprintf(text, sizeof text, "The JPEG picture declares %u x %u pixels, more than its %llu bytes can hold",
                      unsigned(cinfo->image_width), unsigned(cinfo->image_height),
                      static_cast<unsigned long long>(*available));
        if (!options.quiet)
            ShowDecoderMessage(text);
        jpeg_destroy_decompress(cinfo);
        return kImageFailed;
    }
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != width || cinfo->output_height != height ||
        cinfo->output_components != pixelBytes) {
        jpeg_destroy_decompress(cinfo);
        return kImageFailed;
    }

    const int sinkStatus = sink.Begin(width, height);
    if (sinkStatus != kImageOk) {
        jpeg_destroy_decompress(cinfo);
        return sinkStatus;
    }
    // A part of the picture: the library widens the columns to whole iMCUs,
    // and one more iMCU on each side keeps the upsampler's edge handling off
    // the wanted columns. Skipped rows resume two iMCU rows early for the
    // same reason vertically.
    const uint32_t iMcuWidth = uint32_t(cinfo->max_h_samp_factor) * uint32_t(cinfo->min_DCT_scaled_size);
    const uint32_t iMcuHeight = uint32_t(cinfo->max_v_samp_factor) * uint32_t(cinfo->min_DCT_scaled_size);
    uint32_t wantFirst = 0, wantEnd = width;
    sink.WantedColumns(wantFirst, wantEnd);
    wantEnd = std::min(wantEnd, width);
    wantFirst = std::min(wantFirst, wantEnd);
    uint32_t cropFirst = 0;
    if (wantFirst > 0 || wantEnd < width) {
        JDIMENSION first = wantFirst > iMcuWidth ? wantFirst - iMcuWidth : 0;
        JDIMENSION count = std::min(width, wantEnd + iMcuWidth) - first;
        if (count > 0 && count < width) {
            jpeg_crop_scanline(cinfo, &first, &count);
            cropFirst = first;
        }
    }
    JSAMPARRAY scratch = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                     width * cinfo->output_components, 1);
    if (progress) {
        progress->Begin(0);
        s.progressBegun = true;
    }
    // Pictures under 20 rows would otherwise step every 0 rows.
    const uint32_t stepRows = std::max<uint32_t>(1, height / 20);
    uint32_t lastStep = 0;
    auto fail = [&] {
        jpeg_destroy_decompress(cinfo);
        if (s.progressBegun)
            progress->End();
        return kImageFailed;
    };
    while (cinfo->output_scanline < height) {
        const uint32_t index = cinfo->output_scanline;
        const bool wanted = sink.WantsRow(index);
        if (!wanted) {
            uint32_t next = index + 1;
            while (next < height && !sink.WantsRow(next))
                ++next;
            if (next == height && !options.wholeStream)
                break;
            // A skip to the very end would leave the rest of the data
            // unread: the last row is read, so that it is checked too.
            const uint32_t resume = next == height ? height - 1
                                    : next / iMcuHeight >= 2 ? (next / iMcuHeight - 2) * iMcuHeight
                                                             : 0;
            if (resume > index) {
                // Skipped rows cost only their entropy decoding, which also
                // checks their data.
                jpeg_skip_scanlines(cinfo, resume - index);
                if (cinfo->output_scanline <= index)
                    return fail();
                continue;
            }
        }
        uint8_t* target = wanted ? sink.RowTarget(index) : nullptr;
        uint8_t* base = target ? target : scratch[0];
        JSAMPROW row = base + size_t{cropFirst} * pixelBytes;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return fail();
#ifndef JCS_EXTENSIONS
        for (uint32_t x = 0; x < cinfo->output_width; ++x)
            std::swap(row[3 * x], row[3 * x + 2]);
#endif
        if (wanted)
            sink.Row(index, base);
        const uint32_t rowsRead = cinfo->output_scanline;
        if (progress && rowsRead / stepRows != lastStep) {
            lastStep = rowsRead / stepRows;
            progress->Step(static_cast<int>(static_cast<double>(rowsRead) / height * 100));
            if (progress->Cancelled())
                return fail();
        }
    }
    if (progress) {
        progress->End();
        s.progressBegun = false;
    }
    if (cinfo->output_scanline < height)
        jpeg_abort_decompress(cinfo);
    else
        jpeg_finish_decompress(cinfo);
    const long warnings = s.error.mgr.num_warnings;
    jpeg_destroy_decompress(cinfo);
    return warnings == 0 ? kImageOk : kImageFailed;
}

int LoadJpegImage(std::FILE* file, CMemoryImage& image, IProgress* progress, const CImageLimits& limits)
{
    CImageRowSink sink;
    const int status = DecodeJpeg(file, sink, progress, limits);
    if (status != kImageOk)
        return status;
    image.Free();
    image.Adopt(std::move(sink.pixels), sink.width, sink.height, sink.width * 3, 24);
    image.colorTable.clear();
    return kImageOk;
}

} // namespace vorlinde
