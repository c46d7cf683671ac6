// The web tour export's core: the tour data block, pictures carried in
// script files, the merge of repeated records and the folder it writes.

#include "imaging/JpegWriter.h"
#include "support/JpegWriter.h"
#include "support/TempFolder.h"
#include "tour/Base64.h"
#include "tour/TourDescription.h"
#include "tour/WebPictureExport.h"
#include "tour/WebTourCollect.h"
#include "tour/WebTourData.h"
#include "tour/WebTourExport.h"
#include "tour/WorldWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vorlinde {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A separate decoder, so the exporter's encoding is not checked against itself. It stops at the
// first character outside the alphabet, which is how "=" padding ends it.
std::vector<uint8_t> DecodeBase64(const std::string& text)
{
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t v = kAlphabet.find(c);
        if (v == std::string::npos)
            break;
        bits = bits << 6 | uint32_t(v);
        // Each character adds 6 bits, and a byte leaves once 8 are waiting. For "Zg==", Z is 25
        // and g is 32: 25 * 64 + 32 = 1632 with 12 bits held, and 1632 >> 4 = 102, the letter f.
        // The 4 bits left over are dropped.
        if ((count += 6) >= 8) {
            count -= 8;
            out.push_back(uint8_t(bits >> count));
        }
    }
    return out;
}

// The JPEG bytes a tile script carries, after checking its one call.
std::vector<uint8_t> TileBytes(const std::string& script, const std::string& id)
{
    // Checks the wrapper at both ends, then decodes what lies between. The tail is 4 characters
    // long: quote, bracket, semicolon and line end.
    const std::string head = "vorlindeTile(\"" + id + "\",\"";
    EXPECT_EQ(script.rfind(head, 0), 0u) << script.substr(0, 40);
    EXPECT_EQ(script.substr(script.size() - 4), "\");\n");
    return DecodeBase64(script.substr(head.size(), script.size() - head.size() - 4));
}

SceneDescription Scene(int projection, const std::string& name, const std::string& caption, const std::string& picture,
                       double range, double pan = 0, double tilt = 0, double fov = 90, const std::string& story = "")
{
    SceneDescription scene;
    scene.projection = projection;
    scene.name = name;
    scene.caption = caption;
    scene.picture = picture;
    scene.panRange = range;
    scene.initialPan = pan;
    scene.initialTilt = tilt;
    scene.initialFov = fov;
    scene.storyText = story;
    return scene;
}

