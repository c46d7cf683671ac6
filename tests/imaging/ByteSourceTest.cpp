/*
 * Checks that reads through a CByteSource stay inside its range, with the same tests run over a
 * memory block and over a file read from an offset. The fixture fills 64 bytes with their own
 * offsets, so the value read tells where it came from. Slices are tested as narrower sources of
 * the same kind, and absent or too short inputs as empty ones.
 */
#include "imaging/ByteSource.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace vorlinde {
namespace {

std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

TEST(LittleEndianTest, FieldsAreReadLowByteFirst)
{
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0xF4};
    EXPECT_EQ(LoadLe16(bytes), 0x0201);
    EXPECT_EQ(LoadLe32(bytes), 0xF4030201u);
    EXPECT_EQ(LoadLe32Signed(bytes), static_cast<int32_t>(0xF4030201u));
}

// The same checks for a block of memory and for a file at an offset.
class ByteSourceTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        bytes_ = Counting(64);
        // The prefix holds 0xEE, a value not found among the 64 counting bytes, so a source that
        // ignores its start offset is noticed at once.
        if (GetParam()) {
            // The file carries 10 bytes before the source's start.
            std::vector<uint8_t> withPrefix(10 + bytes_.size(), 0xEE);
            std::copy(bytes_.begin(), bytes_.end(), withPrefix.begin() + 10);
            file_ = std::fopen(dir_.Write("data.bin", withPrefix).c_str(), "rb");
            ASSERT_NE(file_, nullptr);
            source_ = CByteSource::FromFile(file_, 10);
        } else {
            source_ = CByteSource::FromMemory(bytes_.data(), bytes_.size());
        }
    }
    void TearDown() override
    {
        // Runs even when SetUp failed, and file_ is null in the memory case. Closing here comes
        // before dir_ is destroyed with its folder.
        if (file_)
            std::fclose(file_);
    }

    test::TempFolder dir_;
    std::vector<uint8_t> bytes_;
    std::FILE* file_ = nullptr;
    CByteSource source_;
};

TEST_P(ByteSourceTest, ReadsInsideAndRefusesAnythingReachingOutside)
{
    ASSERT_EQ(source_.Size(), 64u);
    uint8_t got[8] = {};
    ASSERT_TRUE(source_.Read(56, got, 8));
    EXPECT_EQ(got[0], 56);
    EXPECT_EQ(got[7], 63);
    EXPECT_FALSE(source_.Read(57, got, 8));
    EXPECT_FALSE(source_.Read(64, got, 1));
    // Reading nothing at the very end is allowed; one byte there is not.
    EXPECT_TRUE(source_.Read(64, got, 0));
    // Offset plus length would wrap to 1 here, so a bounds check that adds them would let the read
    // through.
    EXPECT_FALSE(source_.Read(UINT64_MAX, got, 2));
    EXPECT_FALSE(source_.Read(1, got, SIZE_MAX));

    uint32_t v32 = 0;
    uint16_t v16 = 0;
    EXPECT_TRUE(source_.ReadLe32(60, v32));
    EXPECT_EQ(v32, 0x3F3E3D3Cu);
    EXPECT_FALSE(source_.ReadLe32(61, v32));
    EXPECT_TRUE(source_.ReadLe16(62, v16));
    EXPECT_FALSE(source_.ReadLe16(63, v16));
}

TEST_P(ByteSourceTest, SliceIsBoundedByItselfAndByItsParent)
{
    const CByteSource slice = source_.Slice(20, 10);
    ASSERT_EQ(slice.Size(), 10u);
    uint8_t got[10] = {};
    ASSERT_TRUE(slice.Read(0, got, 10));
    EXPECT_EQ(got[0], 20);
    EXPECT_EQ(got[9], 29);
    EXPECT_FALSE(slice.Read(5, got, 6));

    // Asks for 100 bytes but only 2 remain after offset 8; they are bytes 28 and 29 of the
    // parent's source.
    const CByteSource nested = slice.Slice(8, 100);
    ASSERT_EQ(nested.Size(), 2u);
    ASSERT_TRUE(nested.Read(0, got, 2));
    EXPECT_EQ(got[1], 29);

    EXPECT_EQ(source_.Slice(60, UINT64_MAX).Size(), 4u);
    EXPECT_EQ(source_.Slice(UINT64_MAX, 5).Size(), 0u);
}

TEST_P(ByteSourceTest, ReadVectorCopiesExactlyTheRange)
{
    // Starts with other content to show that the result replaces it instead of being appended.
    std::vector<uint8_t> out{1, 2, 3};
    ASSERT_TRUE(source_.ReadVector(4, 4, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{4, 5, 6, 7}));
    EXPECT_FALSE(source_.ReadVector(62, 4, out));
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, ByteSourceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(ByteSourceTest, AbsentInputsGiveEmptySources)
{
    EXPECT_EQ(CByteSource::FromMemory(nullptr, 10).Size(), 0u);
    EXPECT_EQ(CByteSource::FromFile(nullptr).Size(), 0u);
    uint8_t b;
    EXPECT_FALSE(CByteSource().Read(0, &b, 1));
}

TEST(ByteSourceTest, FileOffsetBeyondItsEndGivesAnEmptySource)
{
    test::TempFolder dir;
    std::FILE* file = std::fopen(dir.Write("short.bin", Counting(5)).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Offset 6 in a file of 5 bytes must not turn into a huge size through an unsigned 5 - 6.
    EXPECT_EQ(CByteSource::FromFile(file, 6).Size(), 0u);
    EXPECT_EQ(CByteSource::FromFile(file, 5).Size(), 0u);
    EXPECT_EQ(CByteSource::FromFile(file, 2).Size(), 3u);
    std::fclose(file);
}

} // namespace
} // namespace vorlinde
