#include "platform/MemoryAdvice.h"

#include <cstdint>
#include <memory>
#include <new>

#include <gtest/gtest.h>

namespace vorlinde::platform {
namespace {

// The advice may only touch whole pages inside the buffer: a buffer at an odd
// address keeps working, and so do its neighbours.
TEST(MemoryAdviceTest, BuffersStayUsableWhateverTheirSizeAndAlignment)
{
    for (const size_t size : {size_t{0}, size_t{100}, size_t{5} << 20, (size_t{9} << 20) + 3}) {
        std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size + 64]);
        ASSERT_NE(block, nullptr);
        uint8_t* data = block.get() + 7;
        block[0] = 0x11;
        block[size + 63] = 0x22;
        AdviseLargeBuffer(data, size);
        for (size_t i = 0; i < size; i += 4096)
            data[i] = static_cast<uint8_t>(i);
        if (size)
            data[size - 1] = 0x33;
        EXPECT_EQ(block[0], 0x11);
        EXPECT_EQ(block[size + 63], 0x22);
    }
    AdviseLargeBuffer(nullptr, size_t{8} << 20);
}

} // namespace
} // namespace vorlinde::platform
