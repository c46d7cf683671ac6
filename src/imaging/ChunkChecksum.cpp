/*
 * Reduces each chunk handed to Add to one XOR byte and appends it to a growing buffer, so that
 * Equals can compare two streams cut into the same chunks.
 */
#include "imaging/ChunkChecksum.h"

#include <cstring>
#include <new>

namespace vorlinde {

uint8_t XorBytes(const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint8_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value ^= p[i];
    }
    return value;
}

int CChunkChecksum::Add(const void* bytes, size_t count) {
    if (count > 0 && bytes == nullptr) {
        return 0;
    }
    if (length_ == capacity_) {
        // Each call adds one byte, so a single step makes enough room. The old buffer stays in
        // place until the new one is allocated and filled.
        const size_t grown = capacity_ + kGrowStep;
        std::unique_ptr<uint8_t[]> bigger(new (std::nothrow) uint8_t[grown]);
        if (!bigger) {
            return 0;
        }
        if (length_ > 0) {
            std::memcpy(bigger.get(), buffer_.get(), length_);
        }
        buffer_ = std::move(bigger);
        capacity_ = grown;
    }
    buffer_[length_++] = XorBytes(bytes, count);
    return 1;
}

bool CChunkChecksum::Equals(const CChunkChecksum& other) const {
    return length_ == other.length_ && (length_ == 0 || std::memcmp(buffer_.get(), other.buffer_.get(), length_) == 0);
}

} // namespace vorlinde
