/*
 * Checks a multi-threaded decoder of JPEG previews at 1/8 size, byte for byte, against the
 * library's own 1/8 decode. Encode turns a Fixture into a JPEG, LibraryPreview and ParallelPreview
 * decode the same bytes, and ExpectSamePicture compares the two Pictures. Data the parallel
 * decoder does not take has to be answered with kImageUnsupported before its sink is touched, so
 * that a caller can still hand the stream to the library. The last test goes through
 * DecodeJpegPreview, which makes that choice itself. Several tests pick their fixtures by position
 * in kFixtures.
 */
#include "imaging/JpegDcPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <iterator>
#include <vector>

#include <jpeglib.h>

#include "imaging/ImageStatus.h"
#include "support/JpegWriter.h"
#include "support/ScriptedMessageBox.h"

namespace vorlinde::test {
namespace {

// The rows of kFixtures are filled in by position, so a field added in the middle would shift the
// values of them all. The two flags stand last and have defaults, which lets ordinary rows leave
// them out.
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
    JpegSpec spec;
    spec.width = f.width;
    spec.height = f.height;
    spec.components = f.components;
    spec.input = f.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    spec.quality = f.quality;
    spec.progressive = f.progressive;
    spec.lumaH = f.lumaH;
    spec.lumaV = f.lumaV;
    spec.restartRows = f.restartRows;
    spec.arithmetic = f.arithmetic;
    // The seed starts afresh in each call and is captured by reference, so it runs on from sample
    // to sample while the same fixture gives the same picture in each run.
    uint32_t seed = 12345;
    return EncodeJpeg(spec, MakeSamples(f.width, f.height, f.components, [&](uint32_t x, uint32_t y, int c) {
        seed = seed * 1664525u + 1013904223u;
        const int smooth = int((x * 3 + y * 5 + uint32_t(c) * 70) % 256);
        // A weighted mean of pattern and noise that stays within 0..255. With noise 40, a smooth
        // value of 100 and a random byte of 200 give (100 * 215 + 200 * 40) / 255 = 115. The noise
        // is the top byte of the seed because the low bits of such a generator repeat after short
        // periods.
        return uint8_t((smooth * (255 - f.noise) + int(seed >> 24) * f.noise) / 255);
    }));
}

// Rows lie in bgr without padding, width * 3 bytes each, top row first. A Picture nobody filled in
// counts as failed.
struct Picture {
    int status = kImageFailed;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bgr;
};

// mgr has to stay the first member: the library hands back a pointer to it, and the handlers cast
// that pointer to LibraryError to reach the jump buffer.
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
    // jpeg_std_error fills in the whole table of handlers, so the two replacements below must come
    // after it. Without them an error would end the test process and a warning would only be
    // printed.
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<LibraryError*>(c->err)->recovery, 1); };
    error.mgr.emit_message = [](j_common_ptr c, int level) {
        // Negative levels are warnings about corrupt data; the others are trace messages and pass.
        // Leaving on a warning makes a picture patched up from broken data count as a failure
        // instead of a reference.
        if (level < 0)
            std::longjmp(reinterpret_cast<LibraryError*>(c->err)->recovery, 1);
    };
    jpeg_create_decompress(&cinfo);
    // Both handlers come back here with a nonzero value from wherever the library was. Rows
    // decoded before the failure are dropped, so a failed Picture holds no pixels.
    if (setjmp(error.recovery)) {
        jpeg_destroy_decompress(&cinfo);
        out.status = kImageFailed;
        out.bgr.clear();
        return out;
    }
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // These settings belong between the two calls around them: reading the header puts defaults in
    // their place, and starting the decode fixes them. Asking for BGR yields three bytes per pixel
    // for grey files too, which the buffer size below relies on.
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    // The output size is known once decoding has started. It is rounded up: 333 x 150 pixels
    // become 42 x 19.
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.bgr.resize(size_t{out.width} * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // The library advances output_scanline by the rows it delivered, so the target is worked
        // out anew for each row.
        JSAMPROW row = out.bgr.data() + size_t{cinfo.output_scanline} * out.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out.status = kImageOk;
    return out;
}

