#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorlinde {

// Accumulates one XOR check byte per chunk of a stream. The buffer grows in
// steps of 1024 bytes and only by what has been added, so its size follows the
// data actually read, never a length a file claims.
class CChunkChecksum {
public:
    static constexpr size_t kGrowStep = 1024;

    CChunkChecksum() = default;
    CChunkChecksum(const CChunkChecksum&) = delete;
    CChunkChecksum& operator=(const CChunkChecksum&) = delete;
    ~CChunkChecksum() = default;

    // Appends the XOR of `count` bytes as one check byte. 1, or 0 when the
    // buffer cannot grow (the checksum is then unchanged).
    int Add(const void* bytes, size_t count);

    // Same length and the same check bytes.
    bool Equals(const CChunkChecksum& other) const;

    const uint8_t* Data() const { return buffer_.get(); }
    size_t Length() const { return length_; }
    void Clear() { length_ = 0; }

private:
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

// The XOR of `count` bytes (0 for none).
uint8_t XorBytes(const void* bytes, size_t count);

} // namespace vorlinde
