#pragma once

#include <cstdint>

namespace vorlinde {

// An appended package: stub program, one XOR check byte per chunk of the stub,
// the entries back to back, and a 16-byte trailer at the very end:
//   checkOffset, entriesOffset, entry count, magic.
// Every integer is a 32-bit little-endian signed value. An entry is a 16-byte
// header (id, header size, data length L, check count C) followed by L data
// bytes and C check bytes.
inline constexpr int32_t kPackageMagic = 5677868;  // 0x56A32C
inline constexpr int kPackageChunkSize = 8;
inline constexpr int kPackageTrailerSize = 16;
inline constexpr int kPackageEntryHeaderSize = 16;
inline constexpr int kPackageMaxPath = 256;

// Explicit little-endian access, whatever the host's byte order.
inline int32_t ReadLe32(const uint8_t* bytes) {
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return static_cast<int32_t>(value);
}

inline void WriteLe32(uint8_t* bytes, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    bytes[0] = static_cast<uint8_t>(bits);
    bytes[1] = static_cast<uint8_t>(bits >> 8);
    bytes[2] = static_cast<uint8_t>(bits >> 16);
    bytes[3] = static_cast<uint8_t>(bits >> 24);
}

// Number of check bytes for `length` data bytes: one per chunk, the last one
// possibly shorter. Computed wide so that lengths near the 32-bit limit cannot wrap.
inline int64_t PackageCheckCount(int64_t length, int chunkSize) {
    return length <= 0 || chunkSize <= 0 ? 0 : (length + chunkSize - 1) / chunkSize;
}

} // namespace vorlinde