void WriteJpeg(const fs::path& path, uint32_t width, uint32_t height)
{
    test::JpegSpec format;
    format.width = width;
    format.height = height;
    // Red rises with x and green with y, so the picture is not one flat colour. The cast wraps
    // large values: x = 90 gives 270, stored as 14.
    const auto samples = test::MakeSamples(width, height, 3, [](uint32_t x, uint32_t y, int c) {
        return uint8_t(c == 0 ? x * 3 : c == 1 ? y * 5 : 90);
    });
    const std::vector<uint8_t> bytes = test::EncodeJpeg(format, samples);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(WebTourData, JsonStringsStayTextInsideAScriptElement)
{
    const struct {
        std::string text, json;
    } cases[] = {
        {"plain", "plain"},
        {"</script><script>x()</script>", "\\u003c/script\\u003e\\u003cscript\\u003ex()\\u003c/script\\u003e"},
        {"a \"b\" \\ c\n\t", "a \\\"b\\\" \\\\ c\\n\\t"},
        {"&amp;<!--", "\\u0026amp;\\u003c!--"},
        {std::string("\x01\x7f", 2), "\\u0001\\u007f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},                 // UTF-8 passes as it is
        {"caf\xe9", "caf\\u00e9"},                      // Latin-1 from Windows tours
        {"\xc0\xaf", "\\u00c0\\u00af"},                 // an overlong "/" is no character
        {"\xe2\x80\xa8|\xe2\x80\xa9", "\\u2028|\\u2029"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) {
        std::string out;
        // The function appends the escaped text without surrounding quotes, so the caller has to
        // supply them.
        AppendJsonString(c.text, out);
        EXPECT_EQ(out, c.json) << c.text;
    }
}

TEST(WebTourData, PanRangesAsTheViewerDerivesThem)
{
    // A range that is given wins over the picture's size. Otherwise half the height, 300, seen at
    // 30 degrees puts the eye 519.6 pixels away, and a width of 1000 on that circle spans about
    // 110.3 degrees. A width of 80 would give 8.8 and is raised to 10. Projection 2 stays at 0,
    // and projection 3 gets a full 360.
    const struct {
        int projection;
        double range;
        int width, height;
        double want;
    } cases[] = {
        {0, 180, 1800, 600, 180},
        {0, 0, 3600, 600, 360},                                         // five times as wide as high: full
        {0, 0, 1000, 600, 1000 / (300 / std::tan(M_PI / 6)) * 180 / M_PI},  // its height spans 60 degrees
        {0, 0, 80, 600, 10},                                            // at least 10
        {1, 0, 1000, 600, 1000 / (300 / std::tan(M_PI / 6)) * 180 / M_PI},
        {1, 120, 1800, 480, 120},
        {2, 0, 320, 8640, 0},
        {3, 0, 2400, 1200, 360},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EffectivePanRange(c.projection, c.range, c.width, c.height), c.want, 1e-6)
            << c.projection << " " << c.range << " " << c.width << "x" << c.height;
}

TEST(WebTourData, Base64OfTheStandardVectors)
{
    // One byte over a multiple of three ends in two padding signs, two bytes over in one.
    // Base64Length must agree with the real output, since the size of a tile script is worked out
    // from it.
    const char* const cases[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                                    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        std::string out;
        AppendBase64(reinterpret_cast<const uint8_t*>(c[0]), std::strlen(c[0]), out);
        EXPECT_EQ(out, c[1]);
        EXPECT_EQ(out.size(), Base64Length(std::strlen(c[0])));
    }
}

TEST(WebTourCollect, RepeatedPicturesJoinTheirSceneAndUnknownTargetsBecomeCylinders)
{
    CollectedTour collected;
    auto& scenes = collected.tour.scenes;
    scenes.resize(3);
    // Records 0 and 2 name the same picture but differ in projection, range, texts and start view,
    // so the result shows which record each value was taken from.
    scenes[0] = Scene(1, "A", "first", "/p/a.jpg", 120, 1, 2, 60);
    scenes[1] = Scene(0, "B", "second", "/p/b.jpg", 360);
    scenes[2] = Scene(0, "A2", "again", "/p/a.jpg", 360, 10, 20, 30, "story");
    HotspotDescription jump;
    jump.kind = HotspotDescription::Kind::Jump;
    jump.target = "/p/c.jpg";
    scenes[0].hotspots.push_back(jump);
    jump.target = "/p/b.jpg";
    scenes[2].hotspots.push_back(jump);
    collected.start = 1;
    // The third record joins the first and disappears, then the unknown target c.jpg is added as a
    // new scene. The count is 3 again, but scenes[2] is now another scene.
    MergeRecords(collected);

    ASSERT_EQ(scenes.size(), 3u);
    const SceneDescription& a = scenes[0];
    // The shape of the picture, its projection and pan range, comes from the first record. The
    // texts and the start view come from the later one.
    EXPECT_EQ(a.projection, 1);
    EXPECT_EQ(a.panRange, 120);
    EXPECT_EQ(a.name, "A2");
    EXPECT_EQ(a.caption, "again");
    EXPECT_EQ(a.storyText, "story");
    EXPECT_EQ(a.initialPan, 10);
    EXPECT_EQ(a.initialFov, 30);
    // The later record's hotspots are put behind the first one's, so its jump to b.jpg is now the
    // second.
    ASSERT_EQ(a.hotspots.size(), 2u);
    EXPECT_EQ(a.hotspots[1].target, "/p/b.jpg");
    EXPECT_EQ(scenes[2].picture, "/p/c.jpg");
    EXPECT_EQ(scenes[2].projection, 0);
    // Nothing is known about the new scene except its picture, so its range stays 0, to be derived
    // from the picture's size.
    EXPECT_EQ(scenes[2].panRange, 0);
    EXPECT_EQ(collected.start, 1);
}

class WebTourExportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.Ok()); }
    fs::path Root() const { return temp.Root(); }
    test::TempFolder temp;
};

