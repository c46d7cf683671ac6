#include "scene/ShellUtils.h"

#include "Version.h"
#include "platform/DebugOutput.h"
#include "platform/FileHandle.h"
#include "platform/Settings.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingDebugOutput.h"
#include "support/RecordingShellOpener.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace vorlinde {
namespace {

// Offset of a returned pointer into its text, -1 for null.
long OffsetIn(const char* text, const char* found)
{
    // Null needs a value of its own because 0 is a real result: the dot of ".hidden" is found at
    // offset 0.
    return found ? static_cast<long>(found - text) : -1;
}

// ---- Path helpers ----

TEST(FindExtension, PointsAtTheLastDot)
{
    struct Case {
        const char* text;
        long offset;
    };
    // The search does not stop at separators, so "my.folder\file" yields the dot in the folder
    // name at 2, and a URL yields the last dot of its host. A trailing dot counts too.
    const Case cases[] = {
        {"pano.jpg", 4},
        {"pano.tar.jpg", 8},
        {"C:\\tours\\pano_vtc.JPG", 17},
        {"noext", -1},
        {"", -1},
        {".hidden", 0},
        {"trailing.", 8},
        {"my.folder\\file", 2},
        {"http://www.example.com/page", 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffsetIn(c.text, FindExtension(c.text)), c.offset) << c.text;
    EXPECT_EQ(FindExtension(nullptr), nullptr);
}

TEST(FolderOf, EndsAtTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* folder;
    };
    // Both slash kinds count, and whichever comes last wins. One separator is dropped, so "a\\b"
    // with two backslashes keeps the first of them. A path without a separator comes back whole,
    // not empty, and callers have to expect that.
    const Case cases[] = {
        {"C:\\tours\\alps\\pano.jpg", "C:\\tours\\alps"},
        {"/home/u/tours/pano.jpg", "/home/u/tours"},
        {"tours/alps\\pano.jpg", "tours/alps"},
        {"tours\\alps/pano.jpg", "tours\\alps"},
        {"pano.jpg", "pano.jpg"},
        {"\\pano.jpg", ""},
        {"/", ""},
        {"folder\\", "folder"},
        {"a\\\\b", "a\\"},
    };
    for (const Case& c : cases) {
        // The old content proves that the output is replaced, even by an empty string as for "/".
        std::string folder = "previous";
        EXPECT_EQ(FolderOf(folder, c.path), 1) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
    }
    // Null and empty paths return 0 and leave the output alone, unlike "/", which returns 1 with
    // an empty folder.
    std::string untouched = "previous";
    EXPECT_EQ(FolderOf(untouched, nullptr), 0);
    EXPECT_EQ(FolderOf(untouched, ""), 0);
    EXPECT_EQ(untouched, "previous");
}

TEST(FileNameOf, StartsAfterTheLastSeparator)
{
    struct Case {
        const char* path;
        long offset;
    };
    // With no separator the result is the start of the path. "folder/" gives 7, the terminator, so
    // the name is an empty string and not null.
    const Case cases[] = {
        {"C:\\tours\\alps\\pano.jpg", 14},
        {"/home/u/pano.jpg", 8},
        {"tours\\alps/pano.jpg", 11},
        {"pano.jpg", 0},
        {"", 0},
        {"folder/", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffsetIn(c.path, FileNameOf(c.path)), c.offset) << c.path;
    EXPECT_EQ(FileNameOf(nullptr), nullptr);
}

TEST(FolderOfAndFileNameOf, SplitAPathAtTheSameSeparator)
{
    const char* path = "C:\\tours\\alps\\pano_vtc_360.jpg";
    std::string folder;
    ASSERT_EQ(FolderOf(folder, path), 1);
    // Rejoining with a backslash gives back the input because the folder excludes the separator
    // and the name starts right after it.
    EXPECT_EQ(folder + "\\" + FileNameOf(path), path);
}

TEST(ParseLeadingNumber, ReadsDigitsAndMovesPastThem)
{
    struct Case {
        const char* text;
        int value;
        long consumed;
    };
    // Signs and blanks are not skipped, so "-5" gives 0 with nothing consumed. Too large values
    // stop at INT_MAX while the cursor still passes the remaining digits: "2147483648_" consumes
    // 10 and leaves the cursor on the underscore.
    const Case cases[] = {
        {"360_x", 360, 3},
        {"abc", 0, 0},
        {"", 0, 0},
        {"007", 7, 3},
        {"12.5", 12, 2},
        {"-5", 0, 0},
        {"+5", 0, 0},
        {" 5", 0, 0},
        {"2147483647", INT_MAX, 10},
        {"2147483648_", INT_MAX, 10},
        {"99999999999999999999999999", INT_MAX, 26},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        int value = -1;
        // The answer is 1 even without digits. A caller that must tell "abc" from "0" has to check
        // whether the cursor moved.
        EXPECT_EQ(ParseLeadingNumber(&cursor, &value), 1) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
    }
}

TEST(ParseLeadingNumber, MissingCursorOrOutput)
{
    const char* text = "12";
    const char* cursor = text;
    int value = -1;
    EXPECT_EQ(ParseLeadingNumber(nullptr, &value), 0);
    EXPECT_EQ(ParseLeadingNumber(&cursor, nullptr), 0);
    EXPECT_EQ(cursor, text);
    // A cursor that itself points to null is refused like a missing one, and the output keeps its
    // -1.
    const char* none = nullptr;
    EXPECT_EQ(ParseLeadingNumber(&none, &value), 0);
    EXPECT_EQ(value, -1);
}

// ---- Version ----

TEST(ReadVersionString, FindsTheCompiledInVersion)
{
    // The value name matches in either case, with either slash kind, and with or without the block
    // path in front.
    for (const char* query : {"\\StringFileInfo\\040904b0\\ProductVersion", "\\StringFileInfo\\040904B0\\FileVersion",
                              "ProductVersion", "/StringFileInfo/040904b0/productversion"}) {
        char buffer[100];
        std::size_t length = 99;
        ASSERT_EQ(ReadVersionString(query, buffer, sizeof buffer, &length), 1) << query;
        EXPECT_STREQ(buffer, VORLINDE_VERSION_STRING);
        EXPECT_EQ(length, std::strlen(VORLINDE_VERSION_STRING));
    }
}

TEST(ReadVersionString, UnknownQueriesAndShortBuffersFindNothing)
{
    const std::size_t versionLength = std::strlen(VORLINDE_VERSION_STRING);
    char buffer[100];
    std::size_t length = 99;
    for (const char* query : {"\\StringFileInfo\\040904b0\\CompanyName", "\\", "", "ProductVersionX"}) {
        // Reset for each query, so the zero checked below is written by this call and not left
        // from the one before.
        length = 99;
        EXPECT_EQ(ReadVersionString(query, buffer, sizeof buffer, &length), 0) << query;
        EXPECT_EQ(length, 0u);
    }
    // The value needs its length plus the terminator.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ReadVersionString("ProductVersion", buffer, versionLength, &length), 0);
    EXPECT_EQ(buffer[0], 'x') << "a value that does not fit is not copied";
    EXPECT_EQ(ReadVersionString("ProductVersion", buffer, versionLength + 1, &length), 1);
    // The length output may be null here, where a buffer size of zero makes the call fail.
    EXPECT_EQ(ReadVersionString("ProductVersion", buffer, 0, nullptr), 0);
    EXPECT_EQ(ReadVersionString(nullptr, buffer, sizeof buffer, &length), 0);
    EXPECT_EQ(ReadVersionString("ProductVersion", nullptr, sizeof buffer, &length), 0);
}

// ---- Debug output ----

TEST(DebugPrint, FormatsIntoOneWrite)
{
    test::RecordingDebugOutput recorder;
    test::ScopedDebugOutput use(recorder);
    DebugPrint("Awaken\n");
    // The percent sign inside the argument must come out untouched, since only the format is
    // interpreted. 2.25 is exact in binary, so one decimal is a tie, and the expected text has the
    // even digit, 2.2.
    DebugPrint("scene %d of %s: %.1f\n", 3, "C:\\tours\\a 100%.jpg", 2.25);
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0], "Awaken\n");
    EXPECT_EQ(recorder.lines[1], "scene 3 of C:\\tours\\a 100%.jpg: 2.2\n");
}

