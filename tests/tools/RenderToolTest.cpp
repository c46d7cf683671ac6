// The headless renderer, run as a program: what its command line promises.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/JpegWriter.h"
#include "support/ToolRunner.h"
#include "support/XmpFixture.h"

namespace vorlinde {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Width and height of a PNG file, or 0 x 0 when it is not one.
std::pair<int, int> PngSize(const std::string& path)
{
    // Only the first 24 bytes are read: the signature and the header chunk up to the width at 16
    // and the height at 20.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {0, 0};
    unsigned char header[24] = {};
    const size_t got = std::fread(header, 1, sizeof header, f);
    // Closed before the checks, so that both ways out leave no open file.
    std::fclose(f);
    if (got < 24 || png_sig_cmp(header, 0, 8) != 0)
        return {0, 0};
    // The header is unsigned char, so the bytes widen without a sign and need no cast.
    auto be32 = [&](int at) { return int(header[at]) << 24 | int(header[at + 1]) << 16 | int(header[at + 2]) << 8 | header[at + 3]; };
    return {be32(16), be32(20)};
}

// A skip in SetUp keeps the test body from running, so the tests here don't check for the program
// again. They do check for the sample tour, which is built separately.
class RenderTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tool.Available())
            GTEST_SKIP() << "vorlinde-render is not built";
        testing::JpegSpec spec;
        spec.width = 400;
        spec.height = 100;
        // The name carries no marker for a projection or range; the last test relies on this when
        // it expects a panRange of 0.
        picture = tool.scratch.Write("pano.jpg", testing::EncodeJpeg(spec, testing::MakeSamples(400, 100, 3, [](uint32_t x, uint32_t y, int c) {
                                                   return uint8_t(x + y * 3 + c * 50);
                                               })));
    }
    std::string Out(const std::string& name) const { return (tool.scratch.Root() / name).string(); }

    testing::ToolRunner tool{"vorlinde-render"};
    std::string picture;
};

TEST_F(RenderTool, RendersAPictureAtTheRequestedSize)
{
    // The ending of the output name picks the format: the same picture becomes a PNG here and a
    // bitmap, recognised by its leading "BM", below.
    EXPECT_EQ(tool.Run(testing::Quote(picture) + " -o " + testing::Quote(Out("v.png")) + " --size 64x48"), 0) << tool.err;
    EXPECT_EQ(PngSize(Out("v.png")), std::make_pair(64, 48));
    EXPECT_EQ(tool.Run(testing::Quote(picture) + " -o " + testing::Quote(Out("v.bmp"))), 0) << tool.err;
    EXPECT_EQ(testing::Slurp(Out("v.bmp")).substr(0, 2), "BM");
}

TEST_F(RenderTool, RepeatPrintsTheMedianFrameTime)
{
    ASSERT_EQ(tool.Run(testing::Quote(picture) + " -o " + testing::Quote(Out("v.png")) + " --repeat 3 --smooth --depth 16"), 0);
    // Starting at -1 makes the range check fail too when the output doesn't begin with a number.
    double ms = -1;
    EXPECT_EQ(std::sscanf(tool.out.c_str(), "%lf", &ms), 1);
    EXPECT_GE(ms, 0);
}

TEST_F(RenderTool, UnusableInputsExitWithOneAndOneLineNamingTheFile)
{
    const std::string missing = Out("missing.jpg");
    const std::string text = tool.scratch.Write("notes.txt", {'h', 'i'});
    // Half of a valid JPEG still begins like a picture, so this input gets past a look at the
    // first bytes and has to fail later, in decoding. The text file fails on its content and the
    // scratch folder for not being a file.
    std::vector<uint8_t> bytes = testing::EncodeJpeg(testing::JpegSpec{}, std::vector<uint8_t>(8 * 8 * 3, 90));
    bytes.resize(bytes.size() / 2);
    const std::string cut = tool.scratch.Write("cut.jpg", bytes);
    for (const std::string& input : {missing, text, cut, tool.scratch.Root().string()}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(tool.Run(testing::Quote(input) + " -o " + testing::Quote(Out("x.png"))), 1);
        // The message repeats the input exactly as it was given, after the program's name.
        EXPECT_THAT(tool.err, StartsWith("vorlinde-render: " + input + ": "));
        EXPECT_EQ(std::count(tool.err.begin(), tool.err.end(), '\n'), 1);
    }
}