// Checks the calls a decoder makes as well as keeping the pixels: ParallelPreview reads begins and
// rows afterwards to see that the picture was announced once and delivered whole.
class CollectingSink final : public IJpegRowSink {
public:
    int Begin(uint32_t w, uint32_t h) override
    {
        ++begins;
        picture.width = w;
        picture.height = h;
        // The buffer gets its full size here and is not resized later, so pointers given out by
        // RowTarget stay good until the last row.
        picture.bgr.assign(size_t{w} * h * 3, 0);
        return kImageOk;
    }
    uint8_t* RowTarget(uint32_t index) override
    {
        // Odd rows offer the picture's own memory to decode into, even rows offer none, so one
        // picture takes the decoder through both ways of delivering a row.
        return index % 2 ? picture.bgr.data() + size_t{index} * picture.width * 3 : nullptr;
    }
    void Row(uint32_t index, const uint8_t* bgr) override
    {
        // Rows must come from the top without gaps or repeats, whichever thread decoded them.
        EXPECT_EQ(index, rows++);
        uint8_t* target = picture.bgr.data() + size_t{index} * picture.width * 3;
        // A row that was decoded in place arrives with the target's own address and needs no copy.
        if (bgr != target)
            std::copy(bgr, bgr + size_t{picture.width} * 3, target);
    }
    Picture picture;
    int begins = 0;
    uint32_t rows = 0;
};

// Decodes into a fresh sink and checks what goes with the status. Success means one Begin and as
// many rows as the picture is high; any other status means Begin was not called, since a sink that
// has already taken rows could not start again with the library.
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

// Reports how many bytes differ and where the first one lies, in place of one failure per byte.
// The status is not compared; callers check it themselves.
void ExpectSamePicture(const Picture& expected, const Picture& actual, const std::string& what)
{
    // A differing size ends the comparison here. Both buffers hold width * height * 3 bytes, so
    // with equal sizes the loop below stays inside both. ASSERT leaves this helper only, not the
    // test that called it.
    ASSERT_EQ(actual.width, expected.width) << what;
    ASSERT_EQ(actual.height, expected.height) << what;
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < expected.bgr.size(); ++i)
        if (expected.bgr[i] != actual.bgr[i] && differing++ == 0)
            first = i;
    // The byte offset is turned back into a position: with a width of 42, byte 1000 belongs to
    // pixel 333, which is column 39 of row 7.
    EXPECT_EQ(differing, 0u) << what << ": first at byte " << first << " (pixel " << first / 3 % expected.width
                             << ", " << first / 3 / expected.width << ")";
}

// Later tests use entries 2 (colour420), 5 (grey) and 9 (restartEveryRow) by number, so new
// fixtures belong at the end. Most sizes are no multiple of the MCU size, which leaves partly used
// blocks at the right and bottom edges.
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
        // A fixture the library fails or warns about would be no reference, so the test stops here
        // before comparing anything with it.
        ASSERT_EQ(expected.status, kImageOk) << f.name;
        struct Split {
            int threads;
            size_t chunkBytes;
        };
        // The thread count and the chunk size are varied together, and neither may show in the
        // pixels. With chunks of one byte, boundaries also fall inside codes and between the bytes
        // of a marker.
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
    // The trailing true is the progressive flag; in the next line false and true set progressive
    // and arithmetic.
    const Fixture progressive{"progressive", 64, 48, 3, 2, 2, 0, 90, 40, true};
    const Fixture arithmetic{"arithmetic", 64, 48, 3, 2, 2, 0, 90, 40, false, true};
    for (const Fixture& f : {progressive, arithmetic}) {
        const std::vector<uint8_t> bytes = Encode(f);
        // The library has to manage these files, which shows that the refusal below is about the
        // coding and not about damaged data.
        ASSERT_EQ(LibraryPreview(bytes).status, kImageOk) << f.name;
        EXPECT_EQ(ParallelPreview(bytes, 4, 64).status, kImageUnsupported) << f.name;
    }
    // CMYK, and no JPEG at all.
    JpegSpec cmykSpec;
    cmykSpec.width = cmykSpec.height = 16;
    cmykSpec.components = 4;
    cmykSpec.input = JCS_CMYK;
    const std::vector<uint8_t> cmyk = EncodeJpeg(cmykSpec, std::vector<uint8_t>(16 * 16 * 4, 100));
    EXPECT_EQ(ParallelPreview(cmyk, 4, 64).status, kImageUnsupported);
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_EQ(ParallelPreview(text, 4, 64).status, kImageUnsupported);
    // No bytes at all must give the same answer as bytes that are no JPEG, not a failure of its
    // own.
    EXPECT_EQ(ParallelPreview({}, 4, 64).status, kImageUnsupported);
}