TEST(DebugPrint, LongOutputIsCutAt511Characters)
{
    struct Case {
        std::size_t produced;
        std::size_t written;
    };
    // 511 is the longest text kept whole and 512 the first one cut. An empty text still makes one
    // write.
    for (const Case& c : {Case{0, 0}, Case{510, 510}, Case{511, 511}, Case{512, 511}, Case{600, 511},
                          Case{100000, 511}}) {
        test::RecordingDebugOutput recorder;
        test::ScopedDebugOutput use(recorder);
        std::string text(c.produced, 'a');
        // The different first character shows that the head of a long text is kept, not its tail.
        if (c.produced > 0)
            text[0] = 'b';
        DebugPrint("%s", text.c_str());
        ASSERT_EQ(recorder.lines.size(), 1u);
        EXPECT_EQ(recorder.lines[0], text.substr(0, c.written)) << c.produced;
    }
}

TEST(DebugPrint, DisabledOutputGetsNothing)
{
    test::RecordingDebugOutput recorder;
    recorder.enabled = false;
    test::ScopedDebugOutput use(recorder);
    DebugPrint("Awaken\n");
    DebugPrint(nullptr);
    EXPECT_TRUE(recorder.lines.empty());
}

TEST(DebugPrint, StandardOutputIsSilentWithoutTheVariable)
{
    platform::FileHandle file(std::tmpfile());
    ASSERT_TRUE(file);
    platform::CStreamDebugOutput stream(file.get());
    test::ScopedDebugOutput use(stream);
    {
        test::ScopedEnvironment unset("VORLINDE_DEBUG", nullptr);
        DebugPrint("TransitSwitch\n");
    }
    EXPECT_EQ(std::ftell(file.get()), 0);
    {
        // The stream was built before either scope, so the variable takes effect at the print and
        // not at construction. The file position then moves by the 14 bytes of the text.
        test::ScopedEnvironment set("VORLINDE_DEBUG", "1");
        DebugPrint("TransitSwitch\n");
    }
    EXPECT_EQ(std::ftell(file.get()), static_cast<long>(std::strlen("TransitSwitch\n")));
}

