/*
 * Checks two ways of reading bytes: CByteSource by offset within fixed bounds, and CByteStream in
 * order, on top of such a source. The same expectations run against memory, files, slices and
 * pipes, so the kind of input must not change a result, except that a pipe has no known size and
 * refuses random access. Test data is built so that each byte tells its offset, which makes a read
 * from the wrong place visible. Sources borrow the FILE they are given: the tests keep it open
 * while reading and close it themselves.
 */
#include "platform/ByteSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/PipeHolding.h"
#include "support/TempFolder.h"

namespace vorlinde::test {
namespace {

constexpr uint64_t kUnknownSize = CByteSource::kUnknownSize;

// Each byte equals its own offset up to 255, then the run wraps to 0.
std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

// The `count` bytes at `offset` continue the counting run from `first`.
void ExpectCountingAt(const CByteSource& source, uint64_t offset, size_t count, uint8_t first)
{
    std::vector<uint8_t> got(count);
    ASSERT_TRUE(source.Read(offset, got.data(), count)) << offset;
    // first + i does not wrap at 256 as the bytes do, so a checked run has to end at 255 or below.
    // A failed ASSERT above leaves only this helper, not the calling test.
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(got[i], first + i) << offset + i;
}

TEST(LittleEndianTest, FieldsAreReadLowByteFirst)
{
    // The last byte has its top bit set, so the signed read must come out negative: 0xF4030201 is
    // -201129471.
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0xF4};
    EXPECT_EQ(LoadLe16(bytes), 0x0201);
    EXPECT_EQ(LoadLe32(bytes), 0xF4030201u);
    EXPECT_EQ(LoadLe32Signed(bytes), static_cast<int32_t>(0xF4030201u));
}

TEST(LittleEndianTest, BigEndianFieldsAreReadHighByteFirst)
{
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0xF4};
    EXPECT_EQ(LoadBe16(bytes), 0x0102);
    EXPECT_EQ(LoadBe32(bytes), 0x010203F4u);
}

// ---- Reads by offset ----

// The same checks for a block of memory and for a file at an offset.
class ByteSourceTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // 64 bytes hold the values 0 to 63. The 0xEE filler lies outside that range, so a file
        // source that ignored its start offset would be noticed at once.
        bytes_ = Counting(64);
        if (GetParam()) {
            // The file carries 10 bytes before the source's start.
            std::vector<uint8_t> withPrefix(10 + bytes_.size(), 0xEE);
            std::copy(bytes_.begin(), bytes_.end(), withPrefix.begin() + 10);
            // source_ reads through this handle in the tests, so it stays open until TearDown.
            file_ = std::fopen(dir_.Write("data.bin", withPrefix).c_str(), "rb");
            ASSERT_NE(file_, nullptr);
            source_ = CByteSource::FromFile(file_, 10);
        } else {
            source_ = CByteSource::FromMemory(bytes_.data(), bytes_.size());
        }
    }
    void TearDown() override
    {
        // Null in the memory variant, and also when opening failed in SetUp, after which TearDown
        // still runs.
        if (file_)
            std::fclose(file_);
    }

    TempFolder dir_;
    std::vector<uint8_t> bytes_;
    std::FILE* file_ = nullptr;
    CByteSource source_;
};

TEST_P(ByteSourceTest, ReadsInsideAndRefusesAnythingReachingOutside)
{
    ASSERT_EQ(source_.Size(), 64u);
    // 56 + 8 = 64 ends exactly at the last byte, while 57 + 8 reaches one too far. At offset 64
    // only a read of nothing succeeds.
    ExpectCountingAt(source_, 56, 8, 56);
    uint8_t got[8] = {};
    EXPECT_FALSE(source_.Read(57, got, 8));
    EXPECT_FALSE(source_.Read(64, got, 1));
    EXPECT_TRUE(source_.Read(64, got, 0));
    // Adding offset and count would wrap: UINT64_MAX + 2 is 1, which looks like a range inside.
    // The bounds check must hold without relying on that sum.
    EXPECT_FALSE(source_.Read(UINT64_MAX, got, 2));
    EXPECT_FALSE(source_.Read(1, got, SIZE_MAX));

    uint32_t v32 = 0;
    uint16_t v16 = 0;
    EXPECT_TRUE(source_.ReadLe32(60, v32));
    // Bytes 60 to 63 are 3C 3D 3E 3F, low byte first.
    EXPECT_EQ(v32, 0x3F3E3D3Cu);
    EXPECT_FALSE(source_.ReadLe32(61, v32));
    EXPECT_TRUE(source_.ReadLe16(62, v16));
    EXPECT_FALSE(source_.ReadLe16(63, v16));

    // ReadSome stops at the end instead of failing.
    EXPECT_EQ(source_.ReadSome(60, got, 8), 4u);
    EXPECT_EQ(got[3], 63);
    EXPECT_EQ(source_.ReadSome(64, got, 8), 0u);
    EXPECT_EQ(source_.ReadSome(UINT64_MAX, got, 8), 0u);
}

