/*
 * Checks which builder calls CPageReader makes from a tour page, comparing the recorded calls as
 * text in their exact order. Most checks write a page into a temporary folder and read it through
 * ReadPage; a few hand text to ParseWorld or an open stream to ScanPage. Picture names are
 * resolved against the process's current directory, which ReadPage moves to the page's folder, so
 * the fixtures guard that directory and the expected names are built from its resolved path. Tests
 * that need a second, independent recording use a builder of their own, because calls pile up in a
 * builder.
 */
#include "tour/PageReader.h"

#include "support/RecordingDebugOutput.h"
#include "support/RecordingWorldBuilder.h"
#include "support/ScopedCurrentDirectory.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorlinde {
namespace {

using test::RecordingWorldBuilder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every "@" in text becomes folder.
std::string Expand(const std::string& text, const std::string& folder)
{
    // With folder "/tmp/x", "StartAt('@/a.jpg')" becomes "StartAt('/tmp/x/a.jpg')". The text is
    // copied one character at a time, so an "@" inside folder itself is not expanded again.
    std::string out;
    for (char c : text) {
        if (c == '@')
            out += folder;
        else
            out += c;
    }
    return out;
}

std::vector<std::string> Expand(const std::vector<std::string>& calls, const std::string& folder)
{
    std::vector<std::string> out;
    for (const std::string& call : calls)
        out.push_back(Expand(call, folder));
    return out;
}

// Runs the text of a world value through a whole page and hands back the recorded calls. cwd is
// declared after folder and so is destroyed before it, while the folder object still exists.
class ParseWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and makes gtest skip the test body, so no test runs
        // without its folder. cwd is an optional because it can only be filled after this check.
        ASSERT_TRUE(folder.Ok());
        cwd.emplace(folder.Path());
        // Read back from the system instead of taken from folder.Path(): if the temporary path
        // goes through a symbolic link, the two spellings differ, and the reader's names carry the
        // resolved one.
        here = std::filesystem::current_path().string();
    }

    // The value starts on the line after the parameter because text on the parameter's own line
    // does not count as part of it. Builder and reader are new for each call, so no scene carries
    // over from one value to the next.
    std::vector<std::string> Parse(const std::string& value)
    {
        RecordingWorldBuilder builder;
        CPageReader reader;
        std::string page = (folder / "page.htm").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before ReadPage opens the same file.
        std::ofstream(page) << "<PARAM NAME=world VALUE=\"\n" << value << "\n\">\n";
        // EXPECT and not ASSERT, since ASSERT returns without a value and would not compile in a
        // function that returns one. The result is 1 even for values that build no scene.
        EXPECT_EQ(reader.ReadPage(page, &builder), 1);
        return builder.calls;
    }

    test::TempFolder folder;
    std::optional<test::ScopedCurrentDirectory> cwd;
    std::string here;
};

// The list in calls is compared whole and in order, so a call too many fails a case just as a
// missing or changed one does.
struct RecordCase {
    const char* what;
    const char* value;
    std::vector<std::string> calls;  // "@" stands for the page's folder
};

