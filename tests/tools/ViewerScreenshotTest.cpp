// The viewer's screenshot switch as scripts use it: it never waits for a
// click, and a file it cannot open ends the run with 1 and one line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/JpegWriter.h"
#include "support/ToolRunner.h"

namespace vorlinde {
namespace {

using ::testing::HasSubstr;

class ViewerScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(test::ToolPath("vorlinde")))
            GTEST_SKIP() << "the viewer is not built";
        runner.tool = "/usr/bin/env";
        test::JpegSpec spec;
        spec.width = 1200;
        spec.height = 120;
        const std::vector<uint8_t> bytes = test::EncodeJpeg(
            spec, test::MakeSamples(1200, 120, 3, [](uint32_t x, uint32_t y, int c) { return uint8_t(x / 5 + y + c * 60); }));
        jpeg.assign(bytes.begin(), bytes.end());
    }

    // Offscreen, without --no-about: a run that waited for the about box or a
    // message box would hang, so the time limit turns a wait into a failure.
    int Shoot(const std::string& file)
    {
        return runner.Run("QT_QPA_PLATFORM=offscreen timeout 60 " + test::Quote(test::ToolPath("vorlinde").string()) +
                          " --screenshot=" + test::Quote(Shot()) + " " + test::Quote(file));
    }
    std::string Shot() const { return (runner.scratch.Root() / "shot.png").string(); }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        return runner.scratch.Write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    // Qt's own chatter about the offscreen platform is not the viewer's line.
    std::string ViewerLines() const
    {
        std::string lines, rest = runner.err;
        for (size_t end; (end = rest.find('\n')) != std::string::npos; rest.erase(0, end + 1)) {
            if (rest.rfind("vorlinde:", 0) == 0)
                lines += rest.substr(0, end + 1);
        }
        return lines;
    }

    test::ToolRunner runner{"vorlinde"};
    std::string jpeg;
};

TEST_F(ViewerScreenshot, SavesThePictureOfTheWindowAndEnds)
{
    const std::string picture = Write("pano.jpg", jpeg);
    ASSERT_EQ(Shoot(picture), 0) << runner.err;
    EXPECT_EQ(test::Slurp(Shot()).rfind("\x89PNG", 0), 0u);
    EXPECT_EQ(ViewerLines(), "");
}

TEST_F(ViewerScreenshot, AFileThatDoesNotOpenEndsWithOneAndOneLine)
{
    struct Case {
        std::string name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 3), "JPEG"},
        {"tour.vtw", std::string(300, '\x5a'), "world file"},
        {"notes.txt", "text", "Cannot open this file"},
        {"", "", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const std::string file = c.name.empty() ? (runner.scratch.Root() / "missing.jpg").string()
                                                : Write(c.name, c.bytes);
        SCOPED_TRACE(file);
        std::filesystem::remove(Shot());
        EXPECT_EQ(Shoot(file), 1) << runner.err;
        const std::string lines = ViewerLines();
        EXPECT_THAT(lines, HasSubstr(file + ": "));
        EXPECT_THAT(lines, HasSubstr(c.reason));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
        EXPECT_FALSE(std::filesystem::exists(Shot()));
    }
}

} // namespace
} // namespace vorlinde
