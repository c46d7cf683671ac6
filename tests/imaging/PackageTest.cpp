#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "imaging/ChunkChecksum.h"
#include "imaging/PackageBuilder.h"
#include "imaging/PackageBytes.h"
#include "imaging/PackageReader.h"
#include "support/PipeHolding.h"

namespace vorlinde {
namespace {

using test::Bytes;
using test::ComposePackage;
using test::EntryContent;
using test::ParsePackage;
using test::Pattern;
using test::StreamOf;
using test::TempFolder;

// ---------------------------------------------------------------- check bytes

TEST(ChunkChecksum, OneXorBytePerAdd) {
    // One byte is appended per Add, whatever the chunk's size: 1 ^ 2 ^ 3 is 0, a lone byte is its
    // own XOR, and eight different single bits combine to 0xFF.
    CChunkChecksum sums;
    const uint8_t oneTwoThree[] = {1, 2, 3};
    const uint8_t single[] = {0x5A};
    const uint8_t eight[] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    ASSERT_EQ(sums.Add(oneTwoThree, 3), 1);
    ASSERT_EQ(sums.Add(single, 1), 1);
    ASSERT_EQ(sums.Add(eight, 8), 1);
    ASSERT_EQ(sums.Length(), 3u);
    EXPECT_THAT(Bytes(sums.Data(), sums.Data() + 3), testing::ElementsAre(0, 0x5A, 0xFF));
}

TEST(ChunkChecksum, GrowsPastItsStepAndKeepsEveryByte) {
    CChunkChecksum sums;
    Bytes expected;
    // The count is tied to kGrowStep, so the loop runs beyond it whatever its value, and bytes
    // added early must survive until the comparison at the end.
    for (size_t i = 0; i < 3 * CChunkChecksum::kGrowStep + 5; ++i) {
        // Low and high byte of i both take part, so the check bytes change beyond round 255 too:
        // round 0x0102 gives 0x02 ^ 0x01 = 0x03.
        const uint8_t chunk[2] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
        ASSERT_EQ(sums.Add(chunk, 2), 1);
        expected.push_back(static_cast<uint8_t>(chunk[0] ^ chunk[1]));
    }
    ASSERT_EQ(sums.Length(), expected.size());
    EXPECT_EQ(Bytes(sums.Data(), sums.Data() + sums.Length()), expected);
}

TEST(ChunkChecksum, EqualsComparesLengthAndBytes) {
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {1, 2, 4};
    CChunkChecksum empty1, empty2, one, same, other, longer;
    one.Add(a, 3);
    same.Add(a, 3);
    other.Add(b, 3);
    // The XOR of 1, 2, 3 is 0, so one holds a single 0, longer holds two and the empty ones hold
    // nothing. Comparing just the shared bytes would call them all equal. The object named other
    // differs by value: 1 ^ 2 ^ 4 is 7.
    longer.Add(a, 3);
    longer.Add(a, 3);
    EXPECT_TRUE(empty1.Equals(empty2));
    EXPECT_TRUE(one.Equals(same));
    EXPECT_FALSE(one.Equals(other));
    EXPECT_FALSE(one.Equals(longer));
    EXPECT_FALSE(one.Equals(empty1));
}

// -------------------------------------------------------------------- builder

class PackageBuilderTest : public testing::Test {
public:
    // The file name is fixed, so a second call in the same test overwrites the first stub.
    std::string StubPath(const Bytes& stub) {
        const auto path = dir / "_micro.ext";
        test::WriteFile(path, stub);
        return path.string();
    }
    // Creates the file at once, because a file entry is measured when it is added. Empty bytes
    // give a file of length 0.
    std::string DataFile(const std::string& name, const Bytes& bytes) {
        const auto path = dir / name;
        test::WriteFile(path, bytes);
        return path.string();
    }
    // Names the path without creating anything; the file is left to Build.
    std::string Output() const { return (dir / "package.exe").string(); }

