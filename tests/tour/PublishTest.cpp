// The publishing texts byte for byte, and a package opened the way the
// package viewer opens it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "imaging/PackageBuilder.h"
#include "imaging/PackageReader.h"
#include "platform/Executable.h"
#include "scene/SceneNode.h"
#include "support/JpegWriter.h"
#include "support/TempFolder.h"
#include "tour/PackageTour.h"
#include "tour/PublishText.h"
#include "tour/TourManager.h"

namespace vorlinde {
namespace {

// Builds the whole expected page, with rangeLine placed between the autoPan and url parameters. A
// non-empty rangeLine must bring its own indentation and CR LF; an empty one leaves no blank line
// behind. The picture is fixed as hall.jpg.
std::string PageWithRange(const std::string& rangeLine)
{
    return "<HTML>\r\n<TITLE>Quenmark WebPages</TITLE>\r\n</HEAD>\r\n<BODY>\r\nMy Quenmark WebPage\r\n<P>\r\n<APPLET\r\n"
           "  NAME=\"myVorlinde\"\r\n"
           "  CODE=\"uVorlinde.class\" ARCHIVE=\"uVorlinde.jar\" WIDTH= 400 HEIGHT= 150>\r\n"
           "  <param name=autoPan value=\"yes\">\r\n" +
           rangeLine + "  <param name=url value=\"hall.jpg\">\r\n    \">\r\n</applet>\r\n</html>\r\n";
}

TEST(PublishText, AppletPageByteForByte)
{
    EXPECT_EQ(ComposeAppletPage("hall.jpg", 360), PageWithRange(""));
    EXPECT_EQ(ComposeAppletPage("hall.jpg", 180), PageWithRange("  <param name=horFov value=180>\r\n"));
    EXPECT_EQ(ComposeAppletPage("hall.jpg", 123.4567), PageWithRange("  <param name=horFov value=123.457>\r\n"));
    // Only exactly 360 leaves the line out.
    EXPECT_NE(ComposeAppletPage("hall.jpg", 359.9999999).find("horFov value=360>"), std::string::npos);
}

TEST(PublishText, NumbersAndNamesAsTheExportsWriteThem)
{
    // Numbers have six significant digits and no trailing zeros, with an exponent for very large
    // or small ones: 1234567 gives 1.23457e+06. A change of format would alter the exported pages.
    const struct {
        double value;
        const char* text;
    } numbers[] = {{180, "180"}, {123.4567, "123.457"}, {360, "360"}, {0.5, "0.5"}, {33.079733725308, "33.0797"},
                   {1e-7, "1e-07"}, {1234567, "1.23457e+06"}};
    for (const auto& n : numbers)
        EXPECT_EQ(StreamDouble(n.value), n.text) << n.value;
    EXPECT_EQ(KeyFileName("C:\\pics\\hall.jpg"), "hall.jpg");
    EXPECT_EQ(KeyFileName("/home/ann/tours/hall.jpg"), "hall.jpg");
    EXPECT_EQ(KeyFileName("hall.jpg"), "hall.jpg");
    // Apostrophes enclose the fields of a record, so one inside a story would end its field early.
    // ComposePackageWorld is given text already changed this way.
    EXPECT_EQ(ReplaceApostrophes("It's Ann's"), "It`s Ann`s");
}

TEST(PublishText, PackageWorldAndSceneList)
{
    EXPECT_EQ(ComposePackageWorld("hall.jpg", "It`s here", 180), "{ node 'hall.jpg' 'It`s here' 'hall.jpg' 180 }");
    // Numbers start at 2 and rise by one per scene, each followed by a space, the last one too.
    // Folders are cut off with either kind of separator.
    EXPECT_EQ(ComposeSceneList({"/t/a.jpg", "/t/b.jpg", "C:\\t\\c.jpg"}), "a.jpg 2 b.jpg 3 c.jpg 4 ");
    EXPECT_EQ(ComposeSceneList({"a.jpg"}), "a.jpg 2 ");
}

TEST(PublishText, SupportFilesAreLookedForFromStartFolderToInstalledData)
{
    // The folders come out as the start folder, the executable's own, and share/vorlinde beside
    // the executable's folder. The file is then added from the last folder to the first, so each
    // new copy has to win over the one found before.
    test::TempFolder root;
    const std::string start = (root / "home").string(), bin = (root / "usr/bin").string();
    const std::string data = (root / "usr/share/vorlinde").string();
    const std::vector<std::string> folders = ExportSupportFolders(start, bin + "/vorlinde");
    ASSERT_EQ(folders, (std::vector<std::string>{start, bin, data}));
    EXPECT_EQ(FindExportSupportFile("_micro.ext", folders), "");
    root.Write("usr/share/vorlinde/_micro.ext", {1});
    EXPECT_EQ(FindExportSupportFile("_micro.ext", folders), data + "/_micro.ext");
    root.Write("usr/bin/_micro.ext", {1});
    EXPECT_EQ(FindExportSupportFile("_micro.ext", folders), bin + "/_micro.ext");
    root.Write("home/_micro.ext", {1});
    EXPECT_EQ(FindExportSupportFile("_micro.ext", folders), start + "/_micro.ext");
    std::filesystem::create_directories(root / "home/uVorlinde.jar");
    EXPECT_EQ(FindExportSupportFile("uVorlinde.jar", folders), "") << "a folder is no file";
}

// A package as the export makes it: a stub, the world record, the scene list, the picture.
class PackageTour : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::JpegSpec spec;
        spec.width = 600;
        spec.height = 100;
        picture = folder.Write("hall.jpg", test::EncodeJpeg(spec, test::MakeSamples(600, 100, 3, [](uint32_t x, uint32_t y, int c) {
                                                                   return uint8_t(x * 3 + y + c * 60);
                                                               })));
        stub = folder.Write("_micro.ext", std::vector<uint8_t>(1000, 0x7F));
    }
    // Both texts are stored with their closing zero byte, hence the size plus one. The picture
    // goes in last, and its file must still exist when Build runs, so a test may delete or replace
    // it only with that in mind.
    std::string Build(const std::string& world, const std::string& list = "hall.jpg 2 ")
    {
        const std::string out = (folder / "package").string();
        CPackageBuilder builder;
        builder.AddMemoryEntry(100, world.c_str(), int32_t(world.size() + 1), 1);
        builder.AddMemoryEntry(200, list.c_str(), int32_t(list.size() + 1), 1);
        builder.AddFileEntry(1, picture.c_str(), 0);
        EXPECT_EQ(builder.Build(stub.c_str(), out.c_str()), 1);
        return out;
    }
    std::vector<char> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::string& path, const std::vector<char>& bytes)
    {
        // Truncating matters when a shorter package replaces a longer one: no old bytes may remain
        // at the end.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    }
    void TearDown() override { platform::SetExecutablePath(""); }

    test::TempFolder folder;
    std::string picture, stub;
};

