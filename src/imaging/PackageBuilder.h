#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/PackageLayout.h"

namespace vorlinde {

class CChunkChecksum;

// Writes a package: a copy of the stub program followed by its check bytes,
// the entries in the order they were added, and the trailer.
//
// Adding never fails outright: an entry that cannot be set up (length or chunk
// size not positive, no data, path too long, file that cannot be measured) is
// still listed and makes Build fail when it is reached.
class CPackageBuilder {
public:
    explicit CPackageBuilder(int chunkSize = kPackageChunkSize);
    CPackageBuilder(const CPackageBuilder&) = delete;
    CPackageBuilder& operator=(const CPackageBuilder&) = delete;
    ~CPackageBuilder();

    // `data` stays the caller's and must live until Build has run. → 1.
    int AddMemoryEntry(int32_t id, const void* data, int32_t length, int withChecks);
    // Measures the file now and reads it again during Build. → 1.
    int AddFileEntry(int32_t id, const char* path, int withChecks);

    // 1 when the whole package was written to outputPath, else 0. Output
    // written before a failing entry stays on disk.
    int Build(const char* stubPath, const char* outputPath);

private:
    enum class EntryKind { kNotSetUp, kMemory, kFile };

    struct EntryDescription {
        int32_t id = 0;
        int32_t headerSize = kPackageEntryHeaderSize;
        int32_t length = 0;
        int32_t checkCount = 0;
        const uint8_t* data = nullptr;
        std::string path;
        EntryKind kind = EntryKind::kNotSetUp;
    };

    EntryDescription Describe(int32_t id, int64_t length, int withChecks) const;
    static bool CopyStub(std::FILE* stub, std::FILE* output, uint8_t* chunk, size_t chunkSize, size_t got,
                         CChunkChecksum& checks);
    static bool WriteEntry(const EntryDescription& entry, std::FILE* output, uint8_t* chunk, size_t chunkSize);

    std::vector<EntryDescription> entries_;
    int chunkSize_;
};

} // namespace vorlinde