    // gtest makes a new fixture for each test, and with it a new folder object. It is public, like
    // the helpers above, because the lambdas of the failure table use the fixture from outside the
    // class.
    TempFolder dir;
};

TEST_F(PackageBuilderTest, TwentyByteStubGetsThreeCheckBytesAndOffsets20And23) {
    const Bytes stub = Pattern(20, 1);
    const Bytes data = Pattern(5, 2);
    CPackageBuilder builder;
    builder.AddMemoryEntry(100, data.data(), 5, 0);
    ASSERT_EQ(builder.Build(StubPath(stub).c_str(), Output().c_str()), 1);

    const test::ParsedPackage package = ParsePackage(test::ReadFile(Output()));
    // ParsePackage stops early on a bad layout instead of throwing, so the other fields can be
    // relied on only once ok holds.
    ASSERT_TRUE(package.ok);
    EXPECT_EQ(package.checkOffset, 20);
    EXPECT_EQ(package.entriesOffset, 23);
    EXPECT_EQ(package.count, 1);
    // This is 0x56A32C in decimal, written out so that a changed kMagic cannot hide a changed
    // file.
    EXPECT_EQ(package.magic, 5677868);
    EXPECT_EQ(package.stub, stub);
    // Chunks of 8, 8 and 4 bytes.
    auto xorOf = [&](size_t from, size_t to) {
        uint8_t x = 0;
        for (size_t i = from; i < to; ++i) x ^= stub[i];
        return x;
    };
    // The ranges are given by hand instead of calling ChunkXors, so the chunk borders at 8 and 16
    // are tested on their own.
    EXPECT_THAT(package.stubChecks, testing::ElementsAre(xorOf(0, 8), xorOf(8, 16), xorOf(16, 20)));
}

// A check byte of 0 must still be written: ElementsAre(0) wants exactly one element, so a missing
// byte fails just as a wrong one does.
TEST_F(PackageBuilderTest, CheckByteOfOneTwoThreeIsZero) {
    const Bytes stub = {1, 2, 3};
    const Bytes data = {1, 2, 3};
    CPackageBuilder builder;
    builder.AddMemoryEntry(1, data.data(), 3, 1);
    ASSERT_EQ(builder.Build(StubPath(stub).c_str(), Output().c_str()), 1);
    const test::ParsedPackage package = ParsePackage(test::ReadFile(Output()));
    ASSERT_TRUE(package.ok);
    EXPECT_THAT(package.stubChecks, testing::ElementsAre(0));
    ASSERT_EQ(package.entries.size(), 1u);
    EXPECT_THAT(package.entries[0].checks, testing::ElementsAre(0));
}

TEST_F(PackageBuilderTest, SeventeenByteEntryOccupiesHeaderDataAndThreeCheckBytes) {
    const Bytes data = Pattern(17, 3);
    // Both rounds share one output path, so the second Build has to replace the longer file of the
    // first with nothing left over.
    for (const bool withChecks : {true, false}) {
        SCOPED_TRACE(withChecks ? "with checks" : "without checks");
        CPackageBuilder builder;
        builder.AddMemoryEntry(200, data.data(), 17, withChecks ? 1 : 0);
        ASSERT_EQ(builder.Build(StubPath(Pattern(8, 4)).c_str(), Output().c_str()), 1);
        const Bytes file = test::ReadFile(Output());
        const test::ParsedPackage package = ParsePackage(file);
        ASSERT_TRUE(package.ok);
        ASSERT_EQ(package.entries.size(), 1u);
        const test::ParsedEntry& entry = package.entries[0];
        EXPECT_EQ(entry.id, 200);
        EXPECT_EQ(entry.headerSize, 16);
        EXPECT_EQ(entry.length, 17);
        EXPECT_EQ(entry.checkCount, withChecks ? 3 : 0);
        EXPECT_EQ(entry.data, data);
        // What lies between the entries offset and the trailer. The 8-byte stub has one check
        // byte, so entries start at 9; with checks the file has 9 + 36 + 16 = 61 bytes, and 61 -
        // 16 - 9 gives 36.
        const size_t occupied = file.size() - 16 - static_cast<size_t>(package.entriesOffset);
        EXPECT_EQ(occupied, withChecks ? 16u + 17 + 3 : 16u + 17);
    }
}

// Builder output must match the independent composer byte for byte.
struct LayoutCase {
    // Becomes part of the test's name, so gtest needs it unique within the suite and free of
    // spaces and punctuation.
    const char* name;
    size_t stubLength;
    std::vector<EntryContent> entries;
    // Must be as long as entries, since the test reads both with the same index.
    std::vector<bool> fromFile;  // per entry: added as a file rather than memory
};

// gtest finds this by its argument type and prints the case name in failures; otherwise it would
// dump the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PackageLayoutTest : public PackageBuilderTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(PackageLayoutTest, MatchesIndependentComposition) {
    const LayoutCase& c = GetParam();
    const Bytes stub = Pattern(c.stubLength, 9);
    CPackageBuilder builder;
    for (size_t i = 0; i < c.entries.size(); ++i) {
        const EntryContent& e = c.entries[i];
        if (c.fromFile[i]) {
            // The path string is a temporary that is gone after this statement, so Build cannot go
            // back to the pointer passed here.
            builder.AddFileEntry(e.id, DataFile("entry" + std::to_string(i), e.data).c_str(), e.withChecks);
        } else {
            // This pointer leads into the test parameter, which outlives the Build call below.
            builder.AddMemoryEntry(e.id, e.data.data(), static_cast<int32_t>(e.data.size()), e.withChecks);
        }
    }
    ASSERT_EQ(builder.Build(StubPath(stub).c_str(), Output().c_str()), 1);
    EXPECT_EQ(test::ReadFile(Output()), ComposePackage(stub, c.entries));
}

// The lengths sit on and around multiples of 8, where the number of check bytes changes: 8 bytes
// need one, 9 need two, 17 need three. In ExportShape the stub of 4133 bytes is 516 whole chunks
// and 5 bytes, so it gets 517 check bytes and its entries start at 4650. Ids of -1 and INT_MAX
// must reach the file unchanged.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PackageLayoutTest,
    testing::Values(
        LayoutCase{"StubOfOneByte", 1, {{100, Pattern(1, 1), true}}, {false}},
        LayoutCase{"StubOfWholeChunks", 16, {{100, Pattern(8, 1), true}}, {false}},
        LayoutCase{"StubOneOverAChunk", 9, {{1, Pattern(9, 2), true}}, {true}},
        LayoutCase{"ExportShape", 4133,
                   {{100, Pattern(57, 3), true}, {200, Pattern(12, 4), true}, {1, Pattern(3001, 5), true}},
                   {false, false, true}},
        LayoutCase{"MixedChecks", 20,
                   {{7, Pattern(7, 6), false}, {8, Pattern(8, 7), true}, {9, Pattern(16, 8), false},
                    {10, Pattern(17, 9), true}},
                   {true, false, true, false}},
        LayoutCase{"NegativeAndLargeIds", 30, {{-1, Pattern(2, 1), true}, {INT_MAX, Pattern(3, 2), false}},
                   {false, true}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(PackageBuilderTest, FileEntryThatGrewAfterMeasuringKeepsItsMeasuredLength) {
    const Bytes original = Pattern(11, 1);
    const std::string path = DataFile("grows", original);
    CPackageBuilder builder;
    builder.AddFileEntry(1, path.c_str(), 1);
    Bytes grown = original;
    // The twelfth byte comes after AddFileEntry has measured 11. The package must hold the first
    // 11 bytes, a length of 11 and two check bytes over just those, as if the file had never
    // grown.
    grown.push_back(0x61);
    test::WriteFile(path, grown);
    ASSERT_EQ(builder.Build(StubPath(Pattern(5, 2)).c_str(), Output().c_str()), 1);
    EXPECT_EQ(test::ReadFile(Output()), ComposePackage(Pattern(5, 2), {{1, original, true}}));
}

TEST_F(PackageBuilderTest, PathOfExactly256CharactersIsAccepted) {
    // Joining an empty name adds the trailing separator, so the padding that follows is the file
    // name. The folder's path must be shorter than 256 characters, or the subtraction would wrap.
    std::string path = (dir.Path() / "").string();
    path += std::string(256 - path.size(), 'p');
    // Counts the characters without the terminating zero. The failure table holds the other side
    // of this limit, a path of 257.
    ASSERT_EQ(path.size(), 256u);
    test::WriteFile(path, Pattern(4, 1));
    CPackageBuilder builder;
    builder.AddFileEntry(1, path.c_str(), 0);
    EXPECT_EQ(builder.Build(StubPath(Pattern(4, 2)).c_str(), Output().c_str()), 1);
}

// Each case sets up a builder that must fail; adding always answered 1.
struct BuildFailure {
    const char* name;
    // Receives both paths by reference, so that a case can point the stub or the output somewhere
    // else before Build runs.
    std::function<void(PackageBuilderTest&, CPackageBuilder&, std::string& stub, std::string& output)> setUp;
    bool outputRemains;  // a file stood there before and stays as it was; a partial package never does
};

void PrintTo(const BuildFailure& c, std::ostream* os) { *os << c.name; }

class PackageBuildFailureTest : public PackageBuilderTest, public testing::WithParamInterface<BuildFailure> {};

// Has static storage because the cases hand its address to the builder, and Build runs after their
// lambda has returned. The 16 bytes make two whole chunks.
const uint8_t kSomeBytes[16] = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
                                0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70};

TEST_P(PackageBuildFailureTest, BuildAnswersZero) {
    // Stub and output start out usable and setUp runs last, so a case has to spoil just the one
    // thing it is named after.
    std::string stub = StubPath(Pattern(20, 1));
    std::string output = Output();
    const BuildFailure& c = GetParam();
    CPackageBuilder builder;
    c.setUp(*this, builder, stub, output);
    EXPECT_EQ(builder.Build(stub.c_str(), output.c_str()), 0);
    // Checked even though Build answered 0: a failed build must neither leave a partial package
    // nor remove a file that stood there before.
    EXPECT_EQ(std::filesystem::exists(output), c.outputRemains);
    // Nor does its temporary file.
    for (const auto& item : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(item.path().filename().string().rfind(".package", 0), 0u) << item.path();
}

// One row per reason to fail. The first takes a builder with nothing added; the rest add entries
// and then break the stub, the output or an entry. Failures met while adding show up in the answer
// of Build.
INSTANTIATE_TEST_SUITE_P(
    Failures, PackageBuildFailureTest,
    testing::Values(
        BuildFailure{"NoEntries", [](auto&, auto&, auto&, auto&) {}, false},
        // Its offsets would be 0, which no reader accepts.
        BuildFailure{"StubEmpty",
                     [](auto& t, auto& b, auto& stub, auto&) {
                         b.AddMemoryEntry(1, kSomeBytes, 16, 1);
                         stub = t.DataFile("empty.ext", {});
                     },
                     false},
        BuildFailure{"StubMissing",
                     [](auto& t, auto& b, auto& stub, auto&) {
                         b.AddMemoryEntry(1, kSomeBytes, 16, 1);
                         // The path is only named, never created, so opening the stub has to fail.
                         stub = (t.dir / "absent.ext").string();
                     },
                     false},
        BuildFailure{"OutputFolderMissing",
                     [](auto& t, auto& b, auto&, auto& output) {
                         b.AddMemoryEntry(1, kSomeBytes, 16, 1);
                         // The folder "no" does not exist, and Build is expected to fail instead
                         // of creating it.
                         output = (t.dir / "no" / "package.exe").string();
                     },
                     false},
        BuildFailure{"OutputIsTheStub",
                     [](auto&, auto& b, auto& stub, auto& output) {
                         b.AddMemoryEntry(1, kSomeBytes, 16, 1);
                         // Opening the output for writing before noticing this would empty the
                         // stub that is still to be read.
                         output = stub;
                     },
                     true /* the stub itself, untouched */},
        BuildFailure{"OutputIsAnEntryFile",
                     [](auto& t, auto& b, auto&, auto& output) {
                         // The file is created before it is added, so it measures as a good
                         // 30-byte entry and the clash with the output is the one thing wrong.
                         output = t.DataFile("picture.jpg", Pattern(30, 1));
                         b.AddFileEntry(1, output.c_str(), 1);
                     },
                     true /* the entry file, untouched */},
        BuildFailure{"MemoryEntryOfLengthZero", [](auto&, auto& b, auto&, auto&) { b.AddMemoryEntry(1, kSomeBytes, 0, 1); },
                     false},
        BuildFailure{"MemoryEntryOfNegativeLength",
                     [](auto&, auto& b, auto&, auto&) { b.AddMemoryEntry(1, kSomeBytes, -8, 1); }, false},
        BuildFailure{"MemoryEntryWithoutData", [](auto&, auto& b, auto&, auto&) { b.AddMemoryEntry(1, nullptr, 8, 1); },
                     false},
        BuildFailure{"FileEntryMissing",
                     [](auto& t, auto& b, auto&, auto&) { b.AddFileEntry(1, (t.dir / "gone.jpg").string().c_str(), 1); },
                     false},
        BuildFailure{"FileEntryEmpty",
                     [](auto& t, auto& b, auto&, auto&) { b.AddFileEntry(1, t.DataFile("empty", {}).c_str(), 1); }, false},
        BuildFailure{"FileEntryNullPath", [](auto&, auto& b, auto&, auto&) { b.AddFileEntry(1, nullptr, 1); }, false},
        BuildFailure{"FileEntryPathOver256Characters",
                     [](auto& t, auto& b, auto&, auto&) {
                         std::string path = (t.dir.Path() / "").string();
                         // One character more than the longest path the builder accepts.
                         path += std::string(257 - path.size(), 'p');
                         // The file really exists, so the length of its path is the only reason
                         // left to refuse it.
                         test::WriteFile(path, Pattern(4, 1));
                         b.AddFileEntry(1, path.c_str(), 1);
                     },
                     false},
        // Opens and measures like a file on some systems, but cannot be read.
        BuildFailure{"FileEntryIsAFolder",
                     [](auto& t, auto& b, auto&, auto&) {
                         std::filesystem::create_directory(t.dir / "folder");
                         b.AddFileEntry(1, (t.dir / "folder").string().c_str(), 1);
                     },
                     false},
        BuildFailure{"FileEntryRemovedBeforeBuild",
                     [](auto& t, auto& b, auto&, auto&) {
                         const std::string path = t.DataFile("picture.jpg", Pattern(30, 1));
                         b.AddFileEntry(1, path.c_str(), 1);
                         // It was there to be measured when added, so the loss can first be
                         // noticed in Build.
                         std::filesystem::remove(path);
                     },
                     false},
        BuildFailure{"FileEntryShrunkBeforeBuild",
                     [](auto& t, auto& b, auto&, auto&) {
                         const std::string path = t.DataFile("picture.jpg", Pattern(30, 1));
                         b.AddFileEntry(1, path.c_str(), 1);
                         // One byte fewer than the 30 measured. A file that grew is cut to its
                         // measured length, but missing bytes cannot be made up, so the build
                         // fails.
                         test::WriteFile(path, Pattern(29, 1));
                     },
                     false},
        BuildFailure{"BadEntryAfterGoodOnes",
                     [](auto&, auto& b, auto&, auto&) {
                         b.AddMemoryEntry(100, kSomeBytes, 16, 1);
                         b.AddMemoryEntry(200, kSomeBytes, 5, 0);
                         // The bad entry comes last: it must fail the whole build, not yield a
                         // package of the two good ones.
                         b.AddMemoryEntry(1, kSomeBytes, 0, 1);
                     },
                     false}),
    [](const testing::TestParamInfo<BuildFailure>& info) { return std::string(info.param.name); });

TEST_F(PackageBuilderTest, ChunkSizeNotPositiveFails) {
    for (const int chunkSize : {0, -8}) {
        // Stub and entry are of a kind that builds with the default chunk size, which leaves the
        // chunk size as the cause of the failure.
        CPackageBuilder builder(chunkSize);
        builder.AddMemoryEntry(1, kSomeBytes, 16, 1);
        EXPECT_EQ(builder.Build(StubPath(Pattern(20, 1)).c_str(), Output().c_str()), 0) << chunkSize;
    }
}

TEST_F(PackageBuilderTest, WriteErrorsFail) {
    // On Linux this device can be opened, but writing to it fails as on a full disk. Systems
    // without it skip the test.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    CPackageBuilder builder;
    builder.AddMemoryEntry(1, kSomeBytes, 16, 1);
    EXPECT_EQ(builder.Build(StubPath(Pattern(20, 1)).c_str(), "/dev/full"), 0);
}

TEST_F(PackageBuilderTest, FailedBuildLeavesStubAndEntryFilesUnchanged) {
    const Bytes stub = Pattern(20, 1);
    const std::string stubPath = StubPath(stub);
    CPackageBuilder builder;
    builder.AddMemoryEntry(1, kSomeBytes, 16, 1);
    // The failure table checks merely that the stub still exists after this clash; here its
    // content is compared as well.
    EXPECT_EQ(builder.Build(stubPath.c_str(), stubPath.c_str()), 0);
    EXPECT_EQ(test::ReadFile(stubPath), stub);
}

// --------------------------------------------------------------------- reader

// The package of the examples: a 20-byte stub and entries of 10, 20 and 5
// data bytes, the first two with check bytes.
Bytes ExamplePackage() {
    // The entry headers land at 23, 51 and 90 and the trailer at 111, for 127 bytes in all. The
    // damage tests below count on these positions.
    return ComposePackage(Pattern(20, 1), {{100, Pattern(10, 2), true}, {200, Pattern(20, 3), true}, {1, Pattern(5, 4), false}});
}

long Position(std::FILE* file) { return std::ftell(file); }

// Reads from the current position, so it shows where a seek has ended up.
Bytes ReadAt(std::FILE* file, size_t count) {
    Bytes bytes(count);
    // fread fills the buffer before resize cuts it to what was read, so a short read appears as a
    // different size in the comparison.
    bytes.resize(std::fread(bytes.data(), 1, count, file));
    return bytes;
}

TEST(PackageReader, FindsEveryEntryOfABuiltPackage) {
    TempFolder dir;
    const std::vector<EntryContent> entries = {{100, Pattern(10, 2), true}, {200, Pattern(20, 3), true}, {1, Pattern(5, 4), false}};
    test::WriteFile(dir / "stub", Pattern(20, 1));
    CPackageBuilder builder;
    for (const EntryContent& e : entries) {
        builder.AddMemoryEntry(e.id, e.data.data(), static_cast<int32_t>(e.data.size()), e.withChecks);
    }
    ASSERT_EQ(builder.Build((dir / "stub").c_str(), (dir / "out").c_str()), 1);

    test::FilePtr file(std::fopen((dir / "out").c_str(), "rb"));
    ASSERT_TRUE(file);
    CPackageReader reader;
    EXPECT_EQ(reader.Verify(file.get()), 1);
    // Nothing rewinds the stream between calls, and ReadAt leaves it in the middle of the file, so
    // the reader has to find its own place each time.
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        // Starts at a value no entry can have, so an EntrySize that answers 1 without storing a
        // length is caught.
        int32_t length = -1;
        ASSERT_EQ(reader.EntrySize(file.get(), static_cast<int>(i), &length), 1);
        EXPECT_EQ(length, static_cast<int32_t>(entries[i].data.size()));
        ASSERT_EQ(reader.SeekEntry(file.get(), static_cast<int>(i)), 1);
        EXPECT_EQ(ReadAt(file.get(), entries[i].data.size()), entries[i].data);
    }
}

TEST(PackageReader, SeekToThirdEntrySkipsTheFirstTwoWithTheirCheckBytes) {
    const Bytes bytes = ExamplePackage();
    test::FilePtr file = StreamOf(bytes);
    CPackageReader reader;
    ASSERT_EQ(reader.SeekEntry(file.get(), 2), 1);
    const long entriesOffset = 23;
    // The seek ends on the data, not on the header: 23 + 28 + 39 is the third header at 90, and
    // its 16 bytes lead to 106.
    EXPECT_EQ(Position(file.get()), entriesOffset + (16 + 10 + 2) + (16 + 20 + 3) + 16);
    EXPECT_EQ(ReadAt(file.get(), 5), Pattern(5, 4));
}

TEST(PackageReader, VerifyFailsAfterAnyStubByteChanges) {
    const Bytes good = ExamplePackage();
    CPackageReader reader;
    // The temporary stream lives until the end of the full expression, so the pointer stays valid
    // throughout the call. This first check proves that the undamaged package passes.
    ASSERT_EQ(reader.Verify(StreamOf(good).get()), 1);
    // Stub bytes and the stub's own check bytes.
    for (size_t i = 0; i < 20 + 3; ++i) {
        Bytes damaged = good;
        // A single flipped bit alters the XOR of exactly one chunk, or the stored check byte
        // itself, so the two can no longer agree.
        damaged[i] ^= 0x01;
        EXPECT_EQ(reader.Verify(StreamOf(damaged).get()), 0) << "byte " << i;
    }
}

TEST(PackageReader, VerifyIgnoresChangesInsideEntries) {
    const Bytes good = ExamplePackage();
    CPackageReader reader;
    // Entry headers, data and entry check bytes: the reader checks only the stub.
    for (size_t i = 23; i < good.size() - 16; ++i) {
        Bytes damaged = good;
        // This runs over bytes 23 to 110, from the first header up to the trailer, and so also
        // through lengths and check counts that the entry calls depend on.
        damaged[i] ^= 0x5A;
        EXPECT_EQ(reader.Verify(StreamOf(damaged).get()), 1) << "byte " << i;
    }
}

TEST(PackageReader, VerifyEntriesCatchesEveryChangeOutsideUncheckedData) {
    const Bytes good = ExamplePackage();
    CPackageReader reader;
    ASSERT_EQ(reader.VerifyEntries(StreamOf(good).get()), 1);
    // The third entry (5 bytes at the end) carries no check bytes, and ids are
    // the writer's own: only those may change unnoticed.
    const size_t uncheckedData = good.size() - 16 - 5;
    // The id is the first field of a header. Adding 28 and 67 to 23 gives the second header at 51
    // and the third at 90, with four id bytes in each.
    const std::set<size_t> ids = {23, 24, 25, 26, 23 + 28, 24 + 28, 25 + 28, 26 + 28, 23 + 67, 24 + 67, 25 + 67, 26 + 67};
    for (size_t i = 0; i < good.size(); ++i) {
        Bytes damaged = good;
        damaged[i] ^= 0x5A;
        // Data without check bytes fills 106 to 110; from 111 on the trailer counts again. A
        // changed header size must be noticed here, although finding an entry ignores that field.
        const bool noticed = (i < uncheckedData || i >= good.size() - 16) && ids.count(i) == 0;
        EXPECT_EQ(reader.VerifyEntries(StreamOf(damaged).get()), noticed ? 0 : 1) << "byte " << i;
    }
    // Bytes beyond the last entry, or a count short of the entries there, are refused too.
    Bytes longer = good;
    // Goes in just before the trailer, so offsets and count stay right but the third entry now
    // ends one byte short of the trailer.
    longer.insert(longer.end() - 16, 0x11);
    EXPECT_EQ(reader.VerifyEntries(StreamOf(longer).get()), 0);
    Bytes fewer = good;
    // The count is the third trailer field, 8 bytes before the end. With 2 instead of 3, the last
    // entry's 21 bytes belong to nothing.
    test::PutLe32(fewer, fewer.size() - 8, 2);
    EXPECT_EQ(reader.VerifyEntries(StreamOf(fewer).get()), 0);
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_EQ(reader.VerifyEntries(StreamOf(Bytes(good.begin(), good.begin() + ptrdiff_t(length))).get()), 0);
}

TEST(PackageReader, EntryIdsAreTheHeadersOwn) {
    const Bytes good = ExamplePackage();
    CPackageReader reader;
    const test::FilePtr file = StreamOf(good);
    int32_t id = 0;
    // The ids are neither sorted nor equal to their positions, so an index returned in place of an
    // id would show.
    for (const auto& [index, expected] : {std::pair{0, 100}, std::pair{1, 200}, std::pair{2, 1}}) {
        ASSERT_EQ(reader.EntryId(file.get(), index, &id), 1);
        EXPECT_EQ(id, expected);
    }
    EXPECT_EQ(reader.EntryId(file.get(), 3, &id), 0);
}

TEST(PackageReader, EveryCutOfThePackageIsRefused) {
    const Bytes good = ExamplePackage();
    CPackageReader reader;
    // Any cut takes away the end of the trailer, so the last four bytes are no longer the magic.
    // The bytes from Pattern cannot imitate it either.
    for (size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        const test::FilePtr file = StreamOf(Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(length)));
        int32_t size = -1;
        EXPECT_EQ(reader.Verify(file.get()), 0);
        for (int index = 0; index < 3; ++index) {
            EXPECT_EQ(reader.SeekEntry(file.get(), index), 0);
            EXPECT_EQ(reader.EntrySize(file.get(), index, &size), 0);
        }
        // Holds after all three calls: a refused EntrySize must leave the caller's variable alone.
        EXPECT_EQ(size, -1);
    }
}

// A pipe has no end to find the trailer by: even a sound package through one
// is refused, before anything is read from it.
TEST(PackageReader, APipeIsRefused) {
    const Bytes good = ExamplePackage();
    const test::FilePtr pipe(test::PipeHolding(std::string(good.begin(), good.end())));
    ASSERT_TRUE(pipe);
    CPackageReader reader;
    int32_t value = -1;
    EXPECT_EQ(reader.Verify(pipe.get()), 0);
    EXPECT_EQ(reader.VerifyEntries(pipe.get()), 0);
    EXPECT_EQ(reader.SeekEntry(pipe.get(), 0), 0);
    EXPECT_EQ(reader.EntrySize(pipe.get(), 0, &value), 0);
    EXPECT_EQ(reader.EntryId(pipe.get(), 0, &value), 0);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(ReadAt(pipe.get(), good.size()), good);
}

TEST(PackageReader, RefusesMissingArguments) {
    CPackageReader reader;
    int32_t length = 0;
    EXPECT_EQ(reader.Verify(nullptr), 0);
    EXPECT_EQ(reader.SeekEntry(nullptr, 0), 0);
    EXPECT_EQ(reader.EntrySize(nullptr, 0, &length), 0);
    // The package is intact here, so the missing output pointer alone causes the refusal.
    EXPECT_EQ(reader.EntrySize(StreamOf(ExamplePackage()).get(), 0, nullptr), 0);
}

// Damaged and hostile packages. Each row changes the example package and
// states what the three operations answer for the first and last real entry
// and for an index past them (3). 'V' marks Verify.
struct Hostile {
    const char* name;
    // Edits the composed bytes in place before they are turned into a stream.
    std::function<void(Bytes&)> damage;
    int verify;
    int entry0;
    int entry2;
    // The example has three entries, so this is 0 in every row, even where the count field claims
    // more.
    int entry3;
};

void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class PackageHostileTest : public testing::TestWithParam<Hostile> {};

// Offsets into the example package.
constexpr size_t kEntry0 = 23;
// A step is header, data and check bytes: 23 + 28 = 51, then 51 + 39 = 90.
constexpr size_t kEntry1 = kEntry0 + 16 + 10 + 2;
constexpr size_t kEntry2 = kEntry1 + 16 + 20 + 3;
size_t Trailer(const Bytes& b) { return b.size() - 16; }

// Fields are four bytes wide, so field 2, the count, lies 8 bytes into the trailer.
void SetTrailer(Bytes& b, int field, int32_t value) { test::PutLe32(b, Trailer(b) + 4 * static_cast<size_t>(field), value); }
void SetHeader(Bytes& b, size_t entry, int field, int32_t value) { test::PutLe32(b, entry + 4 * static_cast<size_t>(field), value); }

// Both enums follow the order of the fields in the file, because their values are multiplied into
// byte offsets; reordering them would damage the wrong field.
enum { kCheckOffset, kEntriesOffset, kCount, kMagicField };
enum { kId, kHeaderSize, kLength, kCheckCount };

TEST_P(PackageHostileTest, AnswersAsTheRowSays) {
    const Hostile& c = GetParam();
    Bytes bytes = ExamplePackage();
    c.damage(bytes);
    const test::FilePtr file = StreamOf(bytes);
    CPackageReader reader;
    EXPECT_EQ(reader.Verify(file.get()), c.verify);
    // Indexed by entry number. The -1 merely fills the place of entry 1, which the loop below
    // leaves out.
    const int expected[] = {c.entry0, -1, c.entry2, c.entry3};
    for (int index : {0, 2, 3}) {
        SCOPED_TRACE(index);
        int32_t length = -1;
        EXPECT_EQ(reader.SeekEntry(file.get(), index), expected[index]);
        EXPECT_EQ(reader.EntrySize(file.get(), index, &length), expected[index]);
        // A refusal must not store a length, so the starting value has to be still there.
        if (expected[index] == 0) {
            EXPECT_EQ(length, -1);
        }
    }
    // Indexes below zero and far beyond the count are refused in every row, the intact one
    // included.
    EXPECT_EQ(reader.SeekEntry(file.get(), -1), 0);
    EXPECT_EQ(reader.SeekEntry(file.get(), INT_MAX), 0);
}

// The rows follow from the example's offsets. EntriesOffsetAtSecond starts the walk at 51, so
// index 0 finds the second entry, index 1 the third, and index 2 meets the trailer.
// CheckCountMismatch moves two bytes from checks to data, and since 12 + 0 equals 10 + 2 the next
// header is still found at 51. LastEntryOverlapsTrailer ends at 90 + 16 + 6 = 112, one byte past
// the trailer's start, while LastEntryShort ends at 110 and is accepted. INT_MAX twice would wrap
// to -2.
INSTANTIATE_TEST_SUITE_P(
    Table, PackageHostileTest,
    testing::Values(
        //      name                        damage                                                     V  e0 e2 e3
        Hostile{"Intact",                   [](Bytes&) {},                                             1, 1, 1, 0},
        // Trailer.
        Hostile{"MagicOffByOne",            [](Bytes& b) { SetTrailer(b, kMagicField, 5677869); },    0, 0, 0, 0},
        Hostile{"MagicByteSwapped",         [](Bytes& b) { SetTrailer(b, kMagicField, 0x2CA35600); }, 0, 0, 0, 0},
        Hostile{"CountZero",                [](Bytes& b) { SetTrailer(b, kCount, 0); },               0, 0, 0, 0},
        Hostile{"CountNegative",            [](Bytes& b) { SetTrailer(b, kCount, -3); },              0, 0, 0, 0},
        Hostile{"CountOne",                 [](Bytes& b) { SetTrailer(b, kCount, 1); },               1, 1, 0, 0},
        // A huge count cannot make the walk run past the entries there are.
        Hostile{"CountHuge",                [](Bytes& b) { SetTrailer(b, kCount, INT_MAX); },         1, 1, 1, 0},
        Hostile{"CheckOffsetZero",          [](Bytes& b) { SetTrailer(b, kCheckOffset, 0); },         0, 1, 1, 0},
        Hostile{"CheckOffsetNegative",      [](Bytes& b) { SetTrailer(b, kCheckOffset, -20); },       0, 1, 1, 0},
        Hostile{"CheckOffsetHuge",          [](Bytes& b) { SetTrailer(b, kCheckOffset, INT_MAX); },   0, 1, 1, 0},
        Hostile{"CheckOffsetWholeFile",     [](Bytes& b) { SetTrailer(b, kCheckOffset, static_cast<int32_t>(b.size())); }, 0, 1, 1, 0},
        // The stub claims one byte less: its last chunk's check byte no longer matches.
        Hostile{"CheckOffsetShort",         [](Bytes& b) { SetTrailer(b, kCheckOffset, 19); },        0, 1, 1, 0},
        Hostile{"EntriesOffsetZero",        [](Bytes& b) { SetTrailer(b, kEntriesOffset, 0); },       0, 0, 0, 0},
        Hostile{"EntriesOffsetNegative",    [](Bytes& b) { SetTrailer(b, kEntriesOffset, -23); },     0, 0, 0, 0},
        Hostile{"EntriesOffsetHuge",        [](Bytes& b) { SetTrailer(b, kEntriesOffset, INT_MAX); }, 1, 0, 0, 0},
        Hostile{"EntriesOffsetAtTrailer",   [](Bytes& b) { SetTrailer(b, kEntriesOffset, static_cast<int32_t>(Trailer(b))); }, 1, 0, 0, 0},
        Hostile{"EntriesOffsetAtSecond",    [](Bytes& b) { SetTrailer(b, kEntriesOffset, kEntry1); }, 1, 1, 0, 0},
        // First entry header.
        Hostile{"LengthZero",               [](Bytes& b) { SetHeader(b, kEntry0, kLength, 0); },      1, 0, 0, 0},
        Hostile{"LengthNegative",           [](Bytes& b) { SetHeader(b, kEntry0, kLength, -1); },     1, 0, 0, 0},
        // -16 would step back onto the same header again and again.
        Hostile{"LengthStepsBackToItself",  [](Bytes& b) { SetHeader(b, kEntry0, kLength, -16); },    1, 0, 0, 0},
        Hostile{"LengthHuge",               [](Bytes& b) { SetHeader(b, kEntry0, kLength, INT_MAX); }, 1, 0, 0, 0},
        Hostile{"LengthPastTheFile",        [](Bytes& b) { SetHeader(b, kEntry0, kLength, static_cast<int32_t>(b.size())); }, 1, 0, 0, 0},
        Hostile{"CheckCountNegative",       [](Bytes& b) { SetHeader(b, kEntry0, kCheckCount, -2); }, 1, 0, 0, 0},
        Hostile{"CheckCountHuge",           [](Bytes& b) { SetHeader(b, kEntry0, kCheckCount, INT_MAX); }, 1, 0, 0, 0},
        // Their sum wraps in 32 bits.
        Hostile{"LengthPlusCheckCountWraps",[](Bytes& b) { SetHeader(b, kEntry0, kLength, INT_MAX); SetHeader(b, kEntry0, kCheckCount, INT_MAX); }, 1, 0, 0, 0},
        // Header size and id are not used to find entries.
        Hostile{"HeaderSizeWrong",          [](Bytes& b) { SetHeader(b, kEntry0, kHeaderSize, 99); }, 1, 1, 1, 0},
        Hostile{"IdChanged",                [](Bytes& b) { SetHeader(b, kEntry0, kId, -7); },         1, 1, 1, 0},
        // A check count that does not match the length is taken as written.
        Hostile{"CheckCountMismatch",       [](Bytes& b) { SetHeader(b, kEntry0, kCheckCount, 0); SetHeader(b, kEntry0, kLength, 12); }, 1, 1, 1, 0},
        // Last entry header: it must end before the trailer.
        Hostile{"LastEntryOverlapsTrailer", [](Bytes& b) { SetHeader(b, kEntry2, kLength, 6); },      1, 1, 0, 0},
        Hostile{"LastEntryShort",           [](Bytes& b) { SetHeader(b, kEntry2, kLength, 4); },      1, 1, 1, 0}),
    [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST(PackageReader, TinyFilesHoldingOnlyATrailerAreRefused) {
    CPackageReader reader;
    for (size_t length : {0u, 1u, 4u, 11u, 12u, 13u, 15u, 16u}) {
        SCOPED_TRACE(length);
        // As much of a plausible trailer as fits: offsets 1, count 1, magic.
        Bytes bytes = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x2C, 0xA3, 0x56, 0};
        // Removes bytes from the front, so the magic survives longest: length 4 leaves the magic
        // alone, and 12 leaves all but the first offset. At 16 the trailer is complete, yet its
        // offsets of 1 point into the trailer itself.
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(16 - length));
        const test::FilePtr file = StreamOf(bytes);
        int32_t size = -1;
        EXPECT_EQ(reader.Verify(file.get()), 0);
        EXPECT_EQ(reader.SeekEntry(file.get(), 0), 0);
        EXPECT_EQ(reader.EntrySize(file.get(), 0, &size), 0);
    }
}

TEST(PackageReader, ChainOfManySmallEntriesIsWalkedToTheEnd) {
    std::vector<EntryContent> entries;
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 1 to 9 and every second entry has check bytes, two of them when the
        // length is 9. The distance between headers therefore keeps changing, and one wrong step
        // would misplace all later entries.
        entries.push_back({i, Pattern(1 + static_cast<size_t>(i % 9), static_cast<uint8_t>(i)), i % 2 == 0});
    }
    const test::FilePtr file = StreamOf(ComposePackage(Pattern(64, 1), entries));
    CPackageReader reader;
    int32_t length = 0;
    ASSERT_EQ(reader.EntrySize(file.get(), 1999, &length), 1);
    // 1999 % 9 is 1, so the last entry has 2 bytes; being odd, it has no check bytes.
    EXPECT_EQ(length, 1 + 1999 % 9);
    ASSERT_EQ(reader.SeekEntry(file.get(), 1999), 1);
    EXPECT_EQ(ReadAt(file.get(), static_cast<size_t>(length)), entries[1999].data);
    // Index 2000 equals the count, so it is the first one past the end.
    EXPECT_EQ(reader.SeekEntry(file.get(), 2000), 0);
}

} // namespace
} // namespace vorlinde
