#pragma once

#include <cstdint>

#include "platform/LittleEndian.h"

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

// Number of check bytes for `length` data bytes: one per chunk, the last one
// possibly shorter. Computed wide so that lengths near the 32-bit limit cannot wrap.
inline int64_t PackageCheckCount(int64_t length, int chunkSize) {
    return length <= 0 || chunkSize <= 0 ? 0 : (length + chunkSize - 1) / chunkSize;
}

} // namespace vorlinde
