#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/LittleEndian.h"

namespace vorlinde {

// A read-only run of bytes that parsers address by offset: a block of memory,
// an open file, or a slice of either (a package entry). Every read is checked
// against the run's end; nothing outside it is ever touched. Copies are cheap
// and share the underlying memory or file, which must outlive them.
class CByteSource {
public:
    CByteSource() = default;

    static CByteSource FromMemory(const void* data, size_t size);
    // The file from `offset` to its end (the file's size is measured once).
    // A file whose size cannot be measured gives an empty source.
    static CByteSource FromFile(std::FILE* file, uint64_t offset = 0);

    // The part [offset, offset + size) of this source, cut at its end.
    CByteSource Slice(uint64_t offset, uint64_t size) const;

    uint64_t Size() const { return size_; }

    // Copies `count` bytes from `offset`; false, with `dst` unspecified, when
    // any of them lies outside the source or the file cannot be read.
    bool Read(uint64_t offset, void* dst, size_t count) const;
    // Replaces `out` by the `count` bytes at `offset`.
    bool ReadVector(uint64_t offset, size_t count, std::vector<uint8_t>& out) const;

    bool ReadLe16(uint64_t offset, uint16_t& value) const;
    bool ReadLe32(uint64_t offset, uint32_t& value) const;

private:
    bool Contains(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }

    const uint8_t* memory_ = nullptr;
    std::FILE* file_ = nullptr;
    uint64_t base_ = 0;   // of this source within the file
    uint64_t size_ = 0;
};

} // namespace vorlinde