// The offset of the first marker `code` after the start of the picture.
size_t FindMarker(const std::vector<uint8_t>& bytes, uint8_t code)
{
    // The search starts behind the two bytes of the start marker, so 0 is free to mean that
    // nothing was found. It compares bytes without walking the segments, and so relies on no
    // earlier payload holding the same pair.
    for (size_t i = 2; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == code)
            return i;
    return 0;
}

// A component sampled more finely than the first one (legal, if rare): the
// rows are built from the first at full resolution, so the file is the
// library's. The fuzzer's file: 37 x 21 pixels, the second component 3 x 1.
TEST(JpegDcPreviewTest, ComponentsFinerThanTheFirstAreLeftToTheLibrary)
{
    static const uint8_t kFinerChroma[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x04, 0xe8, 0x00,
    0xff, 0xdb, 0x00, 0x43, 0x00, 0x10, 0x0b, 0x0c, 0x0e, 0x0c, 0x0a, 0x10, 0x0e, 0x0d, 0x0e, 0x12, 0x11, 0x10, 0x13, 0x18,
    0x28, 0x1a, 0x18, 0xc3, 0x16, 0x18, 0x31, 0x23, 0x25, 0x1d, 0x28, 0x3a, 0x33, 0x3d, 0x3c, 0x39, 0x33, 0x36, 0x37, 0x40,
    0x48, 0x5c, 0x4e, 0x40, 0x44, 0x57, 0x45, 0x37, 0x38, 0x50, 0x6d, 0x51, 0x57, 0x5f, 0x62, 0x67, 0x68, 0x67, 0x3e, 0x4d,
    0x71, 0x79, 0x70, 0x64, 0x78, 0x5c, 0xc5, 0x67, 0x63, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x11, 0x12, 0x12, 0x18, 0x15, 0x18,
    0x2f, 0x1a, 0x1a, 0x2f, 0x63, 0x42, 0x38, 0x42, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63,
    0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63,
    0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0xff, 0xc0,
    0x00, 0x11, 0x08, 0x00, 0x15, 0x00, 0x25, 0x03, 0x01, 0x11, 0x00, 0x02, 0x31, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00,
    0x1f, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0xff, 0xc4, 0x00, 0xb5, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03,
    0x02, 0x04, 0x03, 0x05, 0x05, 0x04, 0x04, 0x00, 0x00, 0x01, 0x7d, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21,
    0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15,
    0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56,
    0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4,
    0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6,
    0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xff, 0xc4, 0x00, 0x1f, 0x01, 0x00, 0x03,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
    0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0xff, 0xc4, 0x00, 0xb5, 0x11, 0x00, 0x02, 0x01, 0x02, 0x04, 0x04, 0x03, 0x04, 0x07,
    0x05, 0x04, 0x04, 0x00, 0x01, 0x02, 0x77, 0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x30, 0x06, 0x12, 0x41, 0x51,
    0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15,
    0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35,
    0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0xd9,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84,
    0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6,
    0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb9, 0xb5, 0xb6, 0xba, 0xb4, 0xb8, 0xb7, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8,
    0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11,
    0x00, 0x3f, 0x00, 0x86, 0x2a, 0x16, 0xe1, 0x40, 0x7f, 0x2c, 0x28, 0x3b, 0xa3, 0x12, 0x39, 0x14, 0x1f, 0x71, 0x17, 0xe0,
    0x74, 0x6e, 0x7f, 0xdd, 0xfa, 0x64, 0x06, 0xd5, 0xb4, 0xd5, 0xf4, 0xf3, 0xba, 0xb2, 0x5e, 0x8e, 0xf7, 0xb7, 0x7d, 0x77,
    0xea, 0x4a, 0x3d, 0x2d, 0xbf, 0xca, 0xff, 0x00, 0x25, 0xad, 0xfd, 0x4b, 0x11, 0xb9, 0x43, 0x81, 0xe6, 0x4b, 0xb9, 0xf6,
    0x8d, 0xc4, 0x6e, 0xdc, 0x02, 0x8e, 0x9b, 0xb0, 0x8c, 0xb9, 0x6e, 0xa3, 0x9c, 0x1e, 0x3a, 0x8a, 0x99, 0xc3, 0x4b, 0xdf,
    0xa3, 0xef, 0x6f, 0x3e, 0xb7, 0x77, 0x6f, 0xa7, 0x7e, 0xbd, 0x66, 0x51, 0xe9, 0xf8, 0x6f, 0xf8, 0x2d, 0x3e, 0xf6, 0x41,
    0x14, 0x9e, 0x58, 0x5d, 0xd2, 0x91, 0x1a, 0x83, 0x1b, 0x07, 0xe7, 0xcb, 0xf4, 0x56, 0x73, 0xce, 0x0b, 0x1f, 0x95, 0x76,
    0xb3, 0x08, 0xc7, 0x35, 0xab, 0xda, 0xcd, 0xdf, 0x47, 0xf3, 0x69, 0x7a, 0xfd, 0x6e, 0xda, 0x6b, 0xa9, 0x6d, 0x5e, 0xf2,
    0xf7, 0x7f, 0xc3, 0x94, 0xda, 0x4b, 0xbb, 0x79, 0x1a, 0x28, 0x2e, 0x36, 0xb2, 0x05, 0x0c, 0xe5, 0x4e, 0x5c, 0x15, 0x0c,
    0x32, 0x01, 0x03, 0x23, 0x76, 0x33, 0xdf, 0xf4, 0xae, 0x8c, 0x3a, 0x53, 0x8f, 0x3b, 0x4b, 0x5e, 0xfd, 0xf5, 0x6f, 0xef,
    0xbe, 0xc1, 0x56, 0xa7, 0xb3, 0x97, 0x2f, 0xeb, 0x6f, 0xca, 0xc7, 0xff, 0xd9,
    };
    const std::vector<uint8_t> bytes(std::begin(kFinerChroma), std::end(kFinerChroma));
    // Refused on several threads and on one: the answer must not depend on how the work is shared
    // out.
    EXPECT_EQ(ParallelPreview(bytes, 4, 64).status, kImageUnsupported);
    EXPECT_EQ(ParallelPreview(bytes, 1, 64).status, kImageUnsupported);
}

