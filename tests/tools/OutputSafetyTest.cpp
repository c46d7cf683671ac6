// Both command-line tools, run as programs, when their output cannot be
// written: a full disk, a read-only folder, an output that is the input. The
// target must stay as it was, no temporary file may be left, and the tool
// exits with 1 and one message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/BmpWriter.h"
#include "support/JpegWriter.h"
#include "support/ToolRunner.h"

namespace vorlinde {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

enum class Trouble {
    kFullDisk,        // writes beyond 512 bytes fail (a file size limit; the kernel answers EFBIG)
    kReadOnlyFolder,  // the target's folder takes no new files
    kOutputIsInput,   // the same path
    kOutputLinksToInput,
};

struct SafetyCase {
    const char* name;
    const char* tool;  // "vorlinde-render" or "vtwtool"
    const char* output;
    Trouble trouble;
};

void PrintTo(const SafetyCase& c, std::ostream* os) { *os << c.name; }

const std::string kOldContent = "the target as it was before";

std::string TourText()
{
    // Long enough that its world file needs more than 512 bytes.
    return "{CYL 'A' 'Room A' 'a.jpg' 360 0 0 90 '" + std::string(2000, 's') + "'}\n";
}

class OutputSafetyTest : public ::testing::TestWithParam<SafetyCase> {
protected:
    void SetUp() override
    {
        if (!runner.Available())
            GTEST_SKIP() << GetParam().tool << " is not built";
        // A user without privileges must reach the files (the folder test drops root).
        fs::permissions(runner.scratch.Root(), fs::perms(0755));
        if (std::string(GetParam().tool) == "vorlinde-render") {
            // A bitmap, so that the input itself is a name the tool would write.
            test::BmpSpec spec;
            spec.width = 200;
            spec.height = 100;
            spec.bits = test::PackRows(200, 100, 24, [](uint32_t x, uint32_t y) { return x * 7919 + y * 104729; });
            input = runner.scratch.Write("pano.bmp", test::BmpFile(spec));
        } else {
            const std::string text = TourText();
            input = runner.scratch.Write("tour.txt", std::vector<uint8_t>(text.begin(), text.end()));
        }
        fs::permissions(input, fs::perms(0644));
    }

    // Runs the tool to write `output`; the shell prefix sets up the trouble.
    int RunTo(const std::string& output, const std::string& prefix)
    {
        const SafetyCase& c = GetParam();
        const std::string arguments = std::string(c.tool) == "vorlinde-render"
                                          ? test::Quote(input) + " -o " + test::Quote(output) + " --size 200x150"
                                          : "compile " + test::Quote(input) + " -o " + test::Quote(output);
        return runner.Run(arguments, prefix);
    }

