#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"

namespace vorlinde {

// The one bounded byte reader family: CByteSource reads a run of bytes by
// offset, CByteStream reads a source in order. Numbers are little-endian
// whatever the host.

// A read-only run of bytes that parsers address by offset: a block of memory,
// an open file, or a slice of either (a package entry). Every read is checked
// against the run's end; nothing outside it is ever touched. Copies are cheap
// and share the underlying memory or file, which must outlive them.
class CByteSource {
public:
    static constexpr uint64_t kUnknownSize = std::numeric_limits<uint64_t>::max();

    CByteSource() = default;

    static CByteSource FromMemory(const void* data, size_t size);
    // The file from `offset` to its end (the file's size is measured once).
    // A file whose size cannot be measured gives an empty source.
    static CByteSource FromFile(std::FILE* file, uint64_t offset = 0);
    // The rest of an open file from where it stands. One whose size cannot be
    // measured (a pipe) gives a source of kUnknownSize that only ReadSome
    // reads, in order: random access refuses it.
    static CByteSource FromRestOfFile(std::FILE* file);

    // The part [offset, offset + size) of this source, cut at its end; empty
    // for a source of unknown size.
    CByteSource Slice(uint64_t offset, uint64_t size) const;

    uint64_t Size() const { return size_; }
    // The bytes in place when the source is memory; null for a file.
    const uint8_t* Memory() const { return memory_; }

    // Copies `count` bytes from `offset`; false, with `dst` unspecified, when
    // any of them lies outside the source or the file cannot be read.
    bool Read(uint64_t offset, void* dst, size_t count) const;
    // Replaces `out` by the `count` bytes at `offset`.
    bool ReadVector(uint64_t offset, size_t count, std::vector<uint8_t>& out) const;

    bool ReadLe16(uint64_t offset, uint16_t& value) const;
    bool ReadLe32(uint64_t offset, uint32_t& value) const;

    // Copies up to `count` bytes from `offset`, as many as the source holds
    // there; fewer when the file ends early. A source of unknown size is read
    // where its file stands, so its reader must ask for offsets in order.
    size_t ReadSome(uint64_t offset, void* dst, size_t count) const;

private:
    bool Contains(uint64_t offset, uint64_t count) const
    {
        return size_ != kUnknownSize && offset <= size_ && count <= size_ - offset;
    }

    const uint8_t* memory_ = nullptr;
    std::FILE* file_ = nullptr;
    uint64_t base_ = 0;   // of this source within the file
    uint64_t size_ = 0;
};

// Sequential reader over a source. Every length it is asked for is checked
// against what the source still holds before anything is allocated or
// skipped, so a hostile count ends the read instead of growing memory or
// seeking past the end. A source of unknown size (a pipe) is read in bounded
// pieces, and texts grow only by what has arrived.
//
// Once a read or skip runs into the end, the stream stays at the end and
// HitEnd() answers true, like a stream's end-of-file flag: the end is seen only
// after a read has run into it.
class CByteStream {
public:
    // The source from its start. Its file must outlive the stream; a pipe
    // must be read by nothing else meanwhile.
    explicit CByteStream(const CByteSource& source);
    // The bytes [data, data + size); they must outlive the stream.
    static CByteStream FromMemory(const void* data, size_t size)
    {
        return CByteStream(CByteSource::FromMemory(data, size));
    }
    // The rest of an open binary stream from its current position; the caller
    // keeps and closes the stream. A stream that cannot seek (a pipe) is read
    // in bounded pieces, so its size need not be known.
    static CByteStream FromFile(std::FILE* file) { return CByteStream(CByteSource::FromRestOfFile(file)); }

    CByteStream(CByteStream&&) noexcept = default;
    CByteStream& operator=(CByteStream&&) noexcept = default;

    // Bytes left to read; CByteSource::kUnknownSize when the source's size is unknown.
    uint64_t Remaining() const;
    bool HitEnd() const { return hitEnd; }

    // Reads exactly size bytes; false (with HitEnd) when fewer are left.
    bool Read(void* destination, size_t size);
    bool ReadInt32(int32_t& value)
    {
        if (windowSize - position < 4)
            return ReadInt32Slow(value);
        value = LoadLe32Signed(window + position);
        position += 4;
        return true;
    }
    // Reads size bytes into text, replacing its contents (empty after a
    // failure). No allocation beyond what the source actually delivers.
    bool ReadText(std::string& text, uint64_t size);
    // The same, but text keeps only the bytes before the first zero among them.
    bool ReadTerminatedText(std::string& text, uint64_t size)
    {
        if (size > windowSize - position)
            return ReadTerminatedTextSlow(text, size);
        // Look for the zero where the bytes are, before copying them.
        const char* start = reinterpret_cast<const char*>(window + position);
        const void* zero = std::memchr(start, 0, static_cast<size_t>(size));
        text.assign(start, zero ? static_cast<const char*>(zero) : start + size);
        position += static_cast<size_t>(size);
        return true;
    }
    // Moves forward by size bytes; false (with HitEnd) when fewer are left.
    bool Skip(uint64_t size);

private:
    bool ReadInt32Slow(int32_t& value);
    bool ReadTerminatedTextSlow(std::string& text, uint64_t size);
    // Makes the next bytes of a file source the window; false at its end.
    bool Refill();
    bool Fail();

    // The window [window, window + windowSize) holds the bytes at windowOffset
    // of the source: for memory all of them, for a file the latest piece read.
    const uint8_t* window = nullptr;
    size_t windowSize = 0;
    size_t position = 0;  // within the window
    uint64_t windowOffset = 0;
    uint64_t end = 0;     // nothing at or after it is read; kUnknownSize for a pipe
    CByteSource source;
    std::vector<uint8_t> buffer;  // file sources only
    bool hitEnd = false;
};

} // namespace vorlinde