// In the expected calls, AddScene starts with 0 for CYL and 1 for FLT, and the number before the
// final -1 of AddLinkHotspot is the link's kind: URL 0, AUD 1, VID 2, EML 3, LBL 4. A jump's
// numbers are its position, then two views of three numbers, each 0, 0, 180 when absent. Splitting
// at a fraction shifts what follows: "1 2 3.5 4 5 6 7 8" is read as 1, 2, 3, then .5, 4, 5, then
// 6, 7, 8. StartAt closes each list, with an empty name if no scene was made.
const RecordCase kRecordCases[] = {
    {"the three-line example",
     "{CYL 'Hall' 'Entrance hall' 'hall.jpg' 360 0 0 90 'The hall'}\n"
     "{URL 'Web' 'Visit us' 'index.htm' 10 5 0}\n"
     "{SCE 'Door' 'To the garden' 'garden.jpg' 120 0 0 120 0 60 0 0 90}",
     {"AddScene(0, 'Hall', 'Entrance hall', '@/hall.jpg', 360, 0, 0, 90, 'The hall', -1)",
      "AddLinkHotspot('@/hall.jpg', 'Web', 'Visit us', 'index.htm', 10, 5, 0, 0, -1)",
      "AddJumpHotspot('@/hall.jpg', 'Door', 'To the garden', '@/garden.jpg', 120, 0, 0, 120, 0, 60, 0, 0, 90)",
      "StartAt('@/hall.jpg')"}},
    {"a flat map whose story is the empty last field",
     "{FLT 'Map' 'Plan' 'map.jpg' 0 0 0 60 ''}",
     {"AddScene(1, 'Map', 'Plan', '@/map.jpg', 0, 0, 0, 60, '', -1)", "StartAt('@/map.jpg')"}},
    {"an object movie",
     "{OBV 'Vase' 'A vase' 'vase.jpg' 180 36 4 2.5 'Turn it'}",
     {"AddObjectScene('Vase', 'A vase', '@/vase.jpg', 180, 36, 4, 2.5, 'Turn it', -1)", "StartAt('@/vase.jpg')"}},
    {"every link kind",
     "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}{URL 'u' 'h' 'http://x' 1 2 3}{AUD 'Bell' 'Ring' 'bell.wav' 0 0 0}"
     "{VID 'v' 'h' 'v.avi' 0 0 0}{EML 'e' 'h' 'mailto:x' 0 0 0}{LBL 'Bell' 'Ring' 'bell.wav' 0 0 0}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)",
      "AddLinkHotspot('@/a.jpg', 'u', 'h', 'http://x', 1, 2, 3, 0, -1)",
      "AddLinkHotspot('@/a.jpg', 'Bell', 'Ring', 'bell.wav', 0, 0, 0, 1, -1)",
      "AddLinkHotspot('@/a.jpg', 'v', 'h', 'v.avi', 0, 0, 0, 2, -1)",
      "AddLinkHotspot('@/a.jpg', 'e', 'h', 'mailto:x', 0, 0, 0, 3, -1)",
      "AddLinkHotspot('@/a.jpg', 'Bell', 'Ring', 'bell.wav', 0, 0, 0, 4, -1)", "StartAt('@/a.jpg')"}},
    {"spaces and tabs before the keyword",
     "{ \t CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)", "StartAt('@/a.jpg')"}},
    {"a line break before the keyword", "{\nCYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}", {"StartAt('')"}},
    {"an unknown keyword", "{node 'a.jpg' 'text' 'a.jpg' 360 }", {"StartAt('')"}},
    {"keywords are case-sensitive", "{cyl 'A' 'a' 'a.jpg' 360 0 0 90 ''}", {"StartAt('')"}},
    {"hotspots before the first scene are skipped",
     "{URL 'u' 'h' 'x' 0 0 0}{SCE 'd' 'h' 'b.jpg' 0 0 0}{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)", "StartAt('@/a.jpg')"}},
    {"a jump that stops after its tag gets the default views",
     "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}{SCE 'd' 'h' 'b.jpg' 5 6 7}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)",
      "AddJumpHotspot('@/a.jpg', 'd', 'h', '@/b.jpg', 5, 6, 7, 0, 0, 180, 0, 0, 180)", "StartAt('@/a.jpg')"}},
    {"a jump with an approach view only",
     "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}{SCE 'd' 'h' 'b.jpg' 5 6 7 8 9 10}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)",
      "AddJumpHotspot('@/a.jpg', 'd', 'h', '@/b.jpg', 5, 6, 7, 8, 9, 10, 0, 0, 180)", "StartAt('@/a.jpg')"}},
    {"a jump cut short before its numbers",
     "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}{SCE 'd' 'h'}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)",
      "AddJumpHotspot('@/a.jpg', 'd', 'h', '@/', 0, 0, 0, 0, 0, 180, 0, 0, 180)", "StartAt('@/a.jpg')"}},
    {"an empty field before the last ends the reading; the rest is empty or zero",
     "{CYL 'Hall' '' 'hall.jpg' 360 0 0 90 'story'}",
     {"AddScene(0, 'Hall', '', '@/', 0, 0, 0, 0, '', -1)", "StartAt('@/')"}},
    {"missing link fields are empty or zero",
     "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}{URL 'only'}{EML}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)",
      "AddLinkHotspot('@/a.jpg', 'only', '', '', 0, 0, 0, 0, -1)",
      "AddLinkHotspot('@/a.jpg', '', '', '', 0, 0, 0, 3, -1)", "StartAt('@/a.jpg')"}},
    {"a bare keyword still makes a scene", "{CYL}",
     {"AddScene(0, '', '', '@/', 0, 0, 0, 0, '', -1)", "StartAt('@/')"}},
    {"a word after the keyword stops the reading", "{CYLINDER 'A' 'a' 'a.jpg' 360 0 0 90 ''}",
     {"AddScene(0, '', '', '@/', 0, 0, 0, 0, '', -1)", "StartAt('@/')"}},
    {"a link keyword is read as a whole word",
     "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}{URLS 'u' 'h' 't' 1 2 3}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)",
      "AddLinkHotspot('@/a.jpg', 'u', 'h', 't', 1, 2, 3, 0, -1)", "StartAt('@/a.jpg')"}},
    {"numbers as the C library writes them",
     "{CYL 'A' 'a' 'a.jpg' 1e2 -12.5 +3 .5 ''}{URL 'u' 'h' 't' 0x10 2E-1 -7}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 100, -12.5, 3, 0.5, '', -1)",
      "AddLinkHotspot('@/a.jpg', 'u', 'h', 't', 16, 0.20000000000000001, -7, 0, -1)", "StartAt('@/a.jpg')"}},
    {"an integer field stops at its fraction, which the next field reads",
     "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}{SCE 'd' 'h' 'b.jpg' 1 2 3.5 4 5 6 7 8}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)",
      "AddJumpHotspot('@/a.jpg', 'd', 'h', '@/b.jpg', 1, 2, 3, 0.5, 4, 5, 6, 7, 8)", "StartAt('@/a.jpg')"}},
    {"infinities and not-a-number do not match",
     "{CYL 'A' 'a' 'a.jpg' 360 inf 5 5 ''}{CYL 'B' 'b' 'b.jpg' nan 1 1 1 ''}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 0, '', -1)",
      "AddScene(0, 'B', 'b', '@/b.jpg', 0, 0, 0, 0, '', -1)", "StartAt('@/a.jpg')"}},
    {"integers beyond the int range saturate",
     "{OBV 'V' 'v' 'v.jpg' 0 99999999999 -99999999999 0 ''}",
     {"AddObjectScene('V', 'v', '@/v.jpg', 0, 2147483647, -2147483648, 0, '', -1)", "StartAt('@/v.jpg')"}},
    {"fields may touch and span lines; text after the last field is ignored",
     "{CYL 'A''a'\n'a.jpg'\t360 0\n0 90'story' trailing words 1 2}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, 'story', -1)", "StartAt('@/a.jpg')"}},
    {"an unclosed last text is read to the end of the record",
     "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 'open story}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, 'open story', -1)", "StartAt('@/a.jpg')"}},
    {"runs between braces are records; braces cannot nest",
     "x{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}}}{{URL 'u' 'h' 't' 1 2 3}{nested {CYL 'B' 'b' 'b.jpg' 1 2 3 4 ''}}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)",
      "AddLinkHotspot('@/a.jpg', 'u', 'h', 't', 1, 2, 3, 0, -1)",
      "AddScene(0, 'B', 'b', '@/b.jpg', 1, 2, 3, 4, '', -1)", "StartAt('@/a.jpg')"}},
    {"hotspots belong to the latest scene; the first scene is shown",
     "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}{OBV 'B' 'b' 'b.jpg' 0 2 0 0 ''}{LBL 'l' 'h' 't' 1 2 3}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)",
      "AddObjectScene('B', 'b', '@/b.jpg', 0, 2, 0, 0, '', -1)",
      "AddLinkHotspot('@/b.jpg', 'l', 'h', 't', 1, 2, 3, 4, -1)", "StartAt('@/a.jpg')"}},
    {"sounds are read but build nothing",
     "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}{SND 's' 'h' 'x.wav' 1 2 3 4 5 'l' 6 7}",
     {"AddScene(0, 'A', 'a', '@/a.jpg', 360, 0, 0, 90, '', -1)", "StartAt('@/a.jpg')"}},
    {"backslashes in names become folder separators; absolute names stay",
     "{CYL 'A' 'a' 'pics\\a.jpg' 360 0 0 90 ''}{SCE 'd' 'h' '..\\b.jpg' 0 0 0}"
     "{CYL 'B' 'b' '/abs/b.jpg' 360 0 0 90 ''}{CYL 'C' 'c' 'C:\\c.jpg' 360 0 0 90 ''}"
     "{URL 'u' 'h' 'docs\\x.htm' 1 2 3}",
     {"AddScene(0, 'A', 'a', '@/pics/a.jpg', 360, 0, 0, 90, '', -1)",
      "AddJumpHotspot('@/pics/a.jpg', 'd', 'h', '@/../b.jpg', 0, 0, 0, 0, 0, 180, 0, 0, 180)",
      "AddScene(0, 'B', 'b', '/abs/b.jpg', 360, 0, 0, 90, '', -1)",
      "AddScene(0, 'C', 'c', 'C:/c.jpg', 360, 0, 0, 90, '', -1)",
      "AddLinkHotspot('C:/c.jpg', 'u', 'h', 'docs\\x.htm', 1, 2, 3, 0, -1)", "StartAt('@/pics/a.jpg')"}},
};

