/*
 * Serves sequential reads from a window of bytes, which is the whole block for memory and the
 * latest buffer load for a file. Read, ReadText and Skip use up the window first and call Refill
 * when more is needed. Requests are measured against Remaining, and a request that cannot be met
 * goes through Fail, which leaves the source at its end.
 */
#include "tour/ByteStream.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>

namespace vorlinde {

namespace {

constexpr std::size_t kFileWindow = 64 * 1024;

} // namespace

CByteStream CByteStream::FromMemory(const void* data, std::size_t size)
{
    CByteStream source;
    source.window = static_cast<const std::uint8_t*>(data);
    source.windowSize = data ? size : 0;
    return source;
}

CByteStream CByteStream::FromFile(std::FILE* file)
{
    CByteStream source;
    if (!file)
        return source;
    source.file = file;
    source.fileRemaining = kUnknownSize;
    source.buffer.resize(kFileWindow);
    // The buffer is not resized after this, so window stays valid. Moving the object keeps it
    // valid too, since a moved vector hands over its storage.
    source.window = source.buffer.data();
    off_t start = ::ftello(file);
    // If the end cannot be found, the size simply stays unknown and reading goes on piece by
    // piece.
    if (start >= 0 && ::fseeko(file, 0, SEEK_END) == 0) {
        off_t end = ::ftello(file);
        if (end >= start)
            source.fileRemaining = static_cast<std::uint64_t>(end - start);
        // Without the way back the stream no longer stands at its data, so the source counts as
        // empty.
        if (::fseeko(file, start, SEEK_SET) != 0)
            source.fileRemaining = 0;
    }
    std::clearerr(file);
    return source;
}

std::uint64_t CByteStream::Remaining() const
{
    std::uint64_t inWindow = windowSize - position;
    // Tested before the sum, because adding the window's bytes to the maximum value would wrap to
    // a small number.
    if (fileRemaining == kUnknownSize)
        return kUnknownSize;
    return inWindow + fileRemaining;
}

bool CByteStream::Fail()
{
    // Stay at the end: nothing after a failed read is ever delivered.
    position = windowSize;
    // An unknown size stays unknown, so Remaining still answers the maximum; it is hitEnd that
    // keeps Refill from reading again.
    fileRemaining = file && fileRemaining == kUnknownSize ? kUnknownSize : 0;
    hitEnd = true;
    return false;
}

bool CByteStream::Refill()
{
    // Call this only once the window is used up, because the load overwrites the buffer.
    if (!file || hitEnd || fileRemaining == 0)
        return false;
    std::size_t want = buffer.size();
    // With 100000 bytes left, the first load takes 65536 and the second asks for just the
    // remaining 34464.
    if (fileRemaining != kUnknownSize)
        want = static_cast<std::size_t>(std::min<std::uint64_t>(want, fileRemaining));
    std::size_t got = std::fread(buffer.data(), 1, want, file);
    window = buffer.data();
    windowSize = got;
    position = 0;
    if (fileRemaining != kUnknownSize)
        fileRemaining = got == want ? fileRemaining - got : 0;  // a file that shrank ends here
    return got > 0;
}

bool CByteStream::Read(void* destination, std::size_t size)
{
    std::uint8_t* out = static_cast<std::uint8_t*>(destination);
    // A known size refuses the read before anything is copied. With an unknown size, destination
    // may be partly filled when the read fails.
    if (size > Remaining())
        return Fail();
    while (size > 0) {
        if (position == windowSize && !Refill())
            return Fail();
        std::size_t take = std::min(size, windowSize - position);
        std::memcpy(out, window + position, take);
        out += take;
        position += take;
        size -= take;
    }
    return true;
}

bool CByteStream::ReadInt32Slow(std::int32_t& value)
{
    std::uint8_t bytes[4];
    if (!Read(bytes, sizeof bytes))
        return false;
    value = DecodeInt32(bytes);
    return true;
}

bool CByteStream::ReadText(std::string& text, std::uint64_t size)
{
    if (size <= windowSize - position) {
        text.assign(reinterpret_cast<const char*>(window + position), static_cast<std::size_t>(size));
        position += static_cast<std::size_t>(size);
        return true;
    }
    text.clear();
    if (size > Remaining())
        return Fail();
    // Grow only by what has arrived, so a stream of unknown size cannot make
    // a false length allocate.
    while (size > 0) {
        if (position == windowSize && !Refill()) {
            text.clear();
            return Fail();
        }
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, windowSize - position));
        text.append(reinterpret_cast<const char*>(window + position), take);
        position += take;
        size -= take;
    }
    return true;
}

bool CByteStream::ReadTerminatedTextSlow(std::string& text, std::uint64_t size)
{
    if (!ReadText(text, size))
        return false;
    // The whole field has been consumed by now, so the next read starts after it even though the
    // text is cut at the zero.
    std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return true;
}

bool CByteStream::Skip(std::uint64_t size)
{
    if (size > Remaining())
        return Fail();
    std::uint64_t inWindow = windowSize - position;
    if (size <= inWindow) {
        position += static_cast<std::size_t>(size);
        return true;
    }
    size -= inWindow;
    position = windowSize;
    // The stdio position is already at the end of the window, so only the part beyond it is
    // sought: skipping 100 bytes with 30 in the window seeks 70. The size check above matters
    // here, since fseeko can succeed past the end of a file.
    if (fileRemaining != kUnknownSize && size <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) &&
        ::fseeko(file, static_cast<off_t>(size), SEEK_CUR) == 0) {
        fileRemaining -= size;
        return true;
    }
    // A stream that cannot seek is read through.
    while (size > 0) {
        if (!Refill())
            return Fail();
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, windowSize));
        // The last load may hold more than is skipped; its remaining bytes stay in the window for
        // the next read.
        position = take;
        size -= take;
    }
    return true;
}

} // namespace vorlinde
