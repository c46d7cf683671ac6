/*
 * Assembles a package file by appending data entries to a copy of a stub file. Callers first queue
 * memory blocks or files, then Build writes the stub, its check bytes, the entries in the order
 * they were added and a closing record of four 32-bit values. Both the stub and the entries pass
 * through one buffer of chunkSize_ bytes, and the checks are computed over the same chunks. An
 * entry that cannot be used is still queued, and it is Build that reports the failure.
 */
#include "imaging/PackageBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

#include "imaging/ChunkChecksum.h"
#include "platform/AtomicFile.h"
#include "platform/FileHandle.h"

namespace vorlinde {

namespace {

using FilePtr = platform::FileHandle;

bool WriteAll(std::FILE* file, const void* bytes, size_t count) {
    return count == 0 || std::fwrite(bytes, 1, count, file) == count;
}

bool WriteLe32Values(std::FILE* file, std::initializer_list<int32_t> values) {
    // Room for four values, the size of both an entry header and the closing record; a longer list
    // needs a larger buffer.
    uint8_t bytes[16];
    size_t used = 0;
    for (int32_t value : values) {
        StoreLe32(bytes + used, static_cast<uint32_t>(value));
        used += 4;
    }
    return WriteAll(file, bytes, used);
}

// Position of the output as a package offset; -1 once it no longer fits the
// format's 32-bit fields.
int64_t PackageOffset(std::FILE* file) {
    const long position = std::ftell(file);
    return position < 0 || position > std::numeric_limits<int32_t>::max() ? -1 : position;
}

// Writing the output over one of the inputs would destroy what is being copied.
bool SameFile(const char* a, const char* b) {
    return platform::SameFile(a, b);
}

} // namespace

CPackageBuilder::CPackageBuilder(int chunkSize) : chunkSize_(chunkSize) {}

CPackageBuilder::~CPackageBuilder() = default;

// A length outside 1 to 2147483647 is not stored, and the Add methods then leave the entry's kind
// unset. The check count announced here must equal the number of bytes WriteEntry later collects,
// since the header is written before the data is read.
CPackageBuilder::EntryDescription CPackageBuilder::Describe(int32_t id, int64_t length, int withChecks) const {
    EntryDescription entry;
    entry.id = id;
    if (length > 0 && length <= std::numeric_limits<int32_t>::max() && chunkSize_ > 0) {
        entry.length = static_cast<int32_t>(length);
        entry.checkCount = withChecks ? static_cast<int32_t>(PackageCheckCount(length, chunkSize_)) : 0;
    }
    return entry;
}

// Only the pointer is kept, so the caller's data must stay alive and unchanged until Build has
// run. The result is 1 even for unusable data.
int CPackageBuilder::AddMemoryEntry(int32_t id, const void* data, int32_t length, int withChecks) {
    EntryDescription entry = Describe(id, length, withChecks);
    if (entry.length > 0 && data != nullptr) {
        entry.data = static_cast<const uint8_t*>(data);
        entry.kind = EntryKind::kMemory;
    }
    entries_.push_back(std::move(entry));
    return 1;
}

int CPackageBuilder::AddFileEntry(int32_t id, const char* path, int withChecks) {
    int64_t length = 0;
    const bool pathFits = path != nullptr && std::strlen(path) <= static_cast<size_t>(kPackageMaxPath);
    if (pathFits) {
        FilePtr file(std::fopen(path, "rb"));
        if (file && std::fseek(file.get(), 0, SEEK_END) == 0) {
            // If ftell fails, its -1 is turned down by Describe like any other length that is not
            // positive.
            length = std::ftell(file.get());
        }
    }
    EntryDescription entry = Describe(id, length, withChecks);
    if (pathFits && entry.length > 0) {
        entry.path = path;
        entry.kind = EntryKind::kFile;
    }
    entries_.push_back(std::move(entry));
    return 1;
}

// Copies the rest of the stub behind its first chunk (`got` bytes already in
// `chunk`), one check byte per chunk.
bool CPackageBuilder::CopyStub(std::FILE* stub, std::FILE* output, uint8_t* chunk, size_t chunkSize, size_t got,
                               CChunkChecksum& checks) {
    for (;;) {
        if (!WriteAll(output, chunk, got) || !checks.Add(chunk, got)) {
            return false;
        }
        // A chunk that is not full was the last one. With 4096-byte chunks a 10000-byte stub goes
        // out as 4096, 4096 and 1808 bytes, and the loop ends without another read.
        got = got == chunkSize ? std::fread(chunk, 1, chunkSize, stub) : 0;
        if (got == 0) {
            return !std::ferror(stub);
        }
    }
}

// Header, data and (when asked for) check bytes of one entry. Exactly
// `length` data bytes, as the header says, even if the file has grown since
// it was measured.
bool CPackageBuilder::WriteEntry(const EntryDescription& entry, std::FILE* output, uint8_t* chunk, size_t chunkSize) {
    // Stays null for a memory entry, which is how the loop below chooses between reading the file
    // and pointing into the caller's data.
    FilePtr source;
    if (entry.kind == EntryKind::kFile) {
        source.reset(std::fopen(entry.path.c_str(), "rb"));
        if (!source) {
            return false;
        }
    }
    if (!WriteLe32Values(output, {entry.id, entry.headerSize, entry.length, entry.checkCount})) {
        return false;
    }
    CChunkChecksum checks;
    for (int64_t done = 0; done < entry.length;) {
        const size_t count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunkSize), entry.length - done));
        const uint8_t* bytes = chunk;
        if (source) {
            // The header already promises entry.length bytes, so a file that has shrunk since it
            // was added fails the build.
            if (std::fread(chunk, 1, count, source.get()) != count) {
                return false;
            }
        } else {
            bytes = entry.data + done;
        }
        if (!WriteAll(output, bytes, count) || (entry.checkCount > 0 && !checks.Add(bytes, count))) {
            return false;
        }
        done += static_cast<int64_t>(count);
    }
    return entry.checkCount == 0 || WriteAll(output, checks.Data(), checks.Length());
}

