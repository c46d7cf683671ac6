#include "imaging/PackageReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <sys/types.h>

#include "imaging/ChunkChecksum.h"
#include "platform/ByteSource.h"

namespace vorlinde {

namespace {

struct Trailer {
    int32_t checkOffset = 0, entriesOffset = 0, count = 0, magic = 0;
};

struct EntryHeader {
    int32_t id = 0, headerSize = 0, length = 0, checkCount = 0;
};

// Four little-endian fields at `offset`.
bool ReadFields(const CByteSource& package, uint64_t offset, int32_t* fields) {
    uint8_t bytes[16];
    if (!package.Read(offset, bytes, sizeof bytes)) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        fields[i] = LoadLe32Signed(bytes + 4 * i);
    }
    return true;
}

// The trailer, once the file is long enough to hold more than it.
bool ReadTrailer(const CByteSource& package, Trailer& trailer) {
    int32_t fields[4];
    if (package.Size() <= static_cast<uint64_t>(kPackageTrailerSize) ||
        !ReadFields(package, package.Size() - kPackageTrailerSize, fields)) {
        return false;
    }
    trailer = {fields[0], fields[1], fields[2], fields[3]};
    return true;
}

// The header at `position`, which must end by `entriesEnd` (the trailer).
bool ReadEntryHeader(const CByteSource& package, int64_t position, int64_t entriesEnd, EntryHeader& header) {
    int32_t fields[4];
    if (position < 0 || position + kPackageEntryHeaderSize > entriesEnd ||
        !ReadFields(package, static_cast<uint64_t>(position), fields)) {
        return false;
    }
    header = {fields[0], fields[1], fields[2], fields[3]};
    return true;
}

// Where the entry at `position` ends; its length and check count are taken
// as 32-bit values, so the sum cannot wrap in 64 bits.
int64_t EntryEnd(int64_t position, const EntryHeader& header) {
    return position + kPackageEntryHeaderSize + header.length + header.checkCount;
}

// Reads `length` bytes from `offset`, one XOR byte per chunk of `chunkBytes`,
// and compares them with the check bytes stored right after them.
bool ChecksMatch(const CByteSource& package, int64_t offset, int64_t length, int chunkBytes, uint8_t* chunk) {
    const uint64_t checked = static_cast<uint64_t>(length + PackageCheckCount(length, chunkBytes));
    CByteStream stream(package.Slice(static_cast<uint64_t>(offset), checked));
    const size_t chunkSize = static_cast<size_t>(chunkBytes);
    CChunkChecksum computed;
    for (int64_t done = 0; done < length;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunkSize), length - done));
        if (!stream.Read(chunk, n) || !computed.Add(chunk, n)) {
            return false;
        }
        done += static_cast<int64_t>(n);
    }
    const uint8_t* expected = computed.Data();
    for (size_t done = 0; done < computed.Length();) {
        const size_t n = std::min(chunkSize, computed.Length() - done);
        if (!stream.Read(chunk, n) || std::memcmp(chunk, expected + done, n) != 0) {
            return false;
        }
        done += n;
    }
    return true;
}

std::unique_ptr<uint8_t[]> ChunkBuffer(int chunkSize) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(chunkSize)]);
}

// The trailer of a package whose stub's check bytes match, read into `trailer`.
bool VerifyStub(const CByteSource& package, int chunkSize, Trailer& trailer) {
    if (chunkSize <= 0 || !ReadTrailer(package, trailer)) {
        return false;
    }
    if (trailer.checkOffset <= 0 || trailer.magic != kPackageMagic || trailer.count <= 0 || trailer.entriesOffset <= 0) {
        return false;
    }
    // The stub and its check bytes must both be inside the file; reading them
    // would hit the end anyway, this only says so before any work is done.
    const int64_t storedCount = PackageCheckCount(trailer.checkOffset, chunkSize);
    if (static_cast<uint64_t>(trailer.checkOffset) + static_cast<uint64_t>(storedCount) > package.Size()) {
        return false;
    }
    const std::unique_ptr<uint8_t[]> chunk = ChunkBuffer(chunkSize);
    // The stored check bytes follow the stub directly.
    return chunk && ChecksMatch(package, 0, trailer.checkOffset, chunkSize, chunk.get());
}

} // namespace

