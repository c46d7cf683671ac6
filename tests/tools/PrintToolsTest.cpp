// Printing from the command line: vorlinde-render's print options and the
// viewer's print switches, run as programs without a display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/JpegWriter.h"
#include "support/ToolRunner.h"

namespace vorlinde {
namespace {

using ::testing::HasSubstr;

// Pages of a PDF file as Qt writes them: one page object each.
int PdfPages(const std::string& path)
{
    const std::string bytes = test::Slurp(path);
    // Minus one matches no expected count, so an empty file or one of another format cannot pass
    // for a PDF.
    if (bytes.rfind("%PDF", 0) != 0)
        return -1;
    int pages = 0;
    // "/Type /Page" also begins "/Type /Pages", the node of the page tree, so each find is
    // compared over 12 characters and left out if it is that longer name. One tree node and 14
    // pages make 15 finds and give 14.
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        pages += bytes.compare(at, 12, "/Type /Pages") != 0;
    return pages;
}

// Takes the size from the fixed start of a PNG: 8 bytes of signature, 4 of length, 4 of chunk
// type, then the width at 16 and the height at 20. Without that signature the answer is 0 by 0.
std::pair<int, int> PngSize(const std::string& path)
{
    const std::string bytes = test::Slurp(path);
    // The length is tested first because the signature check and the reads up to byte 23 rely on
    // it.
    if (bytes.size() < 24 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return {0, 0};
    auto be32 = [&](size_t at) {
        // char may be signed, so each byte passes through uint8_t: 480 is stored as 00 00 01 E0,
        // and E0 must add 224 to 256 rather than count as -32.
        return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 | int(uint8_t(bytes[at + 2])) << 8 |
               int(uint8_t(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

// Counts newlines, so a last line that does not end in one is not counted.
int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

class PrintTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs go through env so that their arguments can begin with variables to set or unset,
        // followed by the viewer's path. The viewer tests therefore look for the program with
        // ToolPath, not through this runner.
        viewer.tool = "/usr/bin/env";
        test::JpegSpec spec;
        spec.width = 1200;
        spec.height = 120;
        picture = render.scratch.Write("pano.jpg", test::EncodeJpeg(spec, test::MakeSamples(1200, 120, 3, [](uint32_t x, uint32_t y, int c) {
                                                       return uint8_t(x / 5 + y + c * 60);
                                                   })));
    }
    // Only builds the path and creates nothing. Viewer output also goes into the renderer's
    // scratch folder, next to the picture.
    std::string Out(const std::string& name) const { return (render.scratch.Root() / name).string(); }

    // The viewer runs on Qt's offscreen platform, with no window shown.
    int RunViewer(const std::string& arguments)
    {
        // The arguments are joined in as they stand, so callers quote their paths.
        return viewer.Run("QT_QPA_PLATFORM=offscreen " + test::Quote(test::ToolPath("vorlinde").string()) + " " +
                          arguments);
    }

    test::ToolRunner render{"vorlinde-render"};
    test::ToolRunner viewer{"vorlinde"};
    std::string picture;
};

TEST_F(PrintTools, RenderPrintsEveryPageOfTheModeIntoOnePdf)
{
    if (!render.Available())
        GTEST_SKIP() << "vorlinde-render is not built";
    // 1200 long, 120 high on 4800 x 6600: 87 columns a page, 14 pages.
    struct Case {
        const char* mode;
        int pages;
    };
    // At 6600 high the 120 rows are enlarged 55 times, so 4800 across holds 87 whole columns, and
    // 1200 / 87 = 13.8 takes 14 pages.
    for (const Case c : {Case{"view", 1}, Case{"strips", 1}, Case{"pages", 14}}) {
        SCOPED_TRACE(c.mode);
        // A file for each mode keeps one mode's pages from being counted for another.
        const std::string pdf = Out(std::string(c.mode) + ".pdf");
        ASSERT_EQ(render.Run(test::Quote(picture) + " --print-mode " + c.mode + " --strips 3 -o " + test::Quote(pdf)),
                  0)
            << render.err;
        EXPECT_EQ(PdfPages(pdf), c.pages);
        EXPECT_FALSE(std::filesystem::exists(pdf + ".part"));
    }
}

TEST_F(PrintTools, RenderWritesOnePageAsAPngWithoutAnyDisplay)
{
    if (!render.Available())
        GTEST_SKIP() << "vorlinde-render is not built";
    // Neither a display nor a platform named: printing needs neither, and
    // the other modes never start Qt's GUI at all.
    test::ToolRunner bare{"vorlinde-render"};
    bare.tool = "/usr/bin/env";
    const std::string command = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + test::Quote(render.tool.string());
    const std::string png = Out("page.png");
    // A tenth of 4800 x 6600 has the same shape, so the picture again makes 14 pages and 15 is the
    // first number past the end.
    const std::string base = command + " " + test::Quote(picture) + " --print-mode pages --page-size 480x660 -o " +
                             test::Quote(png);
    ASSERT_EQ(bare.Run(base + " --page 3"), 0) << bare.err;
    EXPECT_EQ(PngSize(png), std::make_pair(480, 660));
    EXPECT_EQ(bare.Run(base + " --page 15"), 1);
    EXPECT_THAT(bare.err, HasSubstr("there is no page 15"));
    EXPECT_EQ(Lines(bare.err), 1);
    EXPECT_EQ(bare.Run(command + " " + test::Quote(picture) + " -o " + test::Quote(Out("v.png"))), 0) << bare.err;
}

TEST_F(PrintTools, RenderPrintsOnlyCylindersAndChecksItsPrintOptions)
{
    if (!render.Available())
        GTEST_SKIP() << "vorlinde-render is not built";
    EXPECT_EQ(render.Run(test::Quote(picture) + " --projection sphere --print-mode pages -o " +
                         test::Quote(Out("s.pdf"))),
              1);
    EXPECT_THAT(render.err, HasSubstr("Only cylinder panoramas can be printed."));
    EXPECT_EQ(Lines(render.err), 1);
    EXPECT_FALSE(std::filesystem::exists(Out("s.pdf")));
    const std::string pdf = " -o " + test::Quote(Out("x.pdf"));
    // Every element has to be a std::string already, or the list's type cannot be deduced.
    for (const std::string& options :
         {"--print-mode sideways" + pdf, "--print-mode pages --strips 0" + pdf, "--print-mode pages --page-size 4800" + pdf,
          "--print-mode pages --page 0" + pdf, "--print-mode view -o " + test::Quote(Out("x.bmp"))}) {
        SCOPED_TRACE(options);
        // Options wrong in themselves end with 2. Page 15 above ends with 1, as only the picture's
        // page count rules it out.
        EXPECT_EQ(render.Run(test::Quote(picture) + " " + options), 2);
    }
}

TEST_F(PrintTools, ViewerPrintSwitchesPrintToAPdfAndEnd)
{
    if (!std::filesystem::exists(test::ToolPath("vorlinde")))
        GTEST_SKIP() << "the viewer is not built";
    const std::string pdf = Out("printed.pdf");
    ASSERT_EQ(RunViewer("--print-to " + test::Quote(pdf) + " " + test::Quote(picture)), 0) << viewer.err;
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_EQ(viewer.err, "");
    // Without a display and without a platform named, as on a server: the
    // viewer still prints instead of ending in Qt's start-up failure.
    const std::string bare = Out("bare.pdf");
    // Goes round RunViewer, which would name the offscreen platform.
    ASSERT_EQ(viewer.Run("-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                         test::Quote(test::ToolPath("vorlinde").string()) + " --print-to " + test::Quote(bare) + " " +
                         test::Quote(picture)),
              0)
        << viewer.err;
    EXPECT_EQ(PdfPages(bare), 1);
}

TEST_F(PrintTools, ViewerPrintFailuresEndWithOneAndOneLine)
{
    if (!std::filesystem::exists(test::ToolPath("vorlinde")))
        GTEST_SKIP() << "the viewer is not built";
    struct Case {
        std::string arguments;
        std::string reason;
    };
    // A target without a PDF name is looked up as a printer.
    const Case cases[] = {
        {"--print-to " + test::Quote(Out("x.pdf")) + " " + test::Quote(Out("missing.jpg")), "No such file or directory"},
        {"--print-to no-such-printer " + test::Quote(picture), "there is no printer named \"no-such-printer\""},
        {"--print-to " + test::Quote(Out("no/folder/x.pdf")) + " " + test::Quote(picture), "cannot print on"},
        {"--print-to " + test::Quote(Out("x.pdf")), "--print-to needs a printer and a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(RunViewer(c.arguments), 1);
        EXPECT_THAT(viewer.err, HasSubstr(c.reason));
        EXPECT_EQ(Lines(viewer.err), 1) << viewer.err;
    }
}

} // namespace
} // namespace vorlinde