int CPackageBuilder::Build(const char* stubPath, const char* outputPath) {
    // The entry count is stored as a signed 32-bit value in the closing record, hence the upper
    // limit.
    if (entries_.empty() || stubPath == nullptr || outputPath == nullptr || chunkSize_ <= 0 ||
        entries_.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return 0;
    }
    if (SameFile(stubPath, outputPath)) {
        return 0;
    }
    for (const EntryDescription& entry : entries_) {
        if (entry.kind == EntryKind::kFile && SameFile(entry.path.c_str(), outputPath)) {
            return 0;
        }
    }
    FilePtr stub(std::fopen(stubPath, "rb"));
    if (!stub) {
        return 0;
    }
    const size_t chunkSize = static_cast<size_t>(chunkSize_);
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[chunkSize]);
    if (!chunk) {
        return 0;
    }
    // An empty stub would give a package whose offsets no reader accepts.
    size_t got = std::fread(chunk.get(), 1, chunkSize, stub.get());
    if (got == 0) {
        return 0;
    }
    // Written beside the target and put in its place only when complete.
    platform::CAtomicFile outputFile;
    if (!outputFile.Open(outputPath)) {
        return 0;
    }
    std::FILE* const output = outputFile.Stream();

    CChunkChecksum stubChecks;
    if (!CopyStub(stub.get(), output, chunk.get(), chunkSize, got, stubChecks)) {
        return 0;
    }
    stub.reset();

    // Taken before the check bytes are written, so it equals the stub's length. For a 10000-byte
    // stub in 4096-byte chunks it is 10000, and three check bytes put the first entry at 10003.
    const int64_t checkOffset = PackageOffset(output);
    if (checkOffset < 0 || !WriteAll(output, stubChecks.Data(), stubChecks.Length())) {
        return 0;
    }
    const int64_t entriesOffset = PackageOffset(output);
    if (entriesOffset < 0) {
        return 0;
    }

    // Entries follow each other without gaps, and only the start of the first is recorded.
    // Returning on an unusable entry leaves the output uncommitted.
    for (const EntryDescription& entry : entries_) {
        if (entry.kind == EntryKind::kNotSetUp) {
            return 0;
        }
        if (!WriteEntry(entry, output, chunk.get(), chunkSize)) {
            return 0;
        }
    }

    // Written last, when both offsets are known, so these 16 bytes end the file.
    if (!WriteLe32Values(output, {static_cast<int32_t>(checkOffset), static_cast<int32_t>(entriesOffset),
                                        static_cast<int32_t>(entries_.size()), kPackageMagic})) {
        return 0;
    }
    return outputFile.Commit() ? 1 : 0;
}

} // namespace vorlinde
