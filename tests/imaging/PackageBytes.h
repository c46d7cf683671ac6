#pragma once

// A small package writer and parser written straight from the file layout,
// independent of the production code, so that tests compare two readings of
// the format rather than the code with itself.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "support/TempFolder.h"

namespace vorlinde::test {

using Bytes = std::vector<uint8_t>;

inline constexpr int32_t kMagic = 0x56A32C;
inline constexpr size_t kChunk = 8;

struct EntryContent {
    int32_t id = 1;
    Bytes data;
    bool withChecks = false;
};

struct ParsedEntry {
    size_t headerOffset = 0;  // file offset of the entry's header
    int32_t id = 0;
    int32_t headerSize = 0;
    int32_t length = 0;
    int32_t checkCount = 0;
    Bytes data;
    Bytes checks;
};

struct ParsedPackage {
    bool ok = false;
    int32_t checkOffset = 0;
    int32_t entriesOffset = 0;
    int32_t count = 0;
    int32_t magic = 0;
    Bytes stub;
    Bytes stubChecks;
    std::vector<ParsedEntry> entries;
};

int32_t GetLe32(const Bytes& bytes, size_t offset);
void PutLe32(Bytes& bytes, size_t offset, int32_t value);

// One XOR byte per 8-byte chunk, the last chunk shorter.
Bytes ChunkXors(const Bytes& data);

// Deterministic filler whose bytes avoid 0 and every byte of the magic.
Bytes Pattern(size_t length, uint8_t seed);

Bytes ComposePackage(const Bytes& stub, const std::vector<EntryContent>& entries);
ParsedPackage ParsePackage(const Bytes& file);

// Files.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadFile(const std::filesystem::path& path);

using FilePtr = platform::FileHandle;

// An anonymous stream holding the bytes, positioned at its start.
FilePtr StreamOf(const Bytes& bytes);

} // namespace vorlinde::test