TEST_P(ByteSourceTest, SliceIsBoundedByItselfAndByItsParent)
{
    // Covers parent bytes 20 to 29. Reading 6 from offset 5 would need an eleventh byte, which the
    // parent has but the slice must not give out.
    const CByteSource slice = source_.Slice(20, 10);
    ASSERT_EQ(slice.Size(), 10u);
    ExpectCountingAt(slice, 0, 10, 20);
    uint8_t got[10] = {};
    EXPECT_FALSE(slice.Read(5, got, 6));

    // Two bytes remain after offset 8, so the 100 is cut to 2. Offsets add up through both levels:
    // 20 + 8 = 28.
    const CByteSource nested = slice.Slice(8, 100);
    ASSERT_EQ(nested.Size(), 2u);
    ExpectCountingAt(nested, 0, 2, 28);

    // 60 + UINT64_MAX would wrap to 59; the length is cut to 64 - 60 = 4 instead. A start past the
    // end gives an empty slice.
    EXPECT_EQ(source_.Slice(60, UINT64_MAX).Size(), 4u);
    EXPECT_EQ(source_.Slice(UINT64_MAX, 5).Size(), 0u);
}

TEST_P(ByteSourceTest, ReadVectorCopiesExactlyTheRange)
{
    // Starts with old content to show that a read replaces it and does not append.
    std::vector<uint8_t> out{1, 2, 3};
    ASSERT_TRUE(source_.ReadVector(4, 4, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{4, 5, 6, 7}));
    EXPECT_FALSE(source_.ReadVector(62, 4, out));
}