TEST_F(ParseWorldTest, RecordsBecomeBuilderCalls)
{
    // EXPECT lets the loop go on after a failure, and the text in what tells which record failed.
    for (const RecordCase& c : kRecordCases)
        EXPECT_EQ(Parse(c.value), Expand(c.calls, here)) << c.what;
}

TEST_F(ParseWorldTest, TheBuildersAnswersAreNotLookedAt)
{
    // The reader calls on after a refused scene: the three calls are AddScene, AddLinkHotspot and
    // StartAt. ParseWorld is called directly here and works with the builder that the failed
    // ReadPage was given.
    RecordingWorldBuilder builder;
    builder.refuseAll = true;
    CPageReader reader;
    ASSERT_EQ(reader.ReadPage("/nonexistent/page.htm", &builder), 0);  // keeps the builder all the same
    EXPECT_EQ(reader.ParseWorld("{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}{URL 'u' 'h' 't' 1 2 3}"), 1);
    EXPECT_EQ(builder.calls.size(), 3u);
}

TEST_F(ParseWorldTest, WithoutABuilderNothingIsParsed)
{
    // The record is a good one, so the 0 comes from the builder alone: no ReadPage has run on this
    // reader to supply it.
    CPageReader reader;
    EXPECT_EQ(reader.ParseWorld("{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}"), 0);
}