// ---- Shell open ----

TEST(OpenWithShell, WorkingFolderIsTheTargetsFolder)
{
    struct Case {
        const char* target;
        const char* folder;
    };
    // URLs and mail addresses serve whole as their own folder, though a URL contains slashes. File
    // paths are split, and a bare name stays as it is, matching what FolderOf gives for it.
    const Case cases[] = {
        {"http://www.example.com/tours/index.html", "http://www.example.com/tours/index.html"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"C:\\tours\\movie.avi", "C:\\tours"},
        {"/home/u/tours/sound file.wav", "/home/u/tours"},
        {"movie.avi", "movie.avi"},
        {"--help", "--help"},
    };
    test::RecordingShellOpener recorder;
    test::ScopedShellOpener use(recorder);
    for (const Case& c : cases) {
        recorder.calls.clear();
        EXPECT_EQ(OpenWithShell(c.target), 1) << c.target;
        ASSERT_EQ(recorder.calls.size(), 1u) << c.target;
        EXPECT_EQ(recorder.calls[0].target, c.target);
        EXPECT_EQ(recorder.calls[0].parameters, "");
        EXPECT_EQ(recorder.calls[0].workingFolder, c.folder) << c.target;
    }
}

TEST(OpenWithShell, AnswerIsAlwaysOneAndNothingOpensForNoTarget)
{
    test::RecordingShellOpener recorder;
    // The opener reports failure, yet OpenWithShell still answers 1, so its result cannot tell a
    // caller whether anything opened.
    recorder.answer = false;
    test::ScopedShellOpener use(recorder);
    EXPECT_EQ(OpenWithShell("missing.avi", "-x"), 1);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].parameters, "-x");
    EXPECT_EQ(OpenWithShell(nullptr), 1);
    EXPECT_EQ(OpenWithShell(""), 1);
    EXPECT_EQ(recorder.calls.size(), 1u);
}