    test::ToolRunner runner{GetParam().tool};
    std::string input;
};

TEST_P(OutputSafetyTest, LeavesTheTargetAsItWasAndExitsWithOne)
{
    const SafetyCase& c = GetParam();
    fs::path folder = runner.scratch.Root();
    std::string target = (folder / c.output).string();
    std::string prefix;
    switch (c.trouble) {
    case Trouble::kFullDisk:
        runner.scratch.Write(c.output, std::vector<uint8_t>(kOldContent.begin(), kOldContent.end()));
        // Ignoring SIGXFSZ turns the limit into a failing write, as a full disk gives.
        prefix = "trap '' XFSZ; ulimit -f 1; ";
        break;
    case Trouble::kReadOnlyFolder:
        folder /= "read-only";
        target = (folder / c.output).string();
        runner.scratch.Write("read-only/" + std::string(c.output),
                             std::vector<uint8_t>(kOldContent.begin(), kOldContent.end()));
        fs::permissions(folder, fs::perms(0555));
        // Root writes anywhere: run as a user without privileges then.
        if (::geteuid() == 0)
            prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        break;
    case Trouble::kOutputIsInput:
        target = input;
        break;
    case Trouble::kOutputLinksToInput:
        fs::create_symlink(input, target);
        break;
    }
    const std::string before = test::Slurp(target);
    ASSERT_FALSE(before.empty());

    EXPECT_EQ(RunTo(target, prefix), 1) << runner.err;
    EXPECT_EQ(test::Slurp(target), before);
    EXPECT_THAT(runner.err, HasSubstr(c.tool));
    EXPECT_EQ(std::count(runner.err.begin(), runner.err.end(), '\n'), 1) << runner.err;
    if (c.trouble == Trouble::kOutputIsInput || c.trouble == Trouble::kOutputLinksToInput) {
        EXPECT_THAT(runner.err, HasSubstr("is the input"));
    }
    // No temporary file is left beside the target.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    fs::permissions(folder, fs::perms(0755));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, OutputSafetyTest,
    ::testing::Values(SafetyCase{"RenderBmpOnAFullDisk", "vorlinde-render", "out.bmp", Trouble::kFullDisk},
                      SafetyCase{"RenderPngOnAFullDisk", "vorlinde-render", "out.png", Trouble::kFullDisk},
                      SafetyCase{"RenderIntoAReadOnlyFolder", "vorlinde-render", "out.png", Trouble::kReadOnlyFolder},
                      SafetyCase{"RenderOverItsInput", "vorlinde-render", "", Trouble::kOutputIsInput},
                      SafetyCase{"RenderThroughALinkToItsInput", "vorlinde-render", "link.bmp",
                                 Trouble::kOutputLinksToInput},
                      SafetyCase{"CompileOnAFullDisk", "vtwtool", "tour.vtw", Trouble::kFullDisk},
                      SafetyCase{"CompileIntoAReadOnlyFolder", "vtwtool", "tour.vtw", Trouble::kReadOnlyFolder},
                      SafetyCase{"CompileOverItsSource", "vtwtool", "", Trouble::kOutputIsInput},
                      SafetyCase{"CompileThroughALinkToItsSource", "vtwtool", "link.vtw",
                                 Trouble::kOutputLinksToInput}),
    [](const ::testing::TestParamInfo<SafetyCase>& info) { return std::string(info.param.name); });

// "--" ends the options: a file whose name starts with "-" can be named.
TEST(ToolOptions, DoubleDashEndsTheOptionsOfBothTools)
{
    test::ToolRunner render{"vorlinde-render"};
    test::ToolRunner vtw{"vtwtool"};
    if (!render.Available() || !vtw.Available())
        GTEST_SKIP() << "the tools are not built";
    const std::string text = TourText();
    const fs::path before = fs::current_path();
    vtw.scratch.Write("-tour.txt", std::vector<uint8_t>(text.begin(), text.end()));
    fs::current_path(vtw.scratch.Root());
    EXPECT_EQ(vtw.Run("compile -o out.vtw -- -tour.txt"), 0) << vtw.err;
    EXPECT_TRUE(fs::exists(vtw.scratch / "out.vtw"));
    EXPECT_EQ(vtw.Run("compile -o out.vtw -tour.txt"), 2);
    ASSERT_EQ(vtw.Run("decompile -- out.vtw"), 0) << vtw.err;
    EXPECT_EQ(vtw.out, text);

    test::JpegSpec spec;
    spec.width = 64;
    spec.height = 32;
    render.scratch.Write("-pano.jpg", test::EncodeJpeg(spec, std::vector<uint8_t>(64 * 32 * 3, 120)));
    fs::current_path(render.scratch.Root());
    EXPECT_EQ(render.Run("-o view.bmp --size 32x16 -- -pano.jpg"), 0) << render.err;
    EXPECT_TRUE(fs::exists(render.scratch / "view.bmp"));
    EXPECT_EQ(render.Run("-o view.bmp -pano.jpg"), 2);
    fs::current_path(before);
}

} // namespace
} // namespace vorlinde