TEST_F(PackageTour, OpensTheRecordsSceneWithItsStoryAndRangeFromTheThirdEntry)
{
    const std::string package = Build(ComposePackageWorld("hall.jpg", "It`s here", 180));
    PackageWorld world;
    std::string reason;
    ASSERT_TRUE(ReadPackageWorld(package, &world, &reason)) << reason;
    EXPECT_EQ(world.picture, "hall.jpg");
    EXPECT_EQ(world.storyText, "It`s here");
    EXPECT_EQ(world.panRange, 180);

    // The picture on disk goes: only the package holds it now.
    std::filesystem::remove(picture);
    CTourManager tour;
    // The source picture is deleted by now, so a scene that loads can only have come from the
    // package. It is 600 wide and 100 high, which is why a height of 600 below shows it turned.
    tour.SetViewSize(nullptr, 320, 240);
    ASSERT_EQ(OpenPackageTour(tour, package, &reason), 1) << reason;
    CSceneNode* scene = tour.CurrentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->GetProjection(), 0);
    EXPECT_EQ(scene->GetPanRange(), 180);
    EXPECT_EQ(scene->storyText, "It`s here");
    EXPECT_EQ(scene->Image().height, 600u) << "held turned, a row per pan column";
}

TEST_F(PackageTour, AnEmptyStoryIsAllowed)
{
    PackageWorld world;
    std::string reason;
    // The story stands before the second picture name and the range, so an empty one must not stop
    // the reading. A page's CYL record differs: there an empty field before the last ends it.
    ASSERT_TRUE(ReadPackageWorld(Build(ComposePackageWorld("hall.jpg", "", 360)), &world, &reason)) << reason;
    EXPECT_EQ(world.storyText, "");
}

