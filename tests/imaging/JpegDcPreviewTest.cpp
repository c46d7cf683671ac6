#include "imaging/JpegDcPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "imaging/ImageStatus.h"
#include "support/ScriptedMessageBox.h"

namespace vorlinde::test {
namespace {

struct Fixture {
    const char* name;
    uint32_t width, height;
    int components;    // 1 grey, 3 colour
    int lumaH, lumaV;  // chroma is 1 x 1
    int restartRows;   // restart markers every this many MCU rows (0: none)
    int quality;
    int noise;         // 0..255: how much of every sample is noise
    bool progressive = false;
    bool arithmetic = false;
};

// A pattern with as much noise as asked for: noisy pictures make long
// entropy-coded data with codes of every length.
std::vector<uint8_t> Encode(const Fixture& f)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = f.width;
    cinfo.image_height = f.height;
    cinfo.input_components = f.components;
    cinfo.in_color_space = f.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, f.quality, TRUE);
    cinfo.comp_info[0].h_samp_factor = f.lumaH;
    cinfo.comp_info[0].v_samp_factor = f.lumaV;
    cinfo.restart_in_rows = f.restartRows;
    cinfo.arith_code = f.arithmetic;
    if (f.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t{f.width} * f.components);
    uint32_t seed = 12345;
    while (cinfo.next_scanline < f.height) {
        const uint32_t y = cinfo.next_scanline;
        for (uint32_t x = 0; x < f.width; ++x)
            for (int c = 0; c < f.components; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const int smooth = int((x * 3 + y * 5 + uint32_t(c) * 70) % 256);
                const int noisy = int(seed >> 24);
                row[x * f.components + c] = uint8_t((smooth * (255 - f.noise) + noisy * f.noise) / 255);
            }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

struct Picture {
    int status = kImageFailed;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bgr;
};

struct LibraryError {
    jpeg_error_mgr mgr;
    std::jmp_buf recovery;
};

// The library's own 1/8 decode as the preview asks for it; any warning fails.
Picture LibraryPreview(const std::vector<uint8_t>& bytes)
{
    Picture out;
    jpeg_decompress_struct cinfo;
    LibraryError error;
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<LibraryError*>(c->err)->recovery, 1); };
    error.mgr.emit_message = [](j_common_ptr c, int level) {
        if (level < 0)
            std::longjmp(reinterpret_cast<LibraryError*>(c->err)->recovery, 1);
    };
    jpeg_create_decompress(&cinfo);
    if (setjmp(error.recovery)) {
        jpeg_destroy_decompress(&cinfo);
        out.status = kImageFailed;
        out.bgr.clear();
        return out;
    }
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.bgr.resize(size_t{out.width} * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.bgr.data() + size_t{cinfo.output_scanline} * out.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out.status = kImageOk;
    return out;
}

class CollectingSink final : public IJpegRowSink {
public:
    int Begin(uint32_t w, uint32_t h) override
    {
        ++begins;
        picture.width = w;
        picture.height = h;
        picture.bgr.assign(size_t{w} * h * 3, 0);
        return kImageOk;
    }
    uint8_t* RowTarget(uint32_t index) override
    {
        return index % 2 ? picture.bgr.data() + size_t{index} * picture.width * 3 : nullptr;
    }
    void Row(uint32_t index, const uint8_t* bgr) override
    {
        EXPECT_EQ(index, rows++);
        uint8_t* target = picture.bgr.data() + size_t{index} * picture.width * 3;
        if (bgr != target)
            std::copy(bgr, bgr + size_t{picture.width} * 3, target);
    }
    Picture picture;
    int begins = 0;
    uint32_t rows = 0;
};

Picture ParallelPreview(const std::vector<uint8_t>& bytes, int threads, size_t chunkBytes)
{
    CollectingSink sink;
    const int status = CJpegDcPreview::Decode(bytes.data(), bytes.size(), sink, threads, CImageLimits{}, chunkBytes);
    sink.picture.status = status;
    if (status == kImageOk) {
        EXPECT_EQ(sink.begins, 1);
        EXPECT_EQ(sink.rows, sink.picture.height);
    } else {
        EXPECT_EQ(sink.begins, 0);
    }
    return sink.picture;
}

void ExpectSamePicture(const Picture& expected, const Picture& actual, const std::string& what)
{
    ASSERT_EQ(actual.width, expected.width) << what;
    ASSERT_EQ(actual.height, expected.height) << what;
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < expected.bgr.size(); ++i)
        if (expected.bgr[i] != actual.bgr[i] && differing++ == 0)
            first = i;
    EXPECT_EQ(differing, 0u) << what << ": first at byte " << first << " (pixel " << first / 3 % expected.width
                             << ", " << first / 3 / expected.width << ")";
}

const Fixture kFixtures[] = {
    {"colour444", 203, 61, 3, 1, 1, 0, 90, 40},
    {"colour422", 250, 77, 3, 2, 1, 0, 90, 40},
    {"colour420", 333, 150, 3, 2, 2, 0, 90, 60},
    {"colour440", 129, 97, 3, 1, 2, 0, 85, 40},
    {"colour411", 190, 40, 3, 4, 1, 0, 85, 40},
    {"grey", 301, 93, 1, 1, 1, 0, 90, 60},
    {"greySampled", 123, 45, 1, 2, 2, 0, 90, 60},
    {"noisy420", 640, 480, 3, 2, 2, 0, 95, 255},
    {"smooth420", 517, 263, 3, 2, 2, 0, 75, 0},
    {"restartEveryRow", 333, 150, 3, 2, 2, 1, 90, 60},
    {"restartEvery3Rows444", 203, 200, 3, 1, 1, 3, 90, 60},
    {"restartGrey", 301, 93, 1, 1, 1, 2, 90, 60},
    {"onePixel", 1, 1, 3, 2, 2, 0, 90, 40},
    {"oneMcu", 16, 16, 3, 2, 2, 0, 90, 40},
    {"thinColumn", 3, 200, 3, 2, 2, 0, 90, 60},
    {"thinRow", 400, 5, 3, 2, 2, 0, 90, 60},
    {"quality100", 160, 120, 3, 2, 2, 0, 100, 255},
};