// Tables the library reads but refuses only when decoding starts: codes
// beyond what their lengths hold (the count unchanged, so the segment still
// reads), and a quantisation table number out of range.
TEST(JpegDcPreviewTest, TablesTheLibraryWouldRefuseAreLeftToIt)
{
    const std::vector<uint8_t> bytes = Encode(kFixtures[2]);
    std::vector<uint8_t> crowded = bytes;
    const size_t dht = FindMarker(crowded, 0xC4);
    ASSERT_NE(dht, 0u);
    // The sixteen counts follow the marker (2 bytes), the segment length (2) and the table's class
    // and number (1). counts[0] is for codes of one bit, counts[15] for codes of sixteen.
    uint8_t* counts = crowded.data() + dht + 5;
    int moved = 0;
    // Takes five codes away from the longest lengths in use. Two bits have room for four codes, so
    // five more in counts[1] overfill that length whatever it held before, while the sum of the
    // counts stays the same.
    for (int l = 15; l > 1 && moved < 5; --l)
        while (counts[l] > 0 && moved < 5) {
            --counts[l];
            ++moved;
        }
    counts[1] = uint8_t(counts[1] + moved);
    std::vector<uint8_t> unnumbered = bytes;
    const size_t sof = FindMarker(unnumbered, 0xC0);
    ASSERT_NE(sof, 0u);
    // Behind the frame marker come length (2), precision (1), height (2), width (2) and the number
    // of components (1). The first component thus starts at offset 10 with its number and sampling
    // factors, and its table number is at 12. 0x80 is far beyond the four tables there are.
    unnumbered[sof + 12] = 0x80; // the first component's table
    for (const std::vector<uint8_t>* broken : {&crowded, &unnumbered}) {
        EXPECT_EQ(LibraryPreview(*broken).status, kImageFailed);
        EXPECT_EQ(ParallelPreview(*broken, 4, 64).status, kImageUnsupported);
    }
}