TEST_F(ParseWorldTest, WritesEveryRecordToTheDebugOutputCutAtTheBuffer)
{
    // debug is declared before scoped, so the redirection is undone while its target still exists.
    test::RecordingDebugOutput debug;
    test::ScopedDebugOutput scoped(debug);
    std::string longRecord = "CYL 'A' 'a' 'a.jpg' 360 0 0 90 '" + std::string(5000, 's') + "'";
    std::vector<std::string> calls = Parse("{URL}\n{" + longRecord + "}");
    // The URL record stands before any scene and is skipped, which leaves AddScene and StartAt. It
    // is still written to the debug output below.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[0], ::testing::HasSubstr(std::string(5000, 's')));  // the field itself is whole
    // The runs between records are records too.
    ASSERT_EQ(debug.lines.size(), 4u);
    EXPECT_EQ(debug.lines[0], " URL\n");
    // The leading space, the line break that separates the two records, and the line end added to
    // each line of output.
    EXPECT_EQ(debug.lines[1], " \n\n");
    // The cut leaves 1023 characters: the leading space and the first 1022 of the record. The line
    // end that the shorter records get falls beyond the cut.
    EXPECT_EQ(debug.lines[2], (" " + longRecord).substr(0, 1023));
    EXPECT_EQ(debug.lines[3], " \n\n");
}

