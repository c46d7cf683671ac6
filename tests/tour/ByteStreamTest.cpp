/*
 * Runs one sequence of reads over CByteStream on memory, on a regular file and on a pipe, and
 * expects the same results from all three. The pipe stands for a source whose size can't be known
 * in advance, which the test of huge lengths needs as well. Other tests start in the middle of a
 * file or without any data. The tests open and close each FILE themselves, and close it only after
 * the last read.
 */
#include "tour/ByteStream.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vorlinde {
namespace {

// A stream that cannot seek and does not know its size: a pipe already
// holding bytes, with its writing end closed.
std::FILE* PipeHolding(const std::string& bytes)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return nullptr;
    // Nobody reads yet, so the bytes must fit into the pipe's buffer or this write would block for
    // good. The short strings used here do.
    bool written = ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(ends[1]);
    if (!written) {
        ::close(ends[0]);
        return nullptr;
    }
    // The FILE now owns the reading end, and the caller's fclose closes it. As the writing end is
    // closed, the reader meets the end of the data instead of waiting.
    return ::fdopen(ends[0], "rb");
}

// The explicit length of 8 takes the bytes as they are, without looking for a terminator. With the
// text the data is 16 bytes long.
const std::string kBytes = std::string("\x01\x02\x03\x04\xFF\xFF\xFF\x7F", 8) + "textmore";

// The same reads give the same results from every kind of source.
void ExpectReads(CByteStream& source)
{
    std::int32_t value = 0;
    ASSERT_TRUE(source.ReadInt32(value));
    // The lowest byte comes first: 01 02 03 04 reads as 0x04030201.
    EXPECT_EQ(value, 0x04030201);
    ASSERT_TRUE(source.ReadInt32(value));
    EXPECT_EQ(value, 0x7FFFFFFF);
    std::string text;
    ASSERT_TRUE(source.ReadText(text, 4));
    EXPECT_EQ(text, "text");
    // 4 + 4 + 4 + 1 = 13 bytes are used now. Three are left, so the end isn't reached yet and the
    // next read of four must fail.
    EXPECT_TRUE(source.Skip(1));
    EXPECT_FALSE(source.HitEnd());
    // More than is left: the read fails, and the source stays at its end.
    EXPECT_FALSE(source.ReadText(text, 4));
    EXPECT_TRUE(source.HitEnd());
    EXPECT_TRUE(text.empty());
    // Even one byte can't be read now: the failed read used up the three that were left.
    EXPECT_FALSE(source.Read(&value, 1));
}

TEST(ByteSource, ReadsLittleEndianFromMemoryFilesAndPipes)
{
    CByteStream memory = CByteStream::FromMemory(kBytes.data(), kBytes.size());
    EXPECT_EQ(memory.Remaining(), kBytes.size());
    ExpectReads(memory);

    test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream(folder / "bytes", std::ios::binary) << kBytes;
    std::FILE* file = std::fopen((folder / "bytes").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    CByteStream fromFile = CByteStream::FromFile(file);
    EXPECT_EQ(fromFile.Remaining(), kBytes.size());
    ExpectReads(fromFile);
    std::fclose(file);

    std::FILE* pipe = PipeHolding(kBytes);
    ASSERT_NE(pipe, nullptr);
    CByteStream fromPipe = CByteStream::FromFile(pipe);
    ExpectReads(fromPipe);
    std::fclose(pipe);
}

TEST(ByteSource, AHugeLengthFromAStreamOfUnknownSizeAllocatesOnlyWhatArrives)
{
    std::FILE* pipe = PipeHolding("short");
    ASSERT_NE(pipe, nullptr);
    CByteStream source = CByteStream::FromFile(pipe);
    std::string text;
    EXPECT_FALSE(source.ReadText(text, 1ull << 40));
    // A terabyte was asked for and five bytes came. Capacity below one megabyte shows that the
    // buffer grew with the data, not with the request.
    EXPECT_LT(text.capacity(), 1u << 20);
    EXPECT_TRUE(source.HitEnd());
    std::fclose(pipe);

    pipe = PipeHolding("short");
    ASSERT_NE(pipe, nullptr);
    CByteStream skipping = CByteStream::FromFile(pipe);
    EXPECT_FALSE(skipping.Skip(1ull << 40));
    std::fclose(pipe);
}

TEST(ByteSource, StartsAtTheStreamsCurrentPosition)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::ofstream(folder / "bytes", std::ios::binary) << kBytes;
    std::FILE* file = std::fopen((folder / "bytes").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fseek(file, 8, SEEK_SET), 0);
    CByteStream source = CByteStream::FromFile(file);
    EXPECT_EQ(source.Remaining(), kBytes.size() - 8);
    std::string text;
    EXPECT_TRUE(source.ReadText(text, 8));
    EXPECT_EQ(text, "textmore");
    std::fclose(file);
}

TEST(ByteSource, WithoutDataEverythingFails)
{
    // A null pointer overrides the stated size of 100: nothing remains and nothing is read.
    CByteStream memory = CByteStream::FromMemory(nullptr, 100);
    std::int32_t value = 0;
    EXPECT_EQ(memory.Remaining(), 0u);
    EXPECT_FALSE(memory.ReadInt32(value));
    CByteStream file = CByteStream::FromFile(nullptr);
    EXPECT_FALSE(file.ReadInt32(value));
    EXPECT_TRUE(file.HitEnd());
}

} // namespace
} // namespace vorlinde