// ---- Usage ping ----

class UsagePing : public ::testing::Test {
protected:
    // Members are built in declaration order, so settings exists before use takes it and is
    // destroyed after it.
    UsagePing() : use(settings) {}
    platform::CMemorySettings settings;
    test::ScopedService<platform::ISettings, platform::SetSettings> use;
    test::LoopbackHttpServer server;
};

TEST_F(UsagePing, SendsOneGetWithTheViewersUserAgent)
{
    ASSERT_TRUE(server.Ok());
    platform::WriteSetting(settings, platform::kUsagePingAddress, server.Url("/counter/hit?page=home"));
    ASSERT_EQ(StartUsagePing(), 1);
    // The request is served on this thread after StartUsagePing has returned, so the ping must not
    // wait for its reply inside the call.
    auto request = server.ServeOne(10000);
    ASSERT_TRUE(request) << "no request arrived";
    EXPECT_EQ(request->substr(0, request->find("\r\n")), "GET /counter/hit?page=home HTTP/1.1");
    EXPECT_NE(request->find("\r\nUser-Agent: Quenmark Viewer\r\n"), std::string::npos) << *request;
    EXPECT_FALSE(server.ClientWaiting(100)) << "exactly one request";
}

TEST_F(UsagePing, ExplicitAddressIsCopiedBeforeTheCallReturns)
{
    ASSERT_TRUE(server.Ok());
    std::string address = server.Url("/ping");
    ASSERT_EQ(StartUsagePing(address.c_str()), 1);
    // Overwrites the characters in place while the ping may still be under way. Had it kept the
    // pointer, the request would carry x's instead of /ping.
    address.assign(address.size(), 'x');
    auto request = server.ServeOne(10000);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->substr(0, request->find("\r\n")), "GET /ping HTTP/1.1");
}

TEST_F(UsagePing, EmptyAddressSendsNothing)
{
    ASSERT_TRUE(server.Ok());
    // No setting has been written yet, so this covers the default; the next call covers a setting
    // stored as empty.
    EXPECT_EQ(StartUsagePing(), 0) << "the default address is empty";
    platform::WriteSetting(settings, platform::kUsagePingAddress, "");
    EXPECT_EQ(StartUsagePing(), 0);
    EXPECT_EQ(StartUsagePing(""), 0);
    EXPECT_EQ(StartUsagePing(nullptr), 0);
    EXPECT_FALSE(server.ClientWaiting(200));
}

TEST_F(UsagePing, UnusableAddressesStartNothing)
{
    // One address has a scheme other than http, one has no scheme, and one has a blank in its
    // path.
    for (const char* address : {"https://example.com/", "www.example.com/hit", "http://host/a b"})
        EXPECT_EQ(StartUsagePing(address), 0) << address;
}

TEST_F(UsagePing, UnreachableServerFailsSilently)
{
    std::string address;
    {
        // The inner scope closes the server before the ping starts, leaving an address where it no
        // longer listens.
        test::LoopbackHttpServer gone;
        ASSERT_TRUE(gone.Ok());
        address = gone.Url("/hit");
    }
    // A result of 1 means the ping was started, not that it was delivered.
    EXPECT_EQ(StartUsagePing(address.c_str()), 1);
}

} // namespace
} // namespace vorlinde