TEST_F(ParseWorldTest, FieldsOfAnyLengthAreReadWhole)
{
    // Far longer than the 1023 characters the reader takes as one line, so the name arrives in
    // about 196 pieces that must join with nothing between them.
    std::string name(200000, 'n');
    std::string tiny = "0." + std::string(3000, '0') + "5";  // below every double: 0
    std::string huge = "1" + std::string(5000, '0');         // beyond every double: no match
    std::vector<std::string> calls =
        Parse("{CYL '" + name + "' 'a' 'a.jpg' " + tiny + " " + huge + " 0 0 ''}");
    ASSERT_EQ(calls.size(), 2u);
    // The first number is 0 because tiny rounds to it. The second is 0 because huge does not
    // match, which ends the reading and leaves the field at zero; the two after it are 0 whether
    // read or left.
    EXPECT_EQ(calls[0], "AddScene(0, '" + name + "', 'a', '" + here + "/a.jpg', 0, 0, 0, 0, '', -1)");
}

// ---- Pages ----

class ReadPageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Ok()); }

    // Writes in binary, so carriage returns and zero bytes reach the page as given. Missing parent
    // folders are created, and a page of the same name is replaced.
    std::string Page(const std::string& name, const std::string& text)
    {
        std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    test::TempFolder folder;
    // ReadPage changes the directory of the whole process, so it is guarded for each test.
    // Declared after folder, this member is destroyed before it.
    test::ScopedCurrentDirectory restore;
    RecordingWorldBuilder builder;
    CPageReader reader;
};

// An array and not a pointer: the long-line test uses sizeof on it, which counts the closing zero
// byte as well.
const char kScene[] = "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}";

TEST_F(ReadPageTest, NeedsABuilderAndAReadablePage)
{
    // This page exists and can be read, so the first 0 below is due to the null builder and the
    // second to the missing file.
    std::string page = Page("p.htm", "nothing");
    EXPECT_EQ(reader.ReadPage(page, nullptr), 0);
    EXPECT_EQ(reader.ReadPage((folder / "missing.htm").string(), &builder), 0);
    EXPECT_THAT(builder.calls, IsEmpty());
}

TEST_F(ReadPageTest, APageWithoutAWorldOrWithAnEmptyOneBuildsNothing)
{
    // In turn: no parameter, a value without lines, the parameter's name in capitals, which does
    // not match, and an empty page. Each still returns 1, and not even StartAt is called, unlike a
    // value whose records are all unknown.
    for (const char* text : {"<html><body>no applet</body></html>\n", "<PARAM NAME=world VALUE=\"\n\">\n",
                             "<PARAM NAME=WORLD VALUE=\"\n{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}\n\">\n", ""}) {
        EXPECT_EQ(reader.ReadPage(Page("p.htm", text), &builder), 1) << text;
        EXPECT_THAT(builder.calls, IsEmpty()) << text;
    }
}