struct Coefficient {
    // Row * 8 + column, not the zigzag order of the file: 1 is the second coefficient of the first
    // row, 8 the first of the second row, 63 the last.
    int index; // natural order
    JCOEF value;
};

// `jpeg` with coefficients of the first block of `component` changed,
// written again with tables made for them.
std::vector<uint8_t> WithCoefficients(const std::vector<uint8_t>& jpeg, int component,
                                      std::initializer_list<Coefficient> changes)
{
    jpeg_decompress_struct in;
    jpeg_error_mgr inErr;
    // The standard handlers stay in place here, so an error would end the process. The input has
    // to be a sound JPEG, such as Encode makes.
    in.err = jpeg_std_error(&inErr);
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    // Asks for one row of blocks from row 0 on. The final TRUE announces writing, without which
    // the changes could be lost if the library keeps the array outside memory.
    JBLOCKARRAY row = (*in.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&in), coefficients[component], 0,
                                                    1, TRUE);
    for (const Coefficient& change : changes)
        row[0][0][change.index] = change.value;
    const std::vector<uint8_t> bytes = CompressToMemory([&](jpeg_compress_struct& out) {
        jpeg_copy_critical_parameters(&in, &out);
        // This has to follow the copying of the parameters, which resets the compressor to its
        // defaults, optimize_coding among them.
        out.optimize_coding = TRUE;
        jpeg_write_coefficients(&out, coefficients);
        // The coefficients are coded in this call, and they still belong to `in`. That is why `in`
        // is finished and destroyed after the whole compression and not before.
        jpeg_finish_compress(&out);
    });
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    return bytes;
}

// The library's vector code for the 2x2 transform works in 16 bits, where
// its plain code does not: coefficients no picture makes, but data can
// hold, are left to the library; ordinary ones are decoded here.
TEST(JpegDcPreviewTest, ChromaOutsideTheVectorCodesRangesIsLeftToTheLibrary)
{
    Fixture coarse = kFixtures[2];
    // Low quality means large quantisation steps, so that the coefficients set below grow large
    // when multiplied by them.
    coarse.quality = 5;
    const std::vector<uint8_t> bytes = Encode(coarse);
    const std::vector<uint8_t> ordinary = WithCoefficients(bytes, 1, {{1, 3}});
    const Picture expected = LibraryPreview(ordinary);
    ASSERT_EQ(expected.status, kImageOk);
    const Picture actual = ParallelPreview(ordinary, 4, 64);
    ASSERT_EQ(actual.status, kImageOk);
    ExpectSamePicture(expected, actual, "ordinary chroma");
    // Tries the DC coefficient, its neighbours in the row and the column, and the last one. A
    // product leaves the 16-bit range (up to 32767) as soon as the step is 17 for the value 2000,
    // giving 34000, or 33 for 1000, giving 33000.
    for (const int index : {0, 1, 8, 63}) {
        const std::vector<uint8_t> huge = WithCoefficients(bytes, 2, {{index, JCOEF(index == 0 ? 2000 : 1000)}});
        // The library decodes this without a warning, so only the range of the numbers can be the
        // reason for the refusal.
        ASSERT_EQ(LibraryPreview(huge).status, kImageOk) << index;
        EXPECT_EQ(ParallelPreview(huge, 4, 64).status, kImageUnsupported) << index;
    }
    // Products that fit, but a sample far below black, where the plain
    // code's table wraps round and the vector code saturates.
    Fixture middling = kFixtures[2];
    middling.quality = 50;
    // With a DC step of 17, for instance, -252 becomes -4284: well inside 16 bits, yet an average
    // of about -535 for the block, where adding the midpoint of 128 still leaves it far below 0.
    const std::vector<uint8_t> dark = WithCoefficients(Encode(middling), 1, {{0, -252}, {3, 90}});
    ASSERT_EQ(LibraryPreview(dark).status, kImageOk);
    EXPECT_EQ(ParallelPreview(dark, 4, 64).status, kImageUnsupported);
}

