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

// Sequential, bounded reader over bytes held in memory or in a stdio file.
// Every length it is asked for is checked against what the source still holds
// before anything is allocated or skipped, so a hostile count ends the read
// instead of growing memory or seeking past the end. Numbers are little-endian
// whatever the host.
//
// Once a read or skip runs into the end, the source stays at the end and
// HitEnd() answers true, like a stream's end-of-file flag: the end is seen only
// after a read has run into it.
class CByteStream {
public:
    // The bytes [data, data + size); they must outlive the source.
    static CByteStream FromMemory(const void* data, std::size_t size);
    // The rest of an open binary stream from its current position; the caller
    // keeps and closes the stream. A stream that cannot seek (a pipe) is read
    // in bounded pieces, so its size need not be known.
    static CByteStream FromFile(std::FILE* file);

    CByteStream(CByteStream&&) noexcept = default;
    CByteStream& operator=(CByteStream&&) noexcept = default;

    // Bytes left to read; max() when the stream's size is unknown.
    std::uint64_t Remaining() const;
    bool HitEnd() const { return hitEnd; }

    // Reads exactly size bytes; false (with HitEnd) when fewer are left.
    bool Read(void* destination, std::size_t size);
    bool ReadInt32(std::int32_t& value)
    {
        if (windowSize - position < 4)
            return ReadInt32Slow(value);
        value = DecodeInt32(window + position);
        position += 4;
        return true;
    }
    // Reads size bytes into text, replacing its contents (empty after a
    // failure). No allocation beyond what the source actually delivers.
    bool ReadText(std::string& text, std::uint64_t size);
    // The same, but text keeps only the bytes before the first zero among them.
    bool ReadTerminatedText(std::string& text, std::uint64_t size)
    {
        if (size > windowSize - position)
            return ReadTerminatedTextSlow(text, size);
        // Look for the zero where the bytes are, before copying them.
        const char* start = reinterpret_cast<const char*>(window + position);
        const void* zero = std::memchr(start, 0, static_cast<std::size_t>(size));
        text.assign(start, zero ? static_cast<const char*>(zero) : start + size);
        position += static_cast<std::size_t>(size);
        return true;
    }
    // Moves forward by size bytes; false (with HitEnd) when fewer are left.
    bool Skip(std::uint64_t size);

private:
    static constexpr std::uint64_t kUnknownSize = std::numeric_limits<std::uint64_t>::max();

    CByteStream() = default;
    static std::int32_t DecodeInt32(const std::uint8_t* bytes)
    {
        return LoadLe32Signed(bytes);
    }
    bool ReadInt32Slow(std::int32_t& value);
    bool ReadTerminatedTextSlow(std::string& text, std::uint64_t size);
    // Makes bytes available in the window; false at the end of the stream.
    bool Refill();
    bool Fail();

    // The window [window, window + windowSize) holds the next bytes; for memory
    // it is all the data, for a file the stream's latest buffer load.
    const std::uint8_t* window = nullptr;
    std::size_t windowSize = 0;
    std::size_t position = 0;          // within the window
    std::FILE* file = nullptr;
    std::vector<std::uint8_t> buffer;  // file sources only
    std::uint64_t fileRemaining = 0;   // bytes of the file after the window, or kUnknownSize
    bool hitEnd = false;
};

} // namespace vorlinde