TEST_F(ReadPageTest, TheValueIsTheLinesBetweenTheParameterAndTheClosingLine)
{
    // Scene X shares the parameter's line, Y shares the closing line and Z comes after it, so only
    // A and the link between them count.
    std::string page = Page("tour/p.htm",
                            "<APPLET>\n"
                            "<PARAM NAME=world VALUE=\"{CYL 'X' 'x' 'x.jpg' 360 0 0 90 ''}\n"
                            "{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}\n"
                            "{URL 'u' 'h' 't' 1 2 3}\n"
                            "{CYL 'Y' 'y' 'y.jpg' 360 0 0 90 ''}\"> more text\n"
                            "{CYL 'Z' 'z' 'z.jpg' 360 0 0 90 ''}\n");
    EXPECT_EQ(reader.ReadPage(page, &builder), 1);
    // Symbolic links are resolved here because the reader's names follow the current directory,
    // which the system reports resolved.
    std::string tour = std::filesystem::canonical(folder / "tour").string();
    EXPECT_THAT(builder.calls, ElementsAre("AddScene(0, 'A', 'a', '" + tour + "/a.jpg', 360, 0, 0, 90, '', -1)",
                                           "AddLinkHotspot('" + tour + "/a.jpg', 'u', 'h', 't', 1, 2, 3, 0, -1)",
                                           "StartAt('" + tour + "/a.jpg')"));
    // The reader leaves the process in the page's folder.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(tour));
}

TEST_F(ReadPageTest, SeveralWorldsFeedOneTourAndTheLastStartWins)
{
    // The second value opens with a link and has no scene yet, so that link is dropped although A
    // was built before. Each value ends with its own StartAt naming its first scene: A, then B.
    std::string page = Page("p.htm",
                            "<PARAM NAME=world VALUE=\"\n{CYL 'A' 'a' 'a.jpg' 360 0 0 90 ''}\n\">\n"
                            "<p>between</p>\n"
                            "  <PARAM NAME=world VALUE=\"\n{URL 'u' 'h' 't' 1 2 3}\n"
                            "{CYL 'B' 'b' 'b.jpg' 360 0 0 90 ''}\n{CYL 'C' 'c' 'c.jpg' 360 0 0 90 ''}\n\">\n");
    EXPECT_EQ(reader.ReadPage(page, &builder), 1);
    std::string base = std::filesystem::canonical(folder.Path()).string();
    // The first value's scene is no current scene for the second value.
    EXPECT_THAT(builder.calls, ElementsAre("AddScene(0, 'A', 'a', '" + base + "/a.jpg', 360, 0, 0, 90, '', -1)",
                                           "StartAt('" + base + "/a.jpg')",
                                           "AddScene(0, 'B', 'b', '" + base + "/b.jpg', 360, 0, 0, 90, '', -1)",
                                           "AddScene(0, 'C', 'c', '" + base + "/c.jpg', 360, 0, 0, 90, '', -1)",
                                           "StartAt('" + base + "/b.jpg')"));
}

TEST_F(ReadPageTest, AnUnclosedWorldTakesTheRestOfThePage)
{
    // The applet's end tag does not close the value. It lands in a run between braces that matches
    // no keyword, and the link after it still becomes the second of three calls.
    std::string page = Page("p.htm", "<PARAM NAME=world VALUE=\"\n" + std::string(kScene) + "\n</applet>\n" +
                                         "{URL 'u' 'h' 't' 1 2 3}");
    EXPECT_EQ(reader.ReadPage(page, &builder), 1);
    EXPECT_EQ(builder.calls.size(), 3u);
    EXPECT_THAT(builder.calls[1], ::testing::StartsWith("AddLinkHotspot("));
}