// Broken data either decodes to exactly what the library makes of it,
// without a warning, or is left to the library: every truncation, and
// single bytes changed all through the data.
TEST(JpegDcPreviewTest, BrokenDataIsTheLibrarysOrLeftToIt)
{
    for (const Fixture& f : {kFixtures[2], kFixtures[9], kFixtures[5]}) {
        const std::vector<uint8_t> bytes = Encode(f);
        // The steps grow with the position: all lengths up to 16 are tried, 16 is followed by 18,
        // and a cut at 1600 would be followed by 1701. Headers are thus covered closely and long
        // data in reasonable time. The full length is left out, as it would decode.
        for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 16) {
            const std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + long(cut));
            EXPECT_EQ(ParallelPreview(shorter, 4, 200).status, kImageUnsupported) << f.name << " cut at " << cut;
        }
        uint32_t seed = 99;
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<uint8_t> changed = bytes;
            seed = seed * 1664525u + 1013904223u;
            const size_t at = seed % changed.size();
            // The top three bits of the seed choose one of the eight bits to flip, so the byte
            // does change. The fixed starting seed makes a failure repeatable.
            changed[at] = uint8_t(changed[at] ^ (1u << (seed >> 29)));
            const Picture actual = ParallelPreview(changed, 4, 200);
            // Refusing is a right answer to any damage, and there are no pixels to compare then.
            if (actual.status == kImageUnsupported)
                continue;
            const Picture expected = LibraryPreview(changed);
            const std::string what = std::string(f.name) + " with byte " + std::to_string(at) + " changed";
            // LibraryPreview fails on warnings too, so this also catches the parallel decoder
            // accepting data the library complains about. Had it failed in some other way, its
            // picture would be 0 x 0 and the comparison below would show it.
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
        // Five bytes that belong to no JPEG stand before the data. A decode starting at the
        // beginning of the stream, or a fallback rewinding to it, would run into them.
        std::vector<uint8_t> stream(bytes->size() + 5, 'x');
        std::copy(bytes->begin(), bytes->end(), stream.begin() + 5);
        std::FILE* file = fmemopen(stream.data(), stream.size(), "rb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fseek(file, 5, SEEK_SET), 0);
        CollectingSink sink;
        CJpegDecodeOptions options;
        // The result is compared with LibraryPreview, so these options have to lead to the same
        // bytes as its 1/8 scale, fast transform and plain upsampling.
        options.scaleDenominator = 8;
        options.quiet = true;
        options.quick = true;
        // The sink checks row order from 0, so rows handed over before falling back would show up.
        // As an EXPECT, a failure still lets the file be closed.
        EXPECT_EQ(DecodeJpegPreview(file, sink, nullptr, CImageLimits{}, options), kImageOk);
        std::fclose(file);
        sink.picture.status = kImageOk;
        ExpectSamePicture(LibraryPreview(*bytes), sink.picture, "through a file");
    }
}

} // namespace
} // namespace vorlinde::test