CPackageReader::CPackageReader(int chunkSize) : chunkSize_(chunkSize) {}

int CPackageReader::Verify(std::FILE* file) const {
    Trailer trailer;
    return file != nullptr && VerifyStub(CByteSource::FromFile(file), chunkSize_, trailer) ? 1 : 0;
}

int CPackageReader::VerifyEntries(std::FILE* file) const {
    if (file == nullptr) {
        return 0;
    }
    const CByteSource package = CByteSource::FromFile(file);
    Trailer trailer;
    if (!VerifyStub(package, chunkSize_, trailer)) {
        return 0;
    }
    const int64_t stubChecksEnd = static_cast<int64_t>(trailer.checkOffset) + PackageCheckCount(trailer.checkOffset, chunkSize_);
    const int64_t entriesEnd = static_cast<int64_t>(package.Size()) - kPackageTrailerSize;
    if (trailer.entriesOffset != stubChecksEnd) {
        return 0;
    }
    const std::unique_ptr<uint8_t[]> chunk = ChunkBuffer(chunkSize_);
    if (!chunk) {
        return 0;
    }
    int64_t position = trailer.entriesOffset;
    for (int32_t i = 0; i < trailer.count; ++i) {
        EntryHeader header;
        if (!ReadEntryHeader(package, position, entriesEnd, header)) {
            return 0;
        }
        if (header.headerSize != kPackageEntryHeaderSize || header.length <= 0 ||
            (header.checkCount != 0 && header.checkCount != PackageCheckCount(header.length, chunkSize_))) {
            return 0;
        }
        const int64_t next = EntryEnd(position, header);
        if (next > entriesEnd) {
            return 0;
        }
        if (header.checkCount > 0 &&
            !ChecksMatch(package, position + kPackageEntryHeaderSize, header.length, chunkSize_, chunk.get())) {
            return 0;
        }
        position = next;
    }
    return position == entriesEnd ? 1 : 0;
}

int CPackageReader::LocateEntry(std::FILE* file, int index, int32_t* length, int32_t* id) const {
    if (file == nullptr || index < 0) {
        return 0;
    }
    const CByteSource package = CByteSource::FromFile(file);
    Trailer trailer;
    if (!ReadTrailer(package, trailer) || trailer.magic != kPackageMagic || trailer.count <= 0 ||
        trailer.entriesOffset <= 0 || index >= trailer.count) {
        return 0;
    }
    // Entries lie between entriesOffset and the trailer. Each one walked must
    // have a positive length and fit there, so the walk only moves forward and
    // ends within the file whatever the headers claim.
    const int64_t entriesEnd = static_cast<int64_t>(package.Size()) - kPackageTrailerSize;
    int64_t position = trailer.entriesOffset;
    for (int i = 0;; ++i) {
        EntryHeader header;
        if (!ReadEntryHeader(package, position, entriesEnd, header) || header.length <= 0 || header.checkCount < 0) {
            return 0;
        }
        const int64_t next = EntryEnd(position, header);
        if (next > entriesEnd) {
            return 0;
        }
        if (i == index) {
            // The stream stands at the entry's first data byte.
            if (fseeko(file, static_cast<off_t>(position + kPackageEntryHeaderSize), SEEK_SET) != 0) {
                return 0;
            }
            if (length != nullptr) {
                *length = header.length;
            }
            if (id != nullptr) {
                *id = header.id;
            }
            return 1;
        }
        position = next;
    }
}

int CPackageReader::SeekEntry(std::FILE* file, int index) const {
    // Relies on LocateEntry reading nothing after the header of the entry it finds.
    return LocateEntry(file, index, nullptr);
}

int CPackageReader::EntryId(std::FILE* file, int index, int32_t* id) const {
    return id == nullptr ? 0 : LocateEntry(file, index, nullptr, id);
}

int CPackageReader::EntrySize(std::FILE* file, int index, int32_t* length) const {
    return length == nullptr ? 0 : LocateEntry(file, index, length);
}

} // namespace vorlinde
