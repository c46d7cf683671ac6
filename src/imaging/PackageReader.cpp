/*
 * Decides whether a file ends in a sound package and finds entries inside it by walking their
 * headers. The work starts from the file's length and the trailer at its end, which tells how long
 * the stub is and where the entries begin. VerifyEntries builds on Verify and then walks the
 * entries, while the three lookups share the walk in LocateEntry, which compares no check bytes
 * and does not call Verify. No result is kept between calls: the object holds just the chunk size,
 * and the stream's position carries the state from one helper to the next, so the order of seeks
 * and reads matters.
 */
#include "imaging/PackageReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "imaging/ChunkChecksum.h"

namespace vorlinde {

namespace {

// Length of a seekable stream, or -1.
int64_t StreamLength(std::FILE* file) {
    // Leaves the stream at its end, so callers have to seek before they read.
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const long length = std::ftell(file);
    return length < 0 ? -1 : length;
}

bool SeekTo(std::FILE* file, int64_t position) {
    // The upper bound matters where long is 32 bits wide: without it the cast could turn a large
    // position into a different one.
    return position >= 0 && position <= std::numeric_limits<long>::max() &&
           std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

bool ReadExact(std::FILE* file, uint8_t* bytes, size_t count) {
    // A short read counts as failure, so callers never work on a partly filled buffer.
    return std::fread(bytes, 1, count, file) == count;
}

// Reads `count` little-endian values ending `fromEnd` bytes before the end.
bool ReadTail(std::FILE* file, int64_t length, int fromEnd, int32_t* values, int count) {
    // The buffer limits `count` to four values; callers pass 4 for the whole trailer or 3 to leave
    // out checkOffset.
    uint8_t bytes[kPackageTrailerSize];
    if (!SeekTo(file, length - fromEnd) || !ReadExact(file, bytes, static_cast<size_t>(count) * 4)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        values[i] = LoadLe32Signed(bytes + 4 * i);
    }
    return true;
}

// Reads `length` bytes from the stream's position, one XOR byte per chunk,
// and compares them with the check bytes stored right after them.
bool ChecksMatch(std::FILE* file, int64_t length, size_t chunkSize, uint8_t* chunk) {
    // The data has to be consumed completely first, because that is what brings the stream to the
    // stored check bytes. With 20 data bytes and a chunk size of 8 the chunks are 8, 8 and 4 bytes
    // long, giving three check bytes to compare.
    CChunkChecksum computed;
    for (int64_t done = 0; done < length;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunkSize), length - done));
        if (!ReadExact(file, chunk, n) || !computed.Add(chunk, n)) {
            return false;
        }
        done += static_cast<int64_t>(n);
    }
    const uint8_t* expected = computed.Data();
    // The chunk buffer is reused for the stored check bytes, which is why they too are read in
    // pieces of at most `chunkSize`.
    for (size_t done = 0; done < computed.Length();) {
        const size_t n = std::min(chunkSize, computed.Length() - done);
        if (!ReadExact(file, chunk, n) || std::memcmp(chunk, expected + done, n) != 0) {
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

CPackageReader::CPackageReader(int chunkSize) : chunkSize_(chunkSize) {}

int CPackageReader::Verify(std::FILE* file) const {
    if (file == nullptr || chunkSize_ <= 0) {
        return 0;
    }
    const int64_t length = StreamLength(file);
    // Also catches the -1 of a stream that cannot be measured.
    if (length <= kPackageTrailerSize) {
        return 0;
    }
    int32_t trailer[4];
    if (!ReadTail(file, length, kPackageTrailerSize, trailer, 4)) {
        return 0;
    }
    const int32_t checkOffset = trailer[0];
    const int32_t entriesOffset = trailer[1];
    const int32_t count = trailer[2];
    // A package without entries is refused here, so a result of 1 implies at least one entry.
    if (checkOffset <= 0 || trailer[3] != kPackageMagic || count <= 0 || entriesOffset <= 0) {
        return 0;
    }
    // The stub and its check bytes must both be inside the file; reading them
    // would hit the end anyway, this only says so before any work is done.
    const int64_t storedCount = PackageCheckCount(checkOffset, chunkSize_);
    if (static_cast<int64_t>(checkOffset) + storedCount > length) {
        return 0;
    }

    const size_t chunkSize = static_cast<size_t>(chunkSize_);
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[chunkSize]);
    if (!chunk || !SeekTo(file, 0)) {
        return 0;
    }
    // The stored check bytes follow the stub directly.
    return ChecksMatch(file, checkOffset, chunkSize, chunk.get()) ? 1 : 0;
}

int CPackageReader::VerifyEntries(std::FILE* file) const {
    // Beyond checking the stub, this guarantees a positive chunk size and positive trailer values,
    // which the code below uses without testing them again.
    if (Verify(file) != 1) {
        return 0;
    }
    const int64_t fileLength = StreamLength(file);
    int32_t trailer[4];
    if (!ReadTail(file, fileLength, kPackageTrailerSize, trailer, 4)) {
        return 0;
    }
    // With a stub of 20 bytes and a chunk size of 8 the checks end at 20 + 3 = 23, and the entries
    // must start exactly there.
    const int64_t stubChecksEnd = static_cast<int64_t>(trailer[0]) + PackageCheckCount(trailer[0], chunkSize_);
    const int64_t entriesEnd = fileLength - kPackageTrailerSize;
    if (trailer[1] != stubChecksEnd) {
        return 0;
    }
    const size_t chunkSize = static_cast<size_t>(chunkSize_);
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[chunkSize]);
    if (!chunk) {
        return 0;
    }
    int64_t position = trailer[1];
    for (int32_t i = 0; i < trailer[2]; ++i) {
        uint8_t header[kPackageEntryHeaderSize];
        if (position + kPackageEntryHeaderSize > entriesEnd || !SeekTo(file, position) ||
            !ReadExact(file, header, sizeof header)) {
            return 0;
        }
        const int32_t headerSize = LoadLe32Signed(header + 4);
        const int32_t dataLength = LoadLe32Signed(header + 8);
        const int32_t checkCount = LoadLe32Signed(header + 12);
        if (headerSize != kPackageEntryHeaderSize || dataLength <= 0 ||
            (checkCount != 0 && checkCount != PackageCheckCount(dataLength, chunkSize_))) {
            return 0;
        }
        // The sum is 64 bits wide because `position` is, so large header values cannot wrap it. An
        // entry at 23 with 10 data bytes and 2 check bytes ends at 23 + 16 + 10 + 2 = 51.
        const int64_t next = position + kPackageEntryHeaderSize + dataLength + checkCount;
        if (next > entriesEnd) {
            return 0;
        }
        // The stream still stands right after the header, where ChecksMatch expects the data.
        // Entries without check bytes are stepped over with their data unread.
        if (checkCount > 0 && !ChecksMatch(file, dataLength, chunkSize, chunk.get())) {
            return 0;
        }
        position = next;
    }
    // Bytes left between the last entry and the trailer make the package fail.
    return position == entriesEnd ? 1 : 0;
}

// Shared walk of the lookups; either output may be null. The header size field and chunkSize_ play
// no part in it, so lookups work whatever chunk size the reader was given.
int CPackageReader::LocateEntry(std::FILE* file, int index, int32_t* length, int32_t* id) const {
    if (file == nullptr || index < 0) {
        return 0;
    }
    const int64_t fileLength = StreamLength(file);
    // Only the last three trailer values are needed here. A file of 13 to 15 bytes passes this
    // test but fails in the loop, where entriesEnd is negative.
    if (fileLength <= 12) {
        return 0;
    }
    int32_t tail[3];
    if (!ReadTail(file, fileLength, 12, tail, 3)) {
        return 0;
    }
    const int32_t entriesOffset = tail[0];
    const int32_t count = tail[1];
    if (tail[2] != kPackageMagic || count <= 0 || entriesOffset <= 0 || index >= count) {
        return 0;
    }
    // Entries lie between entriesOffset and the trailer. Each one walked must
    // have a positive length and fit there, so the walk only moves forward and
    // ends within the file whatever the headers claim.
    const int64_t entriesEnd = fileLength - kPackageTrailerSize;
    int64_t position = entriesOffset;
    // No end condition is needed: `index` is below `count`, and the walk leaves either at that
    // entry or at the first header that does not fit.
    for (int i = 0;; ++i) {
        uint8_t header[kPackageEntryHeaderSize];
        if (position + kPackageEntryHeaderSize > entriesEnd || !SeekTo(file, position) ||
            !ReadExact(file, header, sizeof header)) {
            return 0;
        }
        const int32_t dataLength = LoadLe32Signed(header + 8);
        const int32_t checkCount = LoadLe32Signed(header + 12);
        if (dataLength <= 0 || checkCount < 0) {
            return 0;
        }
        const int64_t next = position + kPackageEntryHeaderSize + dataLength + checkCount;
        if (next > entriesEnd) {
            return 0;
        }
        if (i == index) {
            if (length != nullptr) {
                *length = dataLength;
            }
            if (id != nullptr) {
                *id = LoadLe32Signed(header);
            }
            return 1;  // the stream stands right after the header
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
