// The authoring tool, run as a program: its exit statuses and messages.

#include "support/TempFolder.h"
#include "support/ToolRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlinde {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the built program in a scratch folder. Run leaves the output of the latest call in out and
// err, so a test must check them before it runs the tool again.
class VtwToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so a build without the tool
        // reports skips and not failures.
        if (!runner.Available())
            GTEST_SKIP() << "vtwtool is not built";
        ASSERT_TRUE(folder.Ok());
    }

    // Runs the tool with arguments (already quoted); returns its exit status.
    int Run(const std::string& arguments)
    {
        const int status = runner.Run(arguments);
        out = runner.out;
        err = runner.err;
        return status;
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the tool is started. The path comes back in single quotes, ready to be put into an
        // argument string.
        std::ofstream(folder / name, std::ios::binary) << text;
        return "'" + (folder / name).string() + "'";
    }

    test::ToolRunner runner{"vtwtool"};
    test::TempFolder folder;
    std::string out, err;
};

const char kTour[] =
    "# two rooms\n"
    "{CYL 'A' 'Room A' 'a.jpg' 360 0 0 90 'First'}\n"
    "  {SCE 'To B' 'Go to B' 'b.jpg' 90 0 0 90 0 60 0 0 90}\n"
    "{OBV 'B' 'Room B' 'b.jpg' 360 36 0 0 ''}\n"
    "  {VID 'Film' 'Watch' 'film.avi' 10 5 0}\n";

TEST_F(VtwToolTest, CompilesAndDecompilesATour)
{
    std::string text = Write("tour.txt", kTour);
    std::string world = "'" + (folder / "tour.vtw").string() + "'";
    ASSERT_EQ(Run("compile " + text + " -o " + world), 0) << err;
    EXPECT_TRUE(err.empty());
    ASSERT_EQ(Run("decompile " + world), 0) << err;
    EXPECT_EQ(out, std::string(kTour).substr(std::string(kTour).find('\n') + 1));  // without the comment
    // The decompiled text compiles to the same bytes.
    std::string again = Write("again.txt", out);
    // Here -o stands before the input, while the first call has it after; both orders have to
    // work.
    ASSERT_EQ(Run("compile -o '" + (folder / "again.vtw").string() + "' " + again), 0) << err;
    EXPECT_EQ(test::Slurp(folder / "again.vtw"), test::Slurp(folder / "tour.vtw"));
}

TEST_F(VtwToolTest, UnusableInputIsOneLineNamingTheFile)
{
    std::string bad = Write("bad.txt", "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}\n\n{XYZ}\n");
    EXPECT_EQ(Run("compile " + bad + " -o '" + (folder / "x.vtw").string() + "'"), 1);
    EXPECT_EQ(err, "vtwtool: " + (folder / "bad.txt").string() + ":3: unknown record kind 'XYZ'\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "x.vtw"));

    EXPECT_EQ(Run("compile '" + (folder / "missing.txt").string() + "' -o '" + (folder / "x.vtw").string() + "'"), 1);
    EXPECT_THAT(err, HasSubstr("missing.txt"));

    // A world file starts with VWLD, so this one is refused from its content although its name
    // fits.
    std::string notWorld = Write("not.vtw", "RIFF and more");
    EXPECT_EQ(Run("decompile " + notWorld), 1);
    EXPECT_THAT(err, StartsWith("vtwtool: " + (folder / "not.vtw").string() + ": "));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_TRUE(out.empty());

    std::string good = Write("good.txt", kTour);
    EXPECT_EQ(Run("compile " + good + " -o '" + (folder / "no/such/folder/x.vtw").string() + "'"), 1);
    EXPECT_THAT(err, HasSubstr("x.vtw"));
}

TEST_F(VtwToolTest, BadArgumentsShowTheUsage)
{
    // Status 2 means the arguments are wrong and 1 that the input is unusable. None of these files
    // exist, so the arguments must be judged before any file is opened.
    for (const char* arguments : {"", "compile", "compile a.txt", "compile -o x.vtw", "compile a b -o x.vtw",
                                  "compile a.txt -o", "decompile", "decompile a b", "extract a", "--frobnicate",
                                  "export-web", "export-web a.vtw", "export-web -o web", "export-web a b -o web"}) {
        EXPECT_EQ(Run(arguments), 2) << arguments;
        EXPECT_THAT(err, StartsWith("usage: vtwtool")) << arguments;
    }
}

TEST_F(VtwToolTest, ExportsAWebTourWithOneSummaryLine)
{
    const std::string world = "'" + (folder / "tour.vtw").string() + "'";
    ASSERT_EQ(Run("compile " + Write("tour.txt", kTour) + " -o " + world), 0);
    // The world names pictures that are not there: the scenes are written without them.
    const std::string web = (folder / "web").string();
    // Missing pictures only cause warnings, so the status is still 0 and both scenes count, with 0
    // tiles. A missing world, tried below, is an error with status 1.
    EXPECT_EQ(Run("export-web " + world + " -o '" + web + "'"), 0);
    EXPECT_THAT(out, HasSubstr(": 2 scenes, 0 picture tiles,"));
    EXPECT_THAT(err, HasSubstr("warning: cannot read the picture"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "web" / "index.html"));

    EXPECT_EQ(Run("export-web '" + (folder / "none.vtw").string() + "' -o '" + web + "'"), 1);
    EXPECT_THAT(err, HasSubstr("none.vtw: no such file"));
}

} // namespace
} // namespace vorlinde