TEST_F(ReadPageTest, LinesLongerThanTheLimitGoOnAsTheNextLine)
{
    // The parameter's line runs past 1023 characters: its rest is the first
    // line of the value.
    std::string parameter = "<PARAM NAME=world VALUE=\"";
    // The parameter is 25 characters long, so 998 spaces fill the line to 1023 and the scene
    // begins exactly at the next piece. Its two calls are AddScene and StartAt.
    std::string page = Page("long.htm", parameter + std::string(1023 - parameter.size(), ' ') + kScene + "\n\">\n");
    EXPECT_EQ(reader.ReadPage(page, &builder), 1);
    EXPECT_EQ(builder.calls.size(), 2u);

    // A marker split by the limit is not seen.
    RecordingWorldBuilder split;
    // After 1015 spaces only the first 8 characters of the marker fit into the first piece; the
    // other 17 open the next one, and neither piece holds the whole marker.
    page = Page("split.htm", std::string(1015, ' ') + parameter + "\n" + kScene + "\n\">\n");
    EXPECT_EQ(reader.ReadPage(page, &split), 1);
    EXPECT_THAT(split.calls, IsEmpty());

    // Nor is a closing mark split by it.
    RecordingWorldBuilder open;
    // The scene and its spaces come to 1022 characters, since sizeof counts one more than the
    // text. The quote is then the 1023rd and the bracket starts the next piece, so the value runs
    // on to the later closing line and takes in the link: three calls.
    page = Page("open.htm", parameter + "\n" + kScene + std::string(1022 - sizeof kScene + 1, ' ') + "\">\n" +
                                "{URL 'u' 'h' 't' 1 2 3}\n\">\n");
    EXPECT_EQ(reader.ReadPage(page, &open), 1);
    EXPECT_EQ(open.calls.size(), 3u);
}

TEST_F(ReadPageTest, WindowsLineEndsAndZeroBytes)
{
    // The record is broken between 90 and the story by a carriage return and a line feed, and both
    // must pass as space between fields.
    std::string page = Page("crlf.htm", "<PARAM NAME=world VALUE=\"\r\n{CYL 'A' 'a' 'a.jpg' 360 0 0 90\r\n'story'}"
                                        "\r\n\">\r\n");
    EXPECT_EQ(reader.ReadPage(page, &builder), 1);
    ASSERT_EQ(builder.calls.size(), 2u);
    EXPECT_THAT(builder.calls[0], ::testing::EndsWith("90, 'story', -1)"));

    // A zero byte ends the text of its line, as for a C string.
    RecordingWorldBuilder zero;
    // The zero byte is added as a character because a literal would end there. The rest of its
    // line is lost, closing quote and brace included; the next line's opening brace then ends the
    // record, so the story is 'st' and the link is still read.
    page = Page("zero.htm", std::string("<PARAM NAME=world VALUE=\"\n{CYL 'A' 'a' 'a.jpg' 360 0 0 90 'st") + '\0' +
                                "ory'}\n{URL 'u' 'h' 't' 1 2 3}\n\">\n");
    EXPECT_EQ(reader.ReadPage(page, &zero), 1);
    ASSERT_EQ(zero.calls.size(), 3u);
    EXPECT_THAT(zero.calls[0], ::testing::EndsWith("90, 'st', -1)"));
}

TEST_F(ReadPageTest, AFolderThatCannotBeEnteredLeavesTheDirectoryAndIsOnlyTraced)
{
    // ScanPage gets an open stream and a folder name separately, which allows a readable page with
    // a folder that does not exist. The scan still returns 1, and names are resolved against the
    // directory the process was already in.
    test::RecordingDebugOutput debug;
    test::ScopedDebugOutput scoped(debug);
    std::filesystem::current_path(folder.Path());
    std::string here = std::filesystem::current_path().string();
    std::string text = "<PARAM NAME=world VALUE=\"\n" + std::string(kScene) + "\n\">\n";
    // The stream reads straight from text's buffer, so text must stay alive and unchanged until
    // fclose. The test opened the stream and closes it after the scan.
    std::FILE* page = ::fmemopen(text.data(), text.size(), "rb");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(reader.ScanPage(page, (folder / "no such folder").string(), &builder), 1);
    std::fclose(page);
    EXPECT_TRUE(debug.Contains("Unable to change directory\n"));
    EXPECT_EQ(std::filesystem::current_path().string(), here);
    ASSERT_EQ(builder.calls.size(), 2u);
    EXPECT_EQ(builder.calls[1], "StartAt('" + here + "/a.jpg')");
}

} // namespace
} // namespace vorlinde