// Bit for bit the library's own preview, over every way of splitting the
// data: one chunk, chunks of a few hundred bytes on several threads (every
// join is found by meeting), and chunks of single bytes.
TEST(JpegDcPreviewTest, GivesTheLibrarysOwnPreview)
{
    for (const Fixture& f : kFixtures) {
        const std::vector<uint8_t> bytes = Encode(f);
        const Picture expected = LibraryPreview(bytes);
        ASSERT_EQ(expected.status, kImageOk) << f.name;
        struct Split {
            int threads;
            size_t chunkBytes;
        };
        for (const Split& split : {Split{1, 1 << 20}, Split{4, 300}, Split{3, 64}, Split{8, 1}}) {
            const std::string what = std::string(f.name) + " on " + std::to_string(split.threads) +
                                     " threads, chunks of " + std::to_string(split.chunkBytes);
            const Picture actual = ParallelPreview(bytes, split.threads, split.chunkBytes);
            ASSERT_EQ(actual.status, kImageOk) << what;
            ExpectSamePicture(expected, actual, what);
        }
    }
}

// What the library decodes otherwise is left to it.
TEST(JpegDcPreviewTest, OtherCodingsAreLeftToTheLibrary)
{
    const Fixture progressive{"progressive", 64, 48, 3, 2, 2, 0, 90, 40, true};
    const Fixture arithmetic{"arithmetic", 64, 48, 3, 2, 2, 0, 90, 40, false, true};
    for (const Fixture& f : {progressive, arithmetic}) {
        const std::vector<uint8_t> bytes = Encode(f);
        ASSERT_EQ(LibraryPreview(bytes).status, kImageOk) << f.name;
        EXPECT_EQ(ParallelPreview(bytes, 4, 64).status, kImageUnsupported) << f.name;
    }
    // CMYK, and no JPEG at all.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = cinfo.image_height = 16;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(16 * 4, 100);
    while (cinfo.next_scanline < 16) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const std::vector<uint8_t> cmyk(buffer, buffer + size);
    std::free(buffer);
    EXPECT_EQ(ParallelPreview(cmyk, 4, 64).status, kImageUnsupported);
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_EQ(ParallelPreview(text, 4, 64).status, kImageUnsupported);
    EXPECT_EQ(ParallelPreview({}, 4, 64).status, kImageUnsupported);
}

// Broken data either decodes to exactly what the library makes of it,
// without a warning, or is left to the library: every truncation, and
// single bytes changed all through the data.
TEST(JpegDcPreviewTest, BrokenDataIsTheLibrarysOrLeftToIt)
{
    for (const Fixture& f : {kFixtures[2], kFixtures[9], kFixtures[5]}) {
        const std::vector<uint8_t> bytes = Encode(f);
        for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 16) {
            const std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + long(cut));
            EXPECT_EQ(ParallelPreview(shorter, 4, 200).status, kImageUnsupported) << f.name << " cut at " << cut;
        }
        uint32_t seed = 99;
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<uint8_t> changed = bytes;
            seed = seed * 1664525u + 1013904223u;
            const size_t at = seed % changed.size();
            changed[at] = uint8_t(changed[at] ^ (1u << (seed >> 29)));
            const Picture actual = ParallelPreview(changed, 4, 200);
            if (actual.status == kImageUnsupported)
                continue;
            const Picture expected = LibraryPreview(changed);
            const std::string what = std::string(f.name) + " with byte " + std::to_string(at) + " changed";
            ASSERT_EQ(expected.status, kImageOk) << what;
            ExpectSamePicture(expected, actual, what);
        }
    }
}

// Through a file: the parallel decode where it can, the library's
// otherwise, each from the stream's position.
TEST(JpegDcPreviewTest, FilesFallBackToTheLibraryFromTheirPosition)
{
    ScriptedMessageBox box;
    const std::vector<uint8_t> plain = Encode(kFixtures[2]);
    const std::vector<uint8_t> progressive = Encode({"progressive", 64, 48, 3, 2, 2, 0, 90, 40, true});
    for (const std::vector<uint8_t>* bytes : {&plain, &progressive}) {
        std::vector<uint8_t> stream(bytes->size() + 5, 'x');
        std::copy(bytes->begin(), bytes->end(), stream.begin() + 5);
        std::FILE* file = fmemopen(stream.data(), stream.size(), "rb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fseek(file, 5, SEEK_SET), 0);
        CollectingSink sink;
        CJpegDecodeOptions options;
        options.scaleDenominator = 8;
        options.quiet = true;
        options.quick = true;
        EXPECT_EQ(DecodeJpegPreview(file, sink, nullptr, CImageLimits{}, options), kImageOk);
        std::fclose(file);
        sink.picture.status = kImageOk;
        ExpectSamePicture(LibraryPreview(*bytes), sink.picture, "through a file");
    }
}

} // namespace
} // namespace vorlinde::test
