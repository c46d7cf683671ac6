/*
 * Parsers get checked access to memory, files and pipes here, by offset or in order. An offset
 * read passes a bounds check and then ReadSome, which copies from memory or seeks the shared FILE
 * and calls fread. The sequential stream serves reads from a window: the whole block for memory,
 * or a buffer that Refill loads through ReadSome. When the bytes run out, Fail pins the stream at
 * its end. Since slices and copies share one FILE and its position, file reads must not overlap
 * between threads.
 */
#include "platform/ByteSource.h"

#include <algorithm>
#include <new>
#include <sys/types.h>

namespace vorlinde {

namespace {

constexpr size_t kFileWindow = 64 * 1024;
constexpr uint64_t kUnknownSize = CByteSource::kUnknownSize;

// Where the file stands and where it ends, its position kept; false when it
// cannot be measured, as a pipe cannot.
bool Measure(std::FILE* file, uint64_t& here, uint64_t& end)
{
    // The position is put back before `last` is tested, so a failed size query still leaves the
    // file where the caller had it.
    const off_t at = ftello(file);
    if (at < 0 || fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t last = ftello(file);
    if (fseeko(file, at, SEEK_SET) != 0 || last < 0)
        return false;
    here = static_cast<uint64_t>(at);
    end = static_cast<uint64_t>(last);
    return true;
}

// A little-endian number of `Size` bytes, which `read` fetches.
template <size_t Size, class Number, class ReadBytes>
bool ReadNumber(Number& value, Number (*load)(const uint8_t*), ReadBytes read)
{
    // `value` is assigned only after all bytes have arrived, so a failed read leaves the caller's
    // number as it was.
    uint8_t bytes[Size];
    if (!read(bytes, Size))
        return false;
    value = load(bytes);
    return true;
}

// Stands in for the window of a stream without bytes, so that it never
// points nowhere.
constexpr uint8_t kNoBytes[1] = {};

} // namespace

CByteSource CByteSource::FromMemory(const void* data, size_t size)
{
    CByteSource source;
    if (data) {
        source.memory_ = static_cast<const uint8_t*>(data);
        source.size_ = size;
    }
    return source;
}

CByteSource CByteSource::FromFile(std::FILE* file, uint64_t offset)
{
    CByteSource source;
    uint64_t here = 0, end = 0;
    // An offset equal to the end is accepted and gives an empty source; one past it would make the
    // subtraction below wrap to a huge size.
    if (!file || !Measure(file, here, end) || end < offset)
        return source;
    source.file_ = file;
    source.base_ = offset;
    source.size_ = end - offset;
    return source;
}

CByteSource CByteSource::FromRestOfFile(std::FILE* file)
{
    CByteSource source;
    if (!file)
        return source;
    uint64_t here = 0, end = 0;
    source.file_ = file;
    if (!Measure(file, here, end)) {
        source.size_ = kUnknownSize;
    } else {
        source.base_ = here;
        source.size_ = end >= here ? end - here : 0;
    }
    // Clears end-of-file and error marks left from earlier use of the file or from the attempt to
    // measure it.
    std::clearerr(file);
    return source;
}

CByteSource CByteSource::Slice(uint64_t offset, uint64_t size) const
{
    if (size_ == kUnknownSize)
        return CByteSource();
    CByteSource slice = *this;
    // Both values are clamped by subtraction, because offset + size could overflow. Of a 100-byte
    // source, Slice(90, 20) keeps 10 bytes, and Slice(120, 5) moves the offset to 100 and keeps
    // none.
    if (offset > size_)
        offset = size_;
    if (size > size_ - offset)
        size = size_ - offset;
    if (memory_)
        slice.memory_ = memory_ + offset;
    else
        slice.base_ = base_ + offset;
    slice.size_ = size;
    return slice;
}

size_t CByteSource::ReadSome(uint64_t offset, void* dst, size_t count) const
{
    if (size_ != kUnknownSize) {
        if (offset >= size_)
            return 0;
        count = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
    }
    if (count == 0)
        return 0;
    if (memory_) {
        std::memcpy(dst, memory_ + offset, count);
        return count;
    }
    if (!file_)
        return 0;
    // A file of unknown size cannot seek: it is read where it stands. One
    // read in order already stands at the offset; asking saves stdio a seek
    // of the system's file, which it makes even to where it is.
    if (size_ != kUnknownSize) {
        // `offset` counts from this source's start, so a slice adds its base to get the place in
        // the file. A place that off_t cannot hold is refused before the cast could change it.
        const uint64_t at = base_ + offset;
        if (at > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
            return 0;
        if (ftello(file_) != static_cast<off_t>(at) && fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0)
            return 0;
    }
    return std::fread(dst, 1, count, file_);
}

bool CByteSource::Read(uint64_t offset, void* dst, size_t count) const
{
    // ReadSome may deliver less than asked, for instance when the file has shrunk since it was
    // measured, so the count is compared as well as the range.
    return Contains(offset, count) && ReadSome(offset, dst, count) == count;
}

bool CByteSource::ReadVector(uint64_t offset, size_t count, std::vector<uint8_t>& out) const
{
    // The range is checked before the resize, so a false count cannot allocate more than the
    // source's size. If the later read fails, `out` keeps its new length with unspecified
    // contents.
    if (!Contains(offset, count))
        return false;
    try {
        out.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return Read(offset, out.data(), count);
}

bool CByteSource::ReadLe16(uint64_t offset, uint16_t& value) const
{
    return ReadNumber<2>(value, LoadLe16, [&](uint8_t* bytes, size_t count) { return Read(offset, bytes, count); });
}

bool CByteSource::ReadLe32(uint64_t offset, uint32_t& value) const
{
    return ReadNumber<4>(value, LoadLe32, [&](uint8_t* bytes, size_t count) { return Read(offset, bytes, count); });
}

CByteStream::CByteStream(const CByteSource& from) : window(kNoBytes), end(from.Size()), source(from)
{
    if (source.Memory()) {
        window = source.Memory();
        windowSize = static_cast<size_t>(end);
    } else if (end != 0) {
        // A 100-byte file gets a 100-byte buffer; an unknown size, being the largest uint64_t,
        // gets the full 64 KiB. windowSize stays 0, so the first read that needs bytes calls
        // Refill.
        buffer.resize(static_cast<size_t>(std::min<uint64_t>(kFileWindow, end)));
        window = buffer.data();
    }
}

uint64_t CByteStream::Remaining() const
{
    if (end == kUnknownSize)
        return kUnknownSize;
    return end - windowOffset - position;
}

bool CByteStream::Fail()
{
    // Stay at the end: nothing after a failed read is ever delivered.
    position = windowSize;
    if (end != kUnknownSize)
        end = windowOffset + windowSize;
    hitEnd = true;
    return false;
}

bool CByteStream::Refill()
{
    // Memory sources have no buffer, so their window is never replaced. A false answer leaves
    // hitEnd to the caller, which reports the end through Fail.
    if (hitEnd || buffer.empty())
        return false;
    const uint64_t next = windowOffset + windowSize;
    size_t want = buffer.size();
    if (end != kUnknownSize) {
        if (next >= end)
            return false;
        want = static_cast<size_t>(std::min<uint64_t>(want, end - next));
    }
    const size_t got = source.ReadSome(next, buffer.data(), want);
    windowOffset = next;
    windowSize = got;
    position = 0;
    if (end != kUnknownSize && got < want)
        end = next + got;  // a file that shrank ends here
    return got > 0;
}

bool CByteStream::Read(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    // A known size is checked up front, so an oversized request copies nothing. With an unknown
    // size the loop may fill part of the destination before it fails.
    if (size > Remaining())
        return Fail();
    while (size > 0) {
        if (position == windowSize && !Refill())
            return Fail();
        const size_t take = std::min(size, windowSize - position);
        std::memcpy(out, window + position, take);
        out += take;
        position += take;
        size -= take;
    }
    return true;
}

bool CByteStream::ReadInt32Slow(int32_t& value)
{
    return ReadNumber<4>(value, LoadLe32Signed, [this](uint8_t* bytes, size_t count) { return Read(bytes, count); });
}

bool CByteStream::ReadText(std::string& text, uint64_t size)
{
    // A text wholly inside the window is copied at once. A size of 0 ends here too, even at the
    // end of the stream, and does not set hitEnd.
    if (size <= windowSize - position) {
        text.assign(reinterpret_cast<const char*>(window + position), static_cast<size_t>(size));
        position += static_cast<size_t>(size);
        return true;
    }
    text.clear();
    if (size > Remaining())
        return Fail();
    // Grow only by what has arrived, so a source of unknown size cannot make
    // a false length allocate.
    while (size > 0) {
        if (position == windowSize && !Refill()) {
            text.clear();
            return Fail();
        }
        const size_t take = static_cast<size_t>(std::min<uint64_t>(size, windowSize - position));
        text.append(reinterpret_cast<const char*>(window + position), take);
        position += take;
        size -= take;
    }
    return true;
}

bool CByteStream::ReadTerminatedTextSlow(std::string& text, uint64_t size)
{
    // All `size` bytes are consumed even when a zero comes early, so the next read starts after
    // the whole field.
    if (!ReadText(text, size))
        return false;
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return true;
}

bool CByteStream::Skip(uint64_t size)
{
    if (size > Remaining())
        return Fail();
    const uint64_t inWindow = windowSize - position;
    if (size <= inWindow) {
        position += static_cast<size_t>(size);
        return true;
    }
    if (end != kUnknownSize) {
        // A source read by offset: the next piece starts past the skipped bytes.
        windowOffset += position + size;
        windowSize = 0;
        position = 0;
        return true;
    }
    // A pipe is read through.
    size -= inWindow;
    position = windowSize;
    while (size > 0) {
        if (!Refill())
            return Fail();
        const size_t take = static_cast<size_t>(std::min<uint64_t>(size, windowSize));
        position = take;
        size -= take;
    }
    return true;
}

} // namespace vorlinde