TEST_F(PackageTour, DamagedPackagesAreRefusedWithAReason)
{
    const std::string package = Build(ComposePackageWorld("hall.jpg", "story", 360));
    const std::vector<char> good = Read(package);
    // The picture is the last entry, followed by 16 closing bytes, so this is the offset where its
    // data begins. Damage is tried at every seventh byte before it and at each of the closing 16.
    const std::size_t pictureData = good.size() - 16 - std::filesystem::file_size(picture);
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < pictureData; i += 7)
        positions.push_back(i);
    for (std::size_t i = good.size() - 16; i < good.size(); ++i)
        positions.push_back(i);
    for (std::size_t at : positions) {
        std::vector<char> bad = good;
        // XOR with a value other than zero changes whatever byte stands there. Each round starts
        // from a fresh copy of good, so exactly one byte is wrong at a time.
        bad[at] ^= 0x21;
        Write(package, bad);
        PackageWorld world;
        std::string reason;
        EXPECT_FALSE(ReadPackageWorld(package, &world, &reason)) << "byte " << at;
        EXPECT_FALSE(reason.empty());
    }
    // An empty file, a few bytes of the stub, everything but the closing 16 bytes, and one byte
    // short. The reason may be null, as it is here.
    for (std::size_t cut : {std::size_t(0), std::size_t(10), good.size() - 16, good.size() - 1}) {
        Write(package, std::vector<char>(good.begin(), good.begin() + std::ptrdiff_t(cut)));
        PackageWorld world;
        EXPECT_FALSE(ReadPackageWorld(package, &world, nullptr)) << "cut at " << cut;
    }
    PackageWorld world;
    std::string reason;
    EXPECT_FALSE(ReadPackageWorld((folder / "missing").string(), &world, &reason));
    EXPECT_EQ(reason, "cannot be opened");
}

TEST_F(PackageTour, RecordsThatAreNoSceneAreRefused)
{
    // Each package is built whole, so the refusal rests on the record alone: no text, no range,
    // another keyword, empty picture names, and a range of 720, beyond the full circle of 360.
    for (const std::string world : {"", "{ node 'hall.jpg' 'x' 'hall.jpg' }", "{ jump 'a' }", "{ node '' 'x' '' 360 }",
                                    "{ node 'hall.jpg' 'x' 'hall.jpg' 720 }"}) {
        PackageWorld read;
        EXPECT_FALSE(ReadPackageWorld(Build(world), &read, nullptr)) << world;
    }
}

TEST_F(PackageTour, APictureTheDecoderRefusesFailsTheOpen)
{
    // Replaces the file that picture points to before Build runs, so the package is sound and its
    // record readable, but the picture is 300 equal bytes that are no JPEG. The open fails only at
    // decoding, which has a reason of its own.
    folder.Write("hall.jpg", std::vector<uint8_t>(300, 0x42));
    const std::string package = Build(ComposePackageWorld("hall.jpg", "", 360));
    CTourManager tour;
    tour.SetViewSize(nullptr, 320, 240);
    std::string reason;
    EXPECT_EQ(OpenPackageTour(tour, package, &reason), 0);
    EXPECT_EQ(reason, "holds a picture that cannot be shown");
}

} // namespace
} // namespace vorlinde