TEST_F(WebTourExportTest, APictureThatFitsKeepsItsOwnBytes)
{
    WriteJpeg(Root() / "room.jpg", 64, 24);
    WebPicture picture;
    std::string error;
    fs::create_directories(Root() / "out" / "pictures");
    ASSERT_TRUE(ExportWebPicture((Root() / "room.jpg").string(), (Root() / "out").string(), "s0", {}, picture, error))
        << error;
    // At 64 by 24 the picture is within the default tile limit, so it is carried as it is.
    // Encoding it again would cost quality and change the bytes compared below.
    EXPECT_FALSE(picture.reencoded);
    ASSERT_EQ(picture.tiles.size(), 1u);
    const std::string original = ReadText(Root() / "room.jpg");
    const std::vector<uint8_t> carried = TileBytes(ReadText(Root() / "out" / picture.tiles[0].file), "s0-0");
    EXPECT_EQ(std::string(carried.begin(), carried.end()), original);
    EXPECT_EQ(picture.jpegBytes, original.size());
    // The script is the encoded picture plus its wrapper, which is 25 bytes for this id.
    EXPECT_EQ(picture.scriptBytes, Base64Length(original.size()) + std::string("vorlindeTile(\"s0-0\",\"\");\n").size());
}

TEST_F(WebTourExportTest, AWidePictureIsCutIntoTilesThatCoverItOnce)
{
    WriteJpeg(Root() / "wide.jpg", 100, 40);
    WebPictureOptions options;
    // With a limit of 32, a width of 100 splits into 32, 32, 32 and 4, and a height of 40 into 32
    // and 8.
    options.tileLimit = 32;
    WebPicture picture;
    std::string error;
    fs::create_directories(Root() / "out" / "pictures");
    ASSERT_TRUE(ExportWebPicture((Root() / "wide.jpg").string(), (Root() / "out").string(), "s3", options, picture,
                                 error));
    EXPECT_TRUE(picture.reencoded);
    ASSERT_EQ(picture.tiles.size(), 8u);  // 4 columns of tiles, 2 rows
    // Corners on multiples of 32 and sides of at most 32 keep a tile from reaching into a
    // neighbouring cell. The areas must then add up to the picture's 4000 pixels.
    long area = 0;
    for (size_t i = 0; i < picture.tiles.size(); ++i) {
        const WebPictureTile& t = picture.tiles[i];
        EXPECT_EQ(t.id, "s3-" + std::to_string(i));
        EXPECT_LE(t.width, 32);
        EXPECT_LE(t.height, 32);
        EXPECT_EQ(t.x % 32, 0);
        EXPECT_EQ(t.y % 32, 0);
        area += long(t.width) * t.height;
        const std::vector<uint8_t> jpeg = TileBytes(ReadText(Root() / "out" / t.file), t.id);
        ASSERT_GT(jpeg.size(), 4u);
        // FF D8 are the two bytes a JPEG file starts with, so each tile is a picture of its own
        // and not a slice of the source file.
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
    }
    EXPECT_EQ(area, 100 * 40);
    // The last tile is the bottom right corner, which gets what is left over in both directions: 4
    // by 8 pixels.
    EXPECT_EQ(picture.tiles.back().width, 100 - 96);
    EXPECT_EQ(picture.tiles.back().height, 40 - 32);
}