// Bool() runs each test twice, false for memory and true for a file.
INSTANTIATE_TEST_SUITE_P(MemoryAndFile, ByteSourceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(ByteSource, AbsentInputsGiveEmptySources)
{
    // The stated size of 10 does not count when there is no data behind it.
    EXPECT_EQ(CByteSource::FromMemory(nullptr, 10).Size(), 0u);
    EXPECT_EQ(CByteSource::FromFile(nullptr).Size(), 0u);
    EXPECT_EQ(CByteSource::FromRestOfFile(nullptr).Size(), 0u);
    uint8_t b;
    EXPECT_FALSE(CByteSource().Read(0, &b, 1));
}

TEST(ByteSource, FileOffsetBeyondItsEndGivesAnEmptySource)
{
    TempFolder dir;
    std::FILE* file = std::fopen(dir.Write("short.bin", Counting(5)).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // With 5 bytes in the file, a start at 6 must not turn 5 - 6 into a huge unsigned size.
    EXPECT_EQ(CByteSource::FromFile(file, 6).Size(), 0u);
    EXPECT_EQ(CByteSource::FromFile(file, 5).Size(), 0u);
    EXPECT_EQ(CByteSource::FromFile(file, 2).Size(), 3u);
    std::fclose(file);
}

// A pipe is for reading in order only: random access, which would need its
// size, refuses it without allocating for the count it is given.
TEST(ByteSource, APipeHasNoKnownSizeAndIsOnlyReadInOrder)
{
    std::FILE* pipe = PipeHolding("0123456789");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(CByteSource::FromFile(pipe).Size(), 0u);
    const CByteSource source = CByteSource::FromRestOfFile(pipe);
    EXPECT_EQ(source.Size(), kUnknownSize);
    uint8_t got[4] = {};
    EXPECT_FALSE(source.Read(0, got, 4));
    std::vector<uint8_t> out;
    // Allocating this count first would throw, so the refusal has to come before the vector grows.
    // The capacity of 0 proves it.
    EXPECT_FALSE(source.ReadVector(0, SIZE_MAX / 2, out));
    EXPECT_EQ(out.capacity(), 0u);
    EXPECT_EQ(source.Slice(0, 4).Size(), 0u);

    // Starts at the first byte, so the refused calls above took nothing out of the pipe. Each
    // further offset must be where the last read stopped; the third read gets the 2 bytes left of
    // 10.
    EXPECT_EQ(source.ReadSome(0, got, 4), 4u);
    EXPECT_EQ(std::memcmp(got, "0123", 4), 0);
    EXPECT_EQ(source.ReadSome(4, got, 4), 4u);
    EXPECT_EQ(std::memcmp(got, "4567", 4), 0);
    EXPECT_EQ(source.ReadSome(8, got, 4), 2u);
    std::fclose(pipe);
}

// ---- Reads in order ----

const std::string kBytes = std::string("\x01\x02\x03\x04\xFF\xFF\xFF\x7F", 8) + "textmore";

// The same reads give the same results from every kind of source.
void ExpectReads(CByteStream& source)
{
    // Uses up the 16 bytes of kBytes step by step: two integers take 8, "text" 4 and the skip 1,
    // which leaves "ore".
    std::int32_t value = 0;
    ASSERT_TRUE(source.ReadInt32(value));
    EXPECT_EQ(value, 0x04030201);
    ASSERT_TRUE(source.ReadInt32(value));
    EXPECT_EQ(value, 0x7FFFFFFF);
    std::string text;
    ASSERT_TRUE(source.ReadText(text, 4));
    EXPECT_EQ(text, "text");
    EXPECT_TRUE(source.Skip(1));
    // Three bytes are still unread here.
    EXPECT_FALSE(source.HitEnd());
    // More than is left: the read fails, and the source stays at its end.
    EXPECT_FALSE(source.ReadText(text, 4));
    EXPECT_TRUE(source.HitEnd());
    // Neither the earlier "text" nor the partial "ore" may remain in the output. Afterwards even
    // one byte is refused, although three were never delivered.
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(source.Read(&value, 1));
}

TEST(ByteStream, ReadsLittleEndianFromMemoryFilesSlicesAndPipes)
{
    CByteStream memory = CByteStream::FromMemory(kBytes.data(), kBytes.size());
    EXPECT_EQ(memory.Remaining(), kBytes.size());
    ExpectReads(memory);

    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // file is opened for reading.
    std::ofstream(folder / "bytes", std::ios::binary) << kBytes;
    std::FILE* file = std::fopen((folder / "bytes").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    CByteStream fromFile = CByteStream::FromFile(file);
    EXPECT_EQ(fromFile.Remaining(), kBytes.size());
    ExpectReads(fromFile);
    std::fclose(file);

    // A slice in the middle of a file: the bytes around it are never read.
    std::ofstream(folder / "framed", std::ios::binary) << "abc" << kBytes << "tail";
    file = std::fopen((folder / "framed").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Without the slice's limit, the last ReadText in ExpectReads would succeed with "oret",
    // taking a byte from "tail".
    CByteStream fromSlice(CByteSource::FromFile(file).Slice(3, kBytes.size()));
    EXPECT_EQ(fromSlice.Remaining(), kBytes.size());
    ExpectReads(fromSlice);
    std::fclose(file);

    std::FILE* pipe = PipeHolding(kBytes);
    ASSERT_NE(pipe, nullptr);
    CByteStream fromPipe = CByteStream::FromFile(pipe);
    EXPECT_EQ(fromPipe.Remaining(), kUnknownSize);
    ExpectReads(fromPipe);
    std::fclose(pipe);
}

TEST(ByteStream, AHugeLengthFromAStreamOfUnknownSizeAllocatesOnlyWhatArrives)
{
    std::FILE* pipe = PipeHolding("short");
    ASSERT_NE(pipe, nullptr);
    CByteStream source = CByteStream::FromFile(pipe);
    std::string text;
    // Asks for 2^40 bytes when 5 exist. A source of unknown size cannot reject that up front, so
    // the text has to grow with what arrives, and stays under 1 MiB.
    EXPECT_FALSE(source.ReadText(text, 1ull << 40));
    EXPECT_LT(text.capacity(), 1u << 20);
    EXPECT_TRUE(source.HitEnd());
    std::fclose(pipe);

    pipe = PipeHolding("short");
    ASSERT_NE(pipe, nullptr);
    CByteStream skipping = CByteStream::FromFile(pipe);
    // Skipping has no size to check against either, and fails once the input runs out.
    EXPECT_FALSE(skipping.Skip(1ull << 40));
    std::fclose(pipe);
}

TEST(ByteStream, StartsAtTheStreamsCurrentPosition)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::ofstream(folder / "bytes", std::ios::binary) << kBytes;
    std::FILE* file = std::fopen((folder / "bytes").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Moves past the two integers, so 16 - 8 = 8 bytes are left for the stream, and its first read
    // gives "textmore".
    ASSERT_EQ(std::fseek(file, 8, SEEK_SET), 0);
    CByteStream source = CByteStream::FromFile(file);
    EXPECT_EQ(source.Remaining(), kBytes.size() - 8);
    std::string text;
    EXPECT_TRUE(source.ReadText(text, 8));
    EXPECT_EQ(text, "textmore");
    std::fclose(file);
}

TEST(ByteStream, WithoutDataEverythingFails)
{
    CByteStream memory = CByteStream::FromMemory(nullptr, 100);
    std::int32_t value = 0;
    EXPECT_EQ(memory.Remaining(), 0u);
    EXPECT_FALSE(memory.ReadInt32(value));
    CByteStream file = CByteStream::FromFile(nullptr);
    EXPECT_FALSE(file.ReadInt32(value));
    EXPECT_TRUE(file.HitEnd());
}

// Bytes that repeat only every 251, so that a read from the wrong offset
// shows; zeros among them end terminated texts.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    // A slip by 65536 bytes shifts the values by 65536 % 251 = 25 and is seen; with a period of
    // 256 it would go unnoticed.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// Files are read a piece at a time: reads that straddle pieces, and skips
// past a whole piece, must land on the same bytes as reads from memory.
class LongByteStream : public ::testing::TestWithParam<bool> {};

TEST_P(LongByteStream, ReadsAcrossItsPiecesAsFromMemory)
{
    const bool pipe = GetParam();
    const std::string bytes = Pattern(200000);
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::FILE* file = nullptr;
    if (pipe) {
        file = PipeHolding(bytes);
        // A pipe too small for the data is a limit of the system, so the test is skipped, not
        // failed.
        if (!file)
            GTEST_SKIP() << "a pipe cannot hold " << bytes.size() << " bytes here";
    } else {
        std::ofstream(folder / "long", std::ios::binary) << bytes;
        file = std::fopen((folder / "long").c_str(), "rb");
        ASSERT_NE(file, nullptr);
    }
    CByteStream source = CByteStream::FromFile(file);
    const auto int32At = [&](size_t at) { return LoadLe32Signed(reinterpret_cast<const uint8_t*>(bytes.data() + at)); };
    int32_t value = 0;
    std::string text;

    // Stops two bytes before 65536, so the next four lie on both sides of it.
    ASSERT_TRUE(source.Skip(65534));
    ASSERT_TRUE(source.ReadInt32(value));  // across the first piece's end
    EXPECT_EQ(value, int32At(65534));
    ASSERT_TRUE(source.ReadText(text, 70000));  // over more than a piece
    EXPECT_EQ(text, bytes.substr(65538, 70000));
    ASSERT_TRUE(source.Skip(62000));  // past the piece it started in
    // The position is now 197538, which is 251 * 787 + 1. The next zero is 250 bytes on, so the
    // text is 250 bytes long.
    const size_t at = 65538 + 70000 + 62000;
    ASSERT_TRUE(source.ReadTerminatedText(text, 300));  // a zero among the 300
    EXPECT_EQ(text, bytes.substr(at, 251 - at % 251));
    // The terminated read used up its full 300 bytes, not just those up to the zero, so this
    // integer starts at at + 300.
    ASSERT_TRUE(source.ReadInt32(value));
    EXPECT_EQ(value, int32At(at + 300));
    const size_t left = bytes.size() - at - 304;
    EXPECT_EQ(source.Remaining(), pipe ? kUnknownSize : left);

    // Skipping the last 2158 bytes lands exactly on the end, which does not count as hitting it;
    // only the read that asks for more does.
    ASSERT_TRUE(source.Skip(left));
    EXPECT_FALSE(source.HitEnd());
    EXPECT_FALSE(source.ReadInt32(value));
    EXPECT_TRUE(source.HitEnd());
    std::fclose(file);
}

INSTANTIATE_TEST_SUITE_P(FileAndPipe, LongByteStream, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Pipe" : "File"; });

TEST(ByteStream, AFileThatShrinksWhileReadEndsWhereItStops)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string bytes = Pattern(200000);
    std::ofstream(folder / "long", std::ios::binary) << bytes;
    std::FILE* file = std::fopen((folder / "long").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    CByteStream source = CByteStream::FromFile(file);
    int32_t value = 0;
    // Reads once before the file is cut, so the stream starts from the old size of 200000.
    ASSERT_TRUE(source.ReadInt32(value));
    std::filesystem::resize_file(folder / "long", 100000);

    std::string text;
    // By that old size 199996 bytes are left, so the request looks possible and fails only when
    // the data runs out. The partial text is dropped, and Remaining falls to 0 instead of keeping
    // the outdated count.
    EXPECT_FALSE(source.ReadText(text, 150000));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(source.HitEnd());
    EXPECT_EQ(source.Remaining(), 0u);
    std::fclose(file);
}

} // namespace
} // namespace vorlinde::test