TEST_F(RenderTool, BadArgumentsExitWithTwoAndTheUsage)
{
    const std::string p = testing::Quote(picture);
    // In order: no arguments, no output, an unknown output format, a zero width, an unsupported
    // depth, an unknown projection, --pan without a value, --pan with a word, an unknown option,
    // and two inputs. The first entry is spelled as a std::string so that the list's element type
    // can be deduced.
    for (const std::string& arguments :
         {std::string(""), p, p + " -o " + Out("x.gif"), p + " -o x.png --size 0x10", p + " -o x.png --depth 8",
          p + " -o x.png --projection cube", p + " -o x.png --pan", p + " -o x.png --pan abc", p + " -o x.png --bogus",
          p + " " + p + " -o x.png"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(tool.Run(arguments), 2);
        EXPECT_THAT(tool.err, HasSubstr("usage: vorlinde-render"));
    }
}

// The sample tour the build makes beside the programs.
std::filesystem::path SampleTour(const std::string& name)
{
    // Found from where the programs lie, not from the working directory. Nothing checks here that
    // the file exists; callers do so and skip.
    return testing::ToolPath("").parent_path().parent_path() / "samples" / name;
}

TEST_F(RenderTool, RendersTheFirstSceneOfAWorldAndAnyNamedScene)
{
    const auto world = SampleTour("tour.vtw");
    if (!std::filesystem::exists(world))
        GTEST_SKIP() << "the sample tour is not built";
    EXPECT_EQ(tool.Run(testing::Quote(world.string()) + " -o " + testing::Quote(Out("w.png"))), 0) << tool.err;
    // No --size was given, so this also fixes the default of 640x480.
    EXPECT_EQ(PngSize(Out("w.png")), std::make_pair(640, 480));
    for (const char* scene : {"Terrace", "Map", "Vase"}) {
        EXPECT_EQ(tool.Run(testing::Quote(SampleTour("tour.html").string()) + " --scene " + scene + " -o " +
                           testing::Quote(Out("s.png"))),
                  0)
            << scene << ": " << tool.err;
    }
    // The sphere is only in the world file: pages cannot describe one.
    EXPECT_EQ(tool.Run(testing::Quote(world.string()) + " --scene Stones -o " + testing::Quote(Out("s.png"))), 0)
        << tool.err;
    // An unknown scene is a failure of the input, exit 1, and not of the arguments, exit 2.
    EXPECT_EQ(tool.Run(testing::Quote(world.string()) + " --scene Cellar -o " + testing::Quote(Out("s.png"))), 1);
    EXPECT_THAT(tool.err, HasSubstr("no scene named \"Cellar\""));
}

TEST_F(RenderTool, ARelativeOutputLandsWhereTheUserStandsNotBesideTheTour)
{
    const auto world = SampleTour("tour.vtw");
    if (!std::filesystem::exists(world))
        GTEST_SKIP() << "the sample tour is not built";
    const auto here = tool.scratch.Root() / "here";
    std::filesystem::create_directories(here);
    // The shell changes folder before the program starts, so the paths of the program and the tour
    // have to be absolute; view.png is the only relative one.
    const std::string command = "cd " + testing::Quote(here.string()) + " && " + testing::Quote(tool.tool.string()) +
                                " " + testing::Quote(world.string()) + " -o view.png --size 64x48";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(PngSize((here / "view.png").string()), std::make_pair(64, 48));
    // A program that resolves the output after moving to the tour's folder would leave the picture
    // here.
    EXPECT_FALSE(std::filesystem::exists(world.parent_path() / "view.png"));
}

TEST_F(RenderTool, ACameraSphereWithoutMarkerOpensFromItsMetadataAtItsHeading)
{
    const std::string sphere = tool.scratch.Write("camera.jpg", testing::EquirectangularWithMetadata(8000, 4000, 250));
    ASSERT_EQ(tool.Run("--dump " + testing::Quote(sphere)), 0) << tool.err;
    // The heading of 250 stored in the metadata becomes the pan of the initial view, and the full
    // turn of 360 is reported with it.
    EXPECT_THAT(tool.out, HasSubstr("\"projection\":3,\"panRange\":360,\"source\":\"metadata\",\"initialView\":[250,0,180]"));
    // Rendered, the middle column of the view is the column of heading 250 (its red value).
    ASSERT_EQ(tool.Run(testing::Quote(sphere) + " -o " + testing::Quote(Out("camera.bmp")) + " --size 64x48 --fov 60"), 0) << tool.err;
    const std::string bmp = testing::Slurp(Out("camera.bmp"));
    // The headers take 14 + 40 = 54 bytes. A row is 64 * 3 = 192 bytes, already a multiple of
    // four, so it has no padding and the offsets below can be computed directly.
    ASSERT_EQ(bmp.size(), 54u + 64 * 48 * 3) << "24-bit rows";
    // Row 24, column 32: 54 + (24 * 64 + 32) * 3 = 4758.
    const std::size_t centre = 54 + (24 * 64 + 32) * 3;
    // Bitmaps store blue, green, red, so red is the third byte. Heading 250 corresponds to 250 /
    // 360 * 256, about 178, and the margin of 3 absorbs JPEG loss and sampling.
    EXPECT_NEAR(uint8_t(bmp[centre + 2]), 250.0 / 360 * 256, 3);
    // A marker in the name still wins.
    const std::string bytes = testing::Slurp(sphere);
    // The same bytes under a marked name: the metadata is still there, yet projection, range and
    // source now come from the name.
    const std::string named = tool.scratch.Write("camera_vtc_90.jpg", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(tool.Run("--dump " + testing::Quote(named)), 0) << tool.err;
    EXPECT_THAT(tool.out, HasSubstr("\"projection\":0,\"panRange\":90,\"source\":\"name\""));
}

TEST_F(RenderTool, ACroppedCameraSphereDrawsBlackBeyondItsEdges)
{
    // The left half of the turn, from tilt 45 down to 0.
    const std::string crop =
        tool.scratch.Write("crop.jpg", testing::CroppedEquirectangularWithMetadata(2048, 1024, 0, 256, 1024, 256));
    // 1024 of 2048 columns are 180 degrees. Of 1024 rows for 180 degrees, row 256 lies at tilt 45
    // and row 512 at 0.
    ASSERT_EQ(tool.Run("--dump " + testing::Quote(crop)), 0) << tool.err;
    EXPECT_THAT(tool.out, HasSubstr("\"projection\":3,\"panRange\":180,\"source\":\"metadata\""));
    struct Case {
        const char* view;
        bool topOn, middleOn, bottomOn;  // the view's middle column at its top, middle and bottom row
    };
    // The first view stays between tilt 2 and 42, inside the picture. The second is centred at 60,
    // above the edge at 45, and only its lower part reaches back in. The third is centred below 0,
    // so only its upper part does. The last looks into the half of the turn that has no picture.
    const Case cases[] = {
        {"--pan 90 --tilt 22 --fov 40", true, true, true},
        {"--pan 90 --tilt 60 --fov 60", false, false, true},
        {"--pan 90 --tilt -15 --fov 60", true, false, false},
        {"--pan 270 --tilt 22 --fov 60", false, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(tool.Run(testing::Quote(crop) + " -o " + testing::Quote(Out("crop.bmp")) + " --size 64x48 " + c.view), 0)
            << tool.err;
        const std::string bmp = testing::Slurp(Out("crop.bmp"));
        ASSERT_EQ(bmp.size(), 54u + 64 * 48 * 3) << "24-bit rows";
        // Bottom-up rows: 47 is the view's top.
        auto on = [&](int row) {
            // The view's row 1 is stored as row 46, so its middle pixel starts at 54 + (46 * 64 +
            // 32) * 3 = 8982.
            const std::size_t at = 54 + (std::size_t(47 - row) * 64 + 32) * 3;
            // The bytes are added as int and can't wrap. A threshold of 100 over three channels
            // leaves room for black that isn't exactly 0.
            return uint8_t(bmp[at]) + uint8_t(bmp[at + 1]) + uint8_t(bmp[at + 2]) > 100;
        };
        // Rows 1 and 46 lie one row inside the view, away from its outermost rows.
        EXPECT_EQ(on(1), c.topOn) << c.view;
        EXPECT_EQ(on(24), c.middleOn) << c.view;
        EXPECT_EQ(on(46), c.bottomOn) << c.view;
    }
}

TEST_F(RenderTool, DumpPrintsTheBuiltTourAsJson)
{
    const auto world = SampleTour("tour.vtw");
    if (!std::filesystem::exists(world))
        GTEST_SKIP() << "the sample tour is not built";
    ASSERT_EQ(tool.Run("--dump " + testing::Quote(world.string())), 0) << tool.err;
    const std::string folder = world.parent_path().string();
    // The start scene is named by its full path, so the expected text is built from the folder in
    // which the tour was found.
    EXPECT_THAT(tool.out, StartsWith("{\"result\":1,\"start\":\"" + folder + "/hall.jpg\",\"scenes\":[{\"key\":\""));
    EXPECT_THAT(tool.out, HasSubstr("\"name\":\"Terrace\",\"caption\":\"The terrace (180 degrees)\",\"projection\":0,"
                                    "\"panRange\":180,\"source\":\"name\",\"initialView\":[90,0,80]"));
    EXPECT_THAT(tool.out, HasSubstr("\"kind\":\"link\",\"name\":\"Mail\",\"hint\":\"Write to the guide\","
                                    "\"target\":\"mailto:guide@example.org\""));
    EXPECT_THAT(tool.out, HasSubstr("\"frameCount\":36"));

    // A broken world still prints what was built, with its result.
    std::string bytes = testing::Slurp(world);
    // Cutting the file in half breaks the world. The exit code turns to 1, but the output must
    // still be JSON, now with result 0.
    bytes.resize(bytes.size() / 2);
    const std::string cut = tool.scratch.Write("cut.vtw", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(tool.Run("--dump " + testing::Quote(cut)), 1);
    EXPECT_THAT(tool.out, StartsWith("{\"result\":0,"));

    ASSERT_EQ(tool.Run("--dump " + testing::Quote(picture)), 0) << tool.err;
    // A plain picture without marker or metadata is no error: it dumps with exit 0 and a range of
    // 0.
    EXPECT_THAT(tool.out, HasSubstr("\"panRange\":0,"));
}

} // namespace
} // namespace vorlinde