TEST_F(WebTourExportTest, TheFolderCarriesTheTourWithItsTextsEscaped)
{
    WriteJpeg(Root() / "hall.jpg", 120, 24);
    WriteJpeg(Root() / "yard.jpg", 60, 24);
    // The content need not be playable, as the test only looks for the file in the exported
    // folder.
    std::ofstream(Root() / "bell.wav") << "RIFF";
    TourDescription tour;
    tour.scenes.resize(2);
    tour.scenes[0] = Scene(0, "Hall", "</script><b>caption</b>", "hall.jpg", 360, 0, 0, 90, "@TITLE@ story");
    tour.scenes[1] = Scene(0, "Yard", "The yard", "yard.jpg", 180);
    HotspotDescription link;
    link.target = "bell.wav";
    link.linkType = 1;
    tour.scenes[0].hotspots.push_back(link);
    HotspotDescription jump;
    jump.kind = HotspotDescription::Kind::Jump;
    jump.target = "yard.jpg";
    tour.scenes[0].hotspots.push_back(jump);
    // The jump is reused with a new target. The copy already pushed into the first scene keeps
    // yard.jpg.
    jump.target = "missing.jpg";
    tour.scenes[1].hotspots.push_back(jump);
    ASSERT_TRUE(SaveWorld((Root() / "tour.vtw").string(), tour));

    WebExportReport report;
    ASSERT_TRUE(ExportWebTour((Root() / "tour.vtw").string(), (Root() / "web").string(), {}, report)) << report.error;
    // Two scenes come from the world and the third is made for the jump target missing.jpg. It has
    // no picture to cut, hence 2 tiles and one warning.
    EXPECT_EQ(report.scenes, 3);
    EXPECT_EQ(report.tiles, 2);
    ASSERT_EQ(report.warnings.size(), 1u);  // the jump target that has no picture
    EXPECT_NE(report.warnings[0].find("missing.jpg"), std::string::npos);
    for (const char* name : {"index.html", "vorlinde.js", "vorlinde.css", "pictures/s0-0.js", "pictures/s1-0.js",
                             "bell.wav"})
        EXPECT_TRUE(fs::is_regular_file(Root() / "web" / name)) << name;

    const std::string page = ReadText(Root() / "web" / "index.html");
    EXPECT_NE(page.find("<title>&lt;/script&gt;&lt;b&gt;caption&lt;/b&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("\"caption\":\"\\u003c/script\\u003e\\u003cb\\u003ecaption\\u003c/b\\u003e\""),
              std::string::npos);
    // The placeholders are filled once: a text that spells one stays as it is.
    EXPECT_NE(page.find("\"story\":\"@TITLE@ story\""), std::string::npos);
    size_t closings = 0;
    // Counts the closing tags in the whole page. A caption that got through unescaped would add to
    // the number.
    for (size_t at = page.find("</script>"); at != std::string::npos; at = page.find("</script>", at + 1))
        ++closings;
    EXPECT_EQ(closings, 2u);  // the data block and the viewer script
    // The jump to yard.jpg is written as the index of its scene, not as a file name.
    EXPECT_NE(page.find("\"target\":1,"), std::string::npos);
    EXPECT_NE(page.find("\"panRange\":180"), std::string::npos);
    EXPECT_EQ(ReadText(Root() / "web" / "vorlinde.js").find("VorlindeGeometry") != std::string::npos, true);
}

TEST_F(WebTourExportTest, AnInputWithoutAnySceneWritesNothing)
{
    // A readable page that contains no world must give a different reason from a file that does
    // not exist.
    std::ofstream(Root() / "empty.htm") << "<html><body>no world here</body></html>\n";
    const struct {
        fs::path input;
        const char* reason;
    } cases[] = {
        {Root() / "nothing.jpg", "no such file"},
        {Root() / "empty.htm", "no scene"},
    };
    for (const auto& c : cases) {
        WebExportReport report;
        EXPECT_FALSE(ExportWebTour(c.input.string(), (Root() / "web").string(), {}, report));
        EXPECT_NE(report.error.find(c.reason), std::string::npos) << report.error;
    }
    // Both cases share one output folder, so this single check after the loop covers them both.
    EXPECT_FALSE(fs::exists(Root() / "web" / "index.html"));
}

} // namespace
} // namespace vorlinde
