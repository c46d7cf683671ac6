// LoadFile, LoadBitmapResource, LoadJpegFromStream, Downscale and Resize on
// CMemoryImage.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/MemoryImage.h"
#include "support/BmpWriter.h"
#include "support/FakeResourceModule.h"
#include "support/JpegWriter.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempFolder.h"

namespace vorlinde {
namespace {

using test::BmpSpec;
using test::JpegSpec;

// The test picture: top half red, bottom half blue.
constexpr uint32_t kWidth = 16;
// Height is unsigned, so code that needs a negative bitmap height converts it to int32_t before
// negating. With 16 rows, rows 0 to 7 are red and 8 to 15 blue.
constexpr uint32_t kHeight = 16;

bool TopHalf(uint32_t y) { return y < kHeight / 2; }

std::vector<uint8_t> PictureJpeg()
{
    JpegSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    // Samples go in as R,G,B, so channel 0 is lit for red rows and channel 2 for blue ones. The
    // loaded pixels are checked in the opposite order, B,G,R.
    return test::EncodeJpeg(spec, test::MakeSamples(kWidth, kHeight, 3, [](uint32_t, uint32_t y, int c) {
        return static_cast<uint8_t>(c == (TopHalf(y) ? 0 : 2) ? 255 : 0); // R,G,B samples
    }));
}

// The same picture as an ordinary bitmap: stored bottom row first, so stored
// row r is picture row (height - 1 - r).
BmpSpec PictureBitmap(int32_t height = kHeight, uint16_t bitCount = 24)
{
    // A negative height marks a top-down bitmap, the usual BMP convention. PackRows still gets the
    // positive kHeight, since the number of rows is the same either way.
    BmpSpec spec;
    spec.width = kWidth;
    spec.height = height;
    spec.bitCount = bitCount;
    const bool topDown = height < 0;
    spec.bits = test::PackRows(kWidth, kHeight, bitCount, [=](uint32_t, uint32_t r) {
        // For the bottom-up form stored row 0 is picture row 15, which is blue. For the top-down
        // form it is picture row 0, which is red.
        const uint32_t y = topDown ? r : kHeight - 1 - r;
        if (bitCount == 8)
            return TopHalf(y) ? 1u : 2u;
        return TopHalf(y) ? 0xFF0000u : 0x0000FFu; // B,G,R little-endian
    });
    // Pixels use only indices 1 (red) and 2 (blue). Entry 0 is black, so an index that is off by
    // one cannot pass for the right colour by accident.
    if (bitCount == 8)
        spec.colorTable = {0, 0xFF0000, 0x0000FF};
    return spec;
}

// Pixels in memory are B,G,R, so red sits at offset 2. The limits are loose because JPEG is lossy
// and a decoded red need not be exactly 255.
bool IsRed(const uint8_t* p) { return p[2] > 200 && p[0] < 50; }
bool IsBlue(const uint8_t* p) { return p[0] > 200 && p[2] < 50; }


struct ExtensionCase {
    const char* name;     // written under the scratch folder
    // Set independently of the name, so a case can pair an extension with the other format's
    // bytes.
    bool jpegContent;     // what the file holds
    int status;
};

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTest, DecoderIsChosenByTheTextAfterTheLastDot)
{
    const ExtensionCase c = GetParam();
    test::TempFolder dir;
    const std::vector<uint8_t> content =
        c.jpegContent ? PictureJpeg() : test::BmpFile(PictureBitmap());
    const std::string path = dir.Write(c.name, content);
    // Declared before the load because the cases with swapped content can raise a message box.
    test::ScriptedMessageBox box;
    CMemoryImage image;
    EXPECT_EQ(image.LoadFile(path.c_str(), nullptr), c.status);
    // The image starts out empty, so a failed load must leave the path empty as well as the pixels
    // absent.
    if (c.status == kImageOk) {
        EXPECT_EQ(image.path, path);
        EXPECT_EQ(image.width, kWidth);
    } else {
        EXPECT_FALSE(image.HasPixels());
        EXPECT_EQ(image.path, "");
    }
}

// Case is ignored and only the last dot counts, so "tour.v2.jpg" is a JPEG and "pano.jpg.bak" is
// not. In "dir.jpg/file" the last dot belongs to the folder, leaving "jpg/file", which matches no
// format. The swapped files show that content does not override the extension: the chosen decoder
// runs and fails.
INSTANTIATE_TEST_SUITE_P(
    Names, ExtensionTest,
    ::testing::Values(ExtensionCase{"PANO.JPEG", true, kImageOk}, ExtensionCase{"pano.Jpg", true, kImageOk},
                      ExtensionCase{"x.BMP", false, kImageOk}, ExtensionCase{"tour.v2.jpg", true, kImageOk},
                      ExtensionCase{"pano.jpe", true, kImageUnsupported},
                      ExtensionCase{"pano.jpg.bak", true, kImageUnsupported},
                      ExtensionCase{"pano.", true, kImageUnsupported},
                      ExtensionCase{"dir.x/file", true, kImageUnsupported},
                      ExtensionCase{"dir.jpg/file", true, kImageUnsupported},
                      ExtensionCase{"swapped.jpg", false, kImageFailed},
                      ExtensionCase{"swapped.bmp", true, kImageFailed}),
    [](const auto& info) {
        // Test names may not hold dots or slashes, so "dir.x/file" becomes "dir_x_file". Names
        // must also be unique, so two cases may not differ in punctuation alone.
        std::string name;
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(LoadFileTest, NamesAreJudgedBeforeAnyFileIsOpened)
{
    // None of these names is expected to exist in the working directory. The status tells how far
    // the load got: Unsupported means the extension was refused first, while Failed means the name
    // passed and the file itself was the problem.
    CMemoryImage image;
    EXPECT_EQ(image.LoadFile("", nullptr), kImageBadArgument);
    EXPECT_EQ(image.LoadFile(nullptr, nullptr), kImageBadArgument);
    EXPECT_EQ(image.LoadFile("noext", nullptr), kImageUnsupported);
    EXPECT_EQ(image.LoadFile("folder/noext", nullptr), kImageUnsupported);
    EXPECT_EQ(image.LoadFile("missing-file.jpg", nullptr), kImageFailed);
    EXPECT_EQ(image.LoadFile("missing-file.bmp", nullptr), kImageFailed);
}

TEST(LoadFileTest, FoldersNamedLikePicturesFail)
{
    test::TempFolder dir;
    test::ScriptedMessageBox box;
    // On Linux a folder can be opened for reading and gives an error only at the first read, so
    // success at opening is not enough to accept a picture.
    for (const char* name : {"album.jpg", "album.bmp"}) {
        const std::filesystem::path folder = dir.Root() / name;
        std::filesystem::create_directory(folder);
        CMemoryImage image;
        EXPECT_EQ(image.LoadFile(folder.c_str(), nullptr), kImageFailed) << name;
    }
}

TEST(LoadFileTest, FailureFreesThePixelsAndKeepsTheEarlierPath)
{
    test::TempFolder dir;
    const std::string good = dir.Write("good.jpg", PictureJpeg());
    std::vector<uint8_t> broken = PictureJpeg();
    // Half of the encoded bytes are gone, so the data starts as a JPEG but cannot be decoded to
    // the end.
    broken.resize(broken.size() / 2);
    const std::string bad = dir.Write("bad.jpg", broken);
    test::ScriptedMessageBox box;
    CMemoryImage image;
    ASSERT_EQ(image.LoadFile(good.c_str(), nullptr), kImageOk);
    EXPECT_EQ(image.LoadFile(bad.c_str(), nullptr), kImageFailed);
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.width, 0u);
    // The path still names the last file that loaded, although its pixels are gone.
    EXPECT_EQ(image.path, good);
    // The box covers both loads, so a count of one also proves that the good file raised no
    // message.
    EXPECT_EQ(box.calls.size(), 1u);
}

TEST(LoadFileTest, BitmapKeepsItsColourTable)
{
    test::TempFolder dir;
    const std::string path = dir.Write("indexed.bmp", test::BmpFile(PictureBitmap(kHeight, 8)));
    CMemoryImage image;
    ASSERT_EQ(image.LoadFile(path.c_str(), nullptr), kImageOk);
    EXPECT_EQ(image.depth, 8u);
    // The table keeps its three entries and is not padded to the 256 that 8 bits could address.
    EXPECT_EQ(image.colorTable, (std::vector<uint32_t>{0, 0xFF0000, 0x0000FF}));
}

// Nothing in loading reconciles the two: the bitmap's first memory row is the
// picture's bottom row, the JPEG's its top row.
TEST(LoadFileTest, BitmapAndJpegOfOnePictureLoadWithOppositeRowOrders)
{
    test::TempFolder dir;
    const std::string jpegPath = dir.Write("picture.jpg", PictureJpeg());
    const std::string bmpPath = dir.Write("picture.bmp", test::BmpFile(PictureBitmap()));
    CMemoryImage jpeg, bmp;
    ASSERT_EQ(jpeg.LoadFile(jpegPath.c_str(), nullptr), kImageOk);
    ASSERT_EQ(bmp.LoadFile(bmpPath.c_str(), nullptr), kImageOk);
    const uint32_t last = kHeight - 1;
    EXPECT_TRUE(IsRed(jpeg.Pixels()));
    EXPECT_TRUE(IsBlue(jpeg.Pixels() + last * jpeg.stride));
    EXPECT_TRUE(IsBlue(bmp.Pixels()));
    EXPECT_TRUE(IsRed(bmp.Pixels() + last * bmp.stride));
}

TEST(LoadFileTest, TopDownBitmapFileKeepsTopRowFirst)
{
    test::TempFolder dir;
    // Converting before negating matters: minus on the unsigned 16 would give 4294967280. LoadFile
    // keeps the stored order, so here the red row comes first.
    const std::string path = dir.Write("topdown.bmp", test::BmpFile(PictureBitmap(-int32_t{kHeight})));
    CMemoryImage image;
    ASSERT_EQ(image.LoadFile(path.c_str(), nullptr), kImageOk);
    EXPECT_TRUE(IsRed(image.Pixels()));
}

TEST(LoadFileTest, ReloadingFromTheImagesOwnPathWorks)
{
    test::TempFolder dir;
    const std::string path = dir.Write("self.jpg", PictureJpeg());
    CMemoryImage image;
    ASSERT_EQ(image.LoadFile(path.c_str(), nullptr), kImageOk);
    // The argument points into the image's own path string, so loading must not clear or replace
    // that string while it still needs the name.
    ASSERT_EQ(image.LoadFile(image.path.c_str(), nullptr), kImageOk);
    EXPECT_EQ(image.path, path);
}

// --- Module resources ---------------------------------------------------------

TEST(LoadBitmapResourceTest, ResourcesComeOutTopRowFirst)
{
    test::FakeResourceModule module;
    // Resource 101 is stored bottom-up and 102 top-down. Both must give red first, unlike
    // LoadFile, which leaves a bottom-up file in its stored order.
    module.AddBitmap(101, test::PackedDib(PictureBitmap()));
    module.AddBitmap(102, test::PackedDib(PictureBitmap(-int32_t{kHeight})));
    for (const unsigned id : {101u, 102u}) {
        SCOPED_TRACE(id);
        CMemoryImage image;
        // A resource has no file name, so the load must leave an earlier path untouched.
        image.SetPath("kept.jpg");
        ASSERT_EQ(image.LoadBitmapResource(&module, id), kImageOk);
        EXPECT_EQ(image.depth, 24u);
        EXPECT_EQ(image.stride, kWidth * 3);
        EXPECT_TRUE(IsRed(image.Pixels()));
        EXPECT_TRUE(IsBlue(image.Pixels() + (kHeight - 1) * image.stride));
        EXPECT_EQ(image.path, "kept.jpg");
    }
}

TEST(LoadBitmapResourceTest, MissingOrBrokenResourcesFreeTheImage)
{
    test::FakeResourceModule module;
    module.AddBitmap(101, test::PackedDib(PictureBitmap()));
    std::vector<uint8_t> broken = test::PackedDib(PictureBitmap());
    // The pixels alone need 16 rows of 48 bytes, 768 in all, so 60 bytes cannot hold the picture.
    broken.resize(60);
    module.AddBitmap(103, broken);
    CMemoryImage image;
    ASSERT_EQ(image.LoadBitmapResource(&module, 101), kImageOk);
    EXPECT_EQ(image.LoadBitmapResource(&module, 999), kImageFailed);
    EXPECT_FALSE(image.HasPixels());
    // Loaded again so that the next failure has pixels to free; otherwise the check after it would
    // prove nothing.
    ASSERT_EQ(image.LoadBitmapResource(&module, 101), kImageOk);
    EXPECT_EQ(image.LoadBitmapResource(&module, 103), kImageFailed);
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.LoadBitmapResource(nullptr, 101), kImageBadArgument);
    // Integer resource ids are 16 bits wide, so 0x10000 is the first value out of range. It is
    // refused as an argument, not looked up and reported as missing.
    EXPECT_EQ(image.LoadBitmapResource(&module, 0x10000), kImageBadArgument);
}

// --- JPEG streams inside a larger file ----------------------------------------

TEST(LoadJpegFromStreamTest, DecodesFromTheCurrentPositionAndNamesTheImage)
{
    // The JPEG lies at offset 100 between filler bytes, so decoding has to start at the stream
    // position and cope with data after the image's end.
    std::vector<uint8_t> package(100, 0xCC);
    const std::vector<uint8_t> jpeg = PictureJpeg();
    package.insert(package.end(), jpeg.begin(), jpeg.end());
    package.insert(package.end(), 50, 0xDD); // whatever follows the entry
    test::TempFolder dir;
    std::FILE* file = std::fopen(dir.Write("viewer.bin", package).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fseek(file, 100, SEEK_SET), 0);
    CMemoryImage image;
    EXPECT_EQ(image.LoadJpegFromStream(file, "entry_vtc360.jpg", nullptr), kImageOk);
    EXPECT_EQ(image.path, "entry_vtc360.jpg");
    EXPECT_EQ(image.width, kWidth);
    EXPECT_TRUE(IsRed(image.Pixels()));

    test::ScriptedMessageBox box;
    // Offset 0 holds 0xCC filler, not the FF D8 that opens a JPEG. Seeking here also shows that
    // the first load left the stream open.
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0); // not a JPEG there
    EXPECT_EQ(image.LoadJpegFromStream(file, "other.jpg", nullptr), kImageFailed);
    EXPECT_FALSE(image.HasPixels());
    // Unlike LoadFile, the new name is taken even when decoding fails.
    EXPECT_EQ(image.path, "other.jpg");
    // The caller owns the stream; loading does not close it.
    std::fclose(file);
}

TEST(LoadJpegFromStreamTest, AbsentFileIsABadArgumentAfterTheNameIsSet)
{
    CMemoryImage image;
    // The name is stored before the stream is checked, so it changes even though nothing can be
    // read.
    EXPECT_EQ(image.LoadJpegFromStream(nullptr, "named.jpg", nullptr), kImageBadArgument);
    EXPECT_EQ(image.path, "named.jpg");
}

} // namespace
} // namespace vorlinde
