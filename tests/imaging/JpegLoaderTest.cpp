/*
 * Tests the JPEG loader on streams encoded in memory, comparing its pixels with a plain library
 * decode or with a whole load of the same stream. Load wraps the bytes in a MemoryFile and calls
 * LoadJpegImage, while tests of row delivery call DecodeJpeg with a sink of their own.
 * RecordingSink, PartSink and RecordingProgress write down the calls they receive, so order and
 * number can be checked along with the pixels. Tests of messages set up a ScriptedMessageBox
 * before loading and read its calls afterwards. The rest covers refusals: damaged data, limits,
 * colour spaces and null files.
 */
#include "imaging/JpegLoader.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/JpegWriter.h"
#include "support/ScriptedMessageBox.h"

namespace vorlinde {
namespace {

using test::EncodeJpeg;
using test::JpegSpec;
using test::MakeSamples;

// An open stream holding `bytes`, as the decoder receives a file.
class MemoryFile {
public:
    // If no temporary file can be had, get() returns null, which the loader answers with
    // kImageBadArgument, so a test fails instead of crashing.
    explicit MemoryFile(const std::vector<uint8_t>& bytes) : file_(std::tmpfile())
    {
        if (file_ && !bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file_);
        // Besides going back to the first byte, this is the repositioning C requires between
        // writing to a stream and reading from it.
        if (file_)
            std::rewind(file_);
    }
    ~MemoryFile()
    {
        if (file_)
            std::fclose(file_);
    }
    // The destructor closes the stream, so a copy would close it a second time.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_;
};

// Gives each channel slopes of its own, so that exchanged channels, rows or columns change the
// bytes. At x = 10, y = 4, c = 1 it is 10 * 4 + 4 * 4 + (40 >> 2) = 66. The factor 5 - c stays
// positive for the up to four components used here.
uint8_t Texture(uint32_t x, uint32_t y, int c)
{
    return static_cast<uint8_t>((x * (3 + c) + y * (5 - c) + ((x * y) >> 2)) & 0xFF);
}

std::vector<uint8_t> ColourJpeg(uint32_t w, uint32_t h, bool fullChroma = false, bool progressive = false)
{
    JpegSpec spec;
    spec.width = w;
    spec.height = h;
    spec.fullChroma = fullChroma;
    spec.progressive = progressive;
    return EncodeJpeg(spec, MakeSamples(w, h, 3, Texture));
}

std::vector<uint8_t> GreyJpeg(uint32_t w, uint32_t h)
{
    JpegSpec spec;
    spec.width = w;
    spec.height = h;
    spec.components = 1;
    spec.input = JCS_GRAYSCALE;
    return EncodeJpeg(spec, MakeSamples(w, h, 1, Texture));
}

// Decodes with the library's defaults, independently of the loader.
std::vector<uint8_t> ReferenceDecode(const std::vector<uint8_t>& jpeg, int* components)
{
    jpeg_decompress_struct cinfo;
    // The standard handlers end the process on an error, so this is meant for whole, valid
    // streams.
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    // No output setting is changed after the header was read, so colour files come out as RGB and
    // greyscale files with one byte per pixel. Callers check *components to know which it was.
    jpeg_start_decompress(&cinfo);
    *components = cinfo.output_components;
    const size_t rowBytes = size_t{cinfo.output_width} * cinfo.output_components;
    std::vector<uint8_t> out(rowBytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + cinfo.output_scanline * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// Takes whole strides. The bytes equal a packed picture just because the loader's stride is width
// * 3, which the colour test checks separately.
std::vector<uint8_t> ImageBytes(const CMemoryImage& image)
{
    return std::vector<uint8_t>(image.Pixels(), image.Pixels() + size_t{image.stride} * image.height);
}

// Keeps all calls in one list, as in "Begin(0)", "5", "End", so a single comparison covers their
// values and their order.
class RecordingProgress final : public IProgress {
public:
    void Begin(int phase) override { calls.push_back("Begin(" + std::to_string(phase) + ")"); }
    void Step(int percent) override { calls.push_back(std::to_string(percent)); }
    void End() override { calls.push_back("End"); }
    std::vector<std::string> calls;
};

// Its Begin returns `answer`, which a test can set to an error to see the decoder stop. Row relies
// on the width from Begin to know how many bytes to take.
class RecordingSink final : public IJpegRowSink {
public:
    int Begin(uint32_t w, uint32_t h) override
    {
        width = w;
        height = h;
        ++begun;
        return answer;
    }
    void Row(uint32_t index, const uint8_t* bgr) override
    {
        indices.push_back(index);
        rows.insert(rows.end(), bgr, bgr + size_t{width} * 3);
    }
    int answer = kImageOk;
    int begun = 0;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> rows;
};

int Load(const std::vector<uint8_t>& jpeg, CMemoryImage& image, IProgress* progress = nullptr,
         const CImageLimits& limits = CImageLimits{})
{
    // Each call has a stream of its own that is closed on return, so the same bytes can be loaded
    // again from the start.
    MemoryFile file(jpeg);
    return LoadJpegImage(file.get(), image, progress, limits);
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct ColourCase {
    const char* name;
    uint32_t width, height;
    bool fullChroma, progressive;
};

class JpegColourTest : public ::testing::TestWithParam<ColourCase> {};

// The loader's blue-green-red bytes are exactly the library's RGB output
// with the first and third byte of every pixel exchanged.
TEST_P(JpegColourTest, PixelsAreTheLibrarysRgbSwappedToBgr)
{
    const ColourCase c = GetParam();
    const std::vector<uint8_t> jpeg = ColourJpeg(c.width, c.height, c.fullChroma, c.progressive);
    int components = 0;
    std::vector<uint8_t> expected = ReferenceDecode(jpeg, &components);
    ASSERT_EQ(components, 3);
    // The check for three components above keeps i + 2 inside the buffer.
    for (size_t i = 0; i < expected.size(); i += 3)
        std::swap(expected[i], expected[i + 2]);

    test::ScriptedMessageBox box;
    CMemoryImage image;
    ASSERT_EQ(Load(jpeg, image), kImageOk);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.depth, 24u);
    // Rows are not padded to a multiple of four: a width of 37 gives a stride of 111.
    EXPECT_EQ(image.stride, c.width * 3);
    EXPECT_EQ(ImageBytes(image), expected);
    // A clean stream must load without showing anything.
    EXPECT_TRUE(box.calls.empty());
}

// Sizes such as 37 x 21 leave partly filled blocks at the right and bottom edges; 1 x 1 is the
// extreme of that.
INSTANTIATE_TEST_SUITE_P(Layouts, JpegColourTest,
                         ::testing::Values(ColourCase{"Subsampled", 37, 21, false, false},
                                           ColourCase{"FullChroma", 16, 9, true, false},
                                           ColourCase{"Progressive", 41, 17, false, true},
                                           ColourCase{"OnePixel", 1, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegLoaderTest, GreyscaleLoadsAsThreeEqualChannels)
{
    const std::vector<uint8_t> jpeg = GreyJpeg(13, 6);
    int components = 0;
    const std::vector<uint8_t> grey = ReferenceDecode(jpeg, &components);
    ASSERT_EQ(components, 1);
    CMemoryImage image;
    ASSERT_EQ(Load(jpeg, image), kImageOk);
    // With no padding between rows, grey sample i belongs to the three bytes from 3 * i on, across
    // row ends too.
    ASSERT_EQ(image.stride, 13u * 3);
    for (size_t i = 0; i < grey.size(); ++i) {
        EXPECT_EQ(image.Pixels()[3 * i], grey[i]);
        EXPECT_EQ(image.Pixels()[3 * i + 1], grey[i]);
        EXPECT_EQ(image.Pixels()[3 * i + 2], grey[i]);
    }
}

TEST(JpegLoaderTest, TopRowComesFirst)
{
    // Top half red, bottom half blue.
    JpegSpec spec;
    spec.width = 16;
    spec.height = 16;
    const auto samples = MakeSamples(16, 16, 3, [](uint32_t, uint32_t y, int c) {
        const int lit = y < 8 ? 0 : 2; // R,G,B samples
        return static_cast<uint8_t>(c == lit ? 255 : 0);
    });
    CMemoryImage image;
    ASSERT_EQ(Load(EncodeJpeg(spec, samples), image), kImageOk);
    const uint8_t* first = image.Pixels();
    const uint8_t* last = image.Pixels() + 15 * image.stride;
    // Compared with limits rather than 255 and 0, since colour conversion and lossy coding shift
    // the values somewhat.
    EXPECT_GT(first[2], 200); // red, in B,G,R order
    EXPECT_LT(first[0], 50);
    EXPECT_GT(last[0], 200);  // blue
    EXPECT_LT(last[2], 50);
}

TEST(JpegLoaderTest, OtherColourSpacesAreRefusedWithAMessage)
{
    struct Case {
        J_COLOR_SPACE stored;
        const char* name;
    };
    for (const Case c : {Case{JCS_CMYK, "CMYK"}, Case{JCS_YCCK, "YCCK"}}) {
        JpegSpec spec;
        spec.components = 4;
        spec.input = JCS_CMYK;
        // Both cases are fed CMYK samples and differ in what the file stores. The message has to
        // name the stored colour space.
        spec.stored = c.stored;
        const std::vector<uint8_t> jpeg = EncodeJpeg(spec, MakeSamples(8, 8, 4, Texture));
        test::ScriptedMessageBox box;
        CMemoryImage image;
        RecordingProgress progress;
        EXPECT_EQ(Load(jpeg, image, &progress), kImageFailed);
        EXPECT_FALSE(image.HasPixels());
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].caption, "JPEG Library Error");
        EXPECT_NE(box.calls[0].text.find(c.name), std::string::npos) << box.calls[0].text;
        // The refusal comes before the progress display is opened, so there is no End to wait for
        // either.
        EXPECT_TRUE(progress.calls.empty());
    }
}

TEST(JpegLoaderTest, DataEndingEarlyFailsAfterShowingTheLibrarysWarning)
{
    std::vector<uint8_t> jpeg = ColourJpeg(64, 64);
    // Half of the stream still holds the headers, so decoding and its progress begin before the
    // data runs out. The library merely warns about that and fills up the picture; the loader has
    // to turn the warning into a failure.
    jpeg.resize(jpeg.size() / 2);
    test::ScriptedMessageBox box;
    CMemoryImage image;
    RecordingProgress progress;
    EXPECT_EQ(Load(jpeg, image, &progress), kImageFailed);
    EXPECT_FALSE(image.HasPixels());
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(box.calls[0].caption, "JPEG Library Error");
    EXPECT_NE(box.calls[0].text.find("Premature end"), std::string::npos) << box.calls[0].text;
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.front(), "Begin(0)");
    EXPECT_EQ(progress.calls.back(), "End"); // a progress display is never left open
}

TEST(JpegLoaderTest, EveryShorterStreamFails)
{
    const std::vector<uint8_t> full = ColourJpeg(9, 9);
    test::ScriptedMessageBox box;
    // Runs from an empty stream to one that lacks just the last byte of the end marker. Each
    // length must give exactly one message, which is why the box is emptied before each load.
    for (size_t length = 0; length < full.size(); ++length) {
        CMemoryImage image;
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        box.calls.clear();
        EXPECT_EQ(Load(cut, image), kImageFailed) << "cut at " << length;
        EXPECT_EQ(box.calls.size(), 1u) << "cut at " << length;
    }
}

TEST(JpegLoaderTest, ExtraneousBytesBeforeAMarkerFail)
{
    std::vector<uint8_t> jpeg = GreyJpeg(8, 8);
    // Junk between the first segment (APP0 after SOI) and the next marker.
    const size_t app0Length = size_t{jpeg[4]} << 8 | jpeg[5];
    // The segment length is stored high byte first at offset 4 and counts its own two bytes, so
    // the segment ends at 4 + length: with a length of 16, the junk goes in at offset 20. None of
    // the three bytes is 0xFF, so the library can skip them and find the next marker, with a
    // warning.
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(4 + app0Length), {0x12, 0x34, 0x56});
    test::ScriptedMessageBox box;
    CMemoryImage image;
    EXPECT_EQ(Load(jpeg, image), kImageFailed);
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_NE(box.calls[0].text.find("extraneous"), std::string::npos) << box.calls[0].text;
}

TEST(JpegLoaderTest, ProgressStepsEveryTwentiethOfTheRows)
{
    struct Case {
        uint32_t height;
        std::vector<std::string> steps;
    };
    // Steps come every height / 20 rows, rounded down but at least 1, with the percentage rounded
    // down as well. For 45 rows that is every second row: row 2 gives 200 / 45 = 4, and row 44
    // gives 97 as the last step, so 100 is not reached. For 7 rows each row steps.
    const Case cases[] = {
        {100, {"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60", "65", "70", "75", "80", "85",
               "90", "95", "100"}},
        {45, {"4", "8", "13", "17", "22", "26", "31", "35", "40", "44", "48", "53", "57", "62", "66", "71", "75",
              "80", "84", "88", "93", "97"}},
        // Under 20 rows every row steps.
        {7, {"14", "28", "42", "57", "71", "85", "100"}},
    };
    for (const Case& c : cases) {
        // Adds the height to any failure message, since all cases share one test body.
        SCOPED_TRACE(c.height);
        CMemoryImage image;
        RecordingProgress progress;
        ASSERT_EQ(Load(GreyJpeg(4, c.height), image, &progress), kImageOk);
        std::vector<std::string> expected{"Begin(0)"};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        expected.push_back("End");
        EXPECT_EQ(progress.calls, expected);
    }
}

TEST(JpegRowSinkTest, RowsArriveInOrderWithTheImagesBytes)
{
    const std::vector<uint8_t> jpeg = ColourJpeg(23, 11);
    CMemoryImage image;
    ASSERT_EQ(Load(jpeg, image), kImageOk);
    RecordingSink sink;
    MemoryFile file(jpeg);
    ASSERT_EQ(DecodeJpeg(file.get(), sink, nullptr), kImageOk);
    EXPECT_EQ(sink.begun, 1);
    EXPECT_EQ(sink.width, 23u);
    EXPECT_EQ(sink.height, 11u);
    std::vector<uint32_t> order(11);
    for (uint32_t i = 0; i < 11; ++i)
        order[i] = i;
    EXPECT_EQ(sink.indices, order);
    // The image was loaded from the same bytes, so a sink and an image must receive identical
    // rows.
    EXPECT_EQ(sink.rows, ImageBytes(image));
}

TEST(JpegRowSinkTest, SinkRefusalStopsWithItsStatus)
{
    RecordingSink sink;
    sink.answer = kImageOutOfMemory;
    MemoryFile file(ColourJpeg(8, 8));
    RecordingProgress progress;
    // The sink's own status has to come back unchanged, not as a general kImageFailed. No row
    // follows, and the progress display is not opened, so the sink is asked first.
    EXPECT_EQ(DecodeJpeg(file.get(), sink, &progress), kImageOutOfMemory);
    EXPECT_TRUE(sink.indices.empty());
    EXPECT_TRUE(progress.calls.empty());
}

// Wants columns [first, end) of the rows in [top, bottom) and in [top2,
// bottom2); keeps them, in pixels of `bytes` bytes.
class PartSink final : public IJpegRowSink {
public:
    int PixelBytes() const override { return bytes; }
    int Begin(uint32_t w, uint32_t h) override
    {
        width = w;
        height = h;
        return kImageOk;
    }
    void WantedColumns(uint32_t& f, uint32_t& e) override
    {
        // Overwrites whatever range the decoder passed in.
        f = first;
        e = end;
    }
    bool WantsRow(uint32_t index) override
    {
        // Both spans exclude their end, so a second span of 0 to 0 is empty and asks for nothing.
        return (index >= top && index < bottom) || (index >= top2 && index < bottom2);
    }
    void Row(uint32_t index, const uint8_t* pixels) override
    {
        indices.push_back(index);
        // `pixels` is taken to point at column 0 of the row even when fewer columns are wanted;
        // the columns before `first` are skipped here and not looked at.
        rows.insert(rows.end(), pixels + size_t{first} * bytes, pixels + size_t{end} * bytes);
    }
    int bytes = 3;
    uint32_t first = 0, end = 0, top = 0, bottom = 0, top2 = 0, bottom2 = 0;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> rows;
};

// With `grey` set, fullChroma and progressive have no effect, as the test then encodes a greyscale
// picture. `bytes` is the size of a delivered pixel, 3 or 4.
struct PartCase {
    const char* name;
    bool fullChroma, progressive, grey;
    int bytes;
    uint32_t first, end, top, bottom, top2, bottom2;
};

class JpegPartTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(JpegPartTest, WantedPixelsComeOutAsInAWholeDecode)
{
    const PartCase& c = GetParam();
    // Neither side is a multiple of 16 (203 = 12 * 16 + 11, 141 = 8 * 16 + 13), so parts touching
    // the right or bottom edge end in incomplete blocks.
    constexpr uint32_t kW = 203, kH = 141;
    const std::vector<uint8_t> jpeg = c.grey ? GreyJpeg(kW, kH) : ColourJpeg(kW, kH, c.fullChroma, c.progressive);
    CMemoryImage image;
    ASSERT_EQ(Load(jpeg, image), kImageOk);
    PartSink sink;
    sink.bytes = c.bytes;
    sink.first = c.first;
    sink.end = c.end;
    sink.top = c.top;
    sink.bottom = c.bottom;
    sink.top2 = c.top2;
    sink.bottom2 = c.bottom2;
    // Reading the stream to its end or stopping after the part must not change the wanted pixels.
    // The sink serves both rounds, so its records are cleared first.
    for (bool whole : {true, false}) {
        sink.indices.clear();
        sink.rows.clear();
        CJpegDecodeOptions options;
        options.wholeStream = whole;
        MemoryFile file(jpeg);
        ASSERT_EQ(DecodeJpeg(file.get(), sink, nullptr, CImageLimits{}, options), kImageOk);
        std::vector<uint32_t> expectedRows;
        std::vector<uint8_t> expected;
        for (uint32_t y = 0; y < kH; ++y) {
            // The sink's own test picks the expected rows, so decoder and expectation work from
            // the same condition.
            if (!sink.WantsRow(y))
                continue;
            expectedRows.push_back(y);
            for (uint32_t x = c.first; x < c.end; ++x) {
                const uint8_t* p = image.Pixels() + size_t{y} * image.stride + x * 3;
                expected.insert(expected.end(), p, p + 3);
                // Pixels of four bytes carry 255 behind blue, green and red.
                if (c.bytes == 4)
                    expected.push_back(255);
            }
        }
        EXPECT_EQ(sink.indices, expectedRows);
        EXPECT_EQ(sink.rows, expected);
    }
}

// The first case wants columns 37 to 89 and rows 45 to 76: 53 * 3 = 159 bytes in each of 32 rows.
// Its edges lie inside blocks, where the library's smooth chroma upsampling draws on neighbours
// outside the part. "TwoSpans420" has a gap of rows to pass over, and "FourBytes420" is a single
// pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpegPartTest,
    ::testing::Values(PartCase{"Middle420", false, false, false, 3, 37, 90, 45, 77, 0, 0},
                      PartCase{"TwoSpans420", false, false, false, 3, 0, 203, 3, 9, 120, 131},
                      PartCase{"RightEdge444", true, false, false, 3, 150, 203, 100, 141, 0, 0},
                      PartCase{"FourBytes420", false, false, false, 4, 17, 18, 64, 65, 0, 0},
                      PartCase{"Progressive", false, true, false, 3, 60, 140, 20, 120, 0, 0},
                      PartCase{"Grey", false, false, true, 4, 9, 100, 33, 34, 140, 141}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegPartTest, APartEndingEarlyLeavesTheRestUncheckedUnlessAskedTo)
{
    std::vector<uint8_t> jpeg = ColourJpeg(64, 256);
    jpeg.resize(jpeg.size() * 3 / 4);
    test::ScriptedMessageBox messages;
    PartSink sink;
    sink.end = 64;
    // The wanted rows, 0 to 15 of 256, lie well before the cut at three quarters of the data.
    sink.bottom = 16;
    CJpegDecodeOptions options;
    options.quiet = true;
    MemoryFile whole(jpeg);
    EXPECT_EQ(DecodeJpeg(whole.get(), sink, nullptr, CImageLimits{}, options), kImageFailed);
    // Decoding may now stop after the last wanted row, so the cut further on goes unnoticed and
    // the part counts as a success.
    options.wholeStream = false;
    MemoryFile part(jpeg);
    EXPECT_EQ(DecodeJpeg(part.get(), sink, nullptr, CImageLimits{}, options), kImageOk);
}

TEST(JpegLoaderTest, PicturesBeyondTheLimitsAreRefusedBeforeAllocating)
{
    CImageLimits limits;
    // One byte less than the 768 that 16 x 16 pixels of three bytes need.
    limits.maxPixelBytes = 16 * 16 * 3 - 1;
    test::ScriptedMessageBox box;
    RecordingSink sink;
    MemoryFile file(ColourJpeg(16, 16));
    EXPECT_EQ(DecodeJpeg(file.get(), sink, nullptr, limits), kImageFailed);
    EXPECT_EQ(sink.begun, 0);
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_NE(box.calls[0].text.find("16 x 16"), std::string::npos) << box.calls[0].text;

    // The limit is inclusive: exactly 768 bytes are accepted.
    limits.maxPixelBytes += 1;
    MemoryFile again(ColourJpeg(16, 16));
    EXPECT_EQ(DecodeJpeg(again.get(), sink, nullptr, limits), kImageOk);
}

TEST(JpegLoaderTest, ProgressiveStreamsWithTooManyScansAreRefused)
{
    const std::vector<uint8_t> jpeg = ColourJpeg(16, 16, false, true); // ten scans
    CImageLimits limits;
    limits.maxJpegScans = 3;
    test::ScriptedMessageBox box;
    CMemoryImage image;
    EXPECT_EQ(Load(jpeg, image, nullptr, limits), kImageFailed);
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(box.calls[0].text, "The JPEG data has more than 3 scans");
    // As many scans as allowed are still accepted. The image that failed to load above is used
    // again, so a failure must leave it fit for another load.
    limits.maxJpegScans = 10;
    EXPECT_EQ(Load(jpeg, image, nullptr, limits), kImageOk);
}

TEST(JpegLoaderTest, WhatIsNoJpegFailsWithTheLibrarysMessage)
{
    test::ScriptedMessageBox box;
    CMemoryImage image;
    EXPECT_EQ(Load({'B', 'M', 0, 0, 0, 0}, image), kImageFailed);
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(box.calls[0].caption, "JPEG Library Error");
    EXPECT_NE(box.calls[0].text.find("Not a JPEG file"), std::string::npos) << box.calls[0].text;
    // An empty stream is a failed decode, unlike the null file in the next test, which is a bad
    // argument.
    EXPECT_EQ(Load({}, image), kImageFailed);
}

TEST(JpegLoaderTest, AbsentFileIsABadArgument)
{
    RecordingSink sink;
    CMemoryImage image;
    // Both entry points must check the stream before anything else uses it.
    EXPECT_EQ(DecodeJpeg(nullptr, sink, nullptr), kImageBadArgument);
    EXPECT_EQ(LoadJpegImage(nullptr, image, nullptr), kImageBadArgument);
}

} // namespace
} // namespace vorlinde
