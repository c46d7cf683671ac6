/*
 * Gives parsers bounds-checked access to a memory block or an open file through one interface. The
 * factories and Slice fix a start and a size; the other reads go through Read, which checks the
 * range and then copies from memory or seeks and reads the file. Offsets are relative to the
 * source's own start.
 */
#include "imaging/ByteSource.h"

#include <cstring>
#include <limits>
#include <new>
#include <sys/types.h>

namespace vorlinde {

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
    if (!file)
        return source;
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
        return source;
    const off_t end = ftello(file);
    fseeko(file, here, SEEK_SET);
    // The fields are filled in only after every check, so an offset past the end of the file
    // yields an empty source.
    if (end < 0 || static_cast<uint64_t>(end) < offset)
        return source;
    source.file_ = file;
    source.base_ = offset;
    source.size_ = static_cast<uint64_t>(end) - offset;
    return source;
}

CByteSource CByteSource::Slice(uint64_t offset, uint64_t size) const
{
    CByteSource slice = *this;
    // The offset is clamped first so that size_ - offset cannot wrap. From 100 bytes, a slice at
    // 90 of size 20 gets 10 bytes, and one at 120 is empty.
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

bool CByteSource::Read(uint64_t offset, void* dst, size_t count) const
{
    if (!Contains(offset, count))
        return false;
    if (count == 0)
        return true;
    if (memory_) {
        std::memcpy(dst, memory_ + offset, count);
        return true;
    }
    if (!file_)
        return false;
    // Copies and slices share one file position, so each file read seeks first and leaves the
    // position moved.
    const uint64_t at = base_ + offset;
    if (at > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) || fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0)
        return false;
    return std::fread(dst, 1, count, file_) == count;
}

bool CByteSource::ReadVector(uint64_t offset, size_t count, std::vector<uint8_t>& out) const
{
    // Checked before the resize, so a count larger than the source allocates nothing and leaves
    // `out` as it was.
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
    uint8_t bytes[2];
    if (!Read(offset, bytes, sizeof bytes))
        return false;
    value = LoadLe16(bytes);
    return true;
}

bool CByteSource::ReadLe32(uint64_t offset, uint32_t& value) const
{
    uint8_t bytes[4];
    if (!Read(offset, bytes, sizeof bytes))
        return false;
    value = LoadLe32(bytes);
    return true;
}

} // namespace vorlinde
