/*
 * Builds packages in memory and takes them apart again, so that tests can compare these bytes with
 * what the builder writes and the reader accepts. A package is a stub, one XOR byte per stub
 * chunk, the entries one after another and a 16-byte trailer, with its numbers stored as
 * little-endian int32. Composing appends in that order; parsing starts from the trailer, because
 * the offsets and the entry count stand there.
 */
#include "imaging/PackageBytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>
#include <unistd.h>

namespace vorlinde::test {

// Takes the highest byte first: 2C A3 56 00 grows from 0x56 to 0x56A3 to 0x56A32C. at() throws if
// the four bytes do not all lie inside the vector.
int32_t GetLe32(const Bytes& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | bytes.at(offset + static_cast<size_t>(i));
    }
    return static_cast<int32_t>(value);
}

void PutLe32(Bytes& bytes, size_t offset, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        bytes.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(bits & 0xFF);
        bits >>= 8;
    }
}

namespace {

void AppendLe32(Bytes& bytes, int32_t value) {
    // Grow first, since PutLe32 only overwrites bytes that exist.
    bytes.resize(bytes.size() + 4);
    PutLe32(bytes, bytes.size() - 4, value);
}

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// Makes no range check: the caller must have shown that offset + length lies within bytes.
Bytes Slice(const Bytes& bytes, size_t offset, size_t length) {
    return Bytes(bytes.begin() + static_cast<ptrdiff_t>(offset),
                 bytes.begin() + static_cast<ptrdiff_t>(offset + length));
}

} // namespace

// Empty data gives no check bytes; 17 bytes give three, the last equal to the 17th byte.
Bytes ChunkXors(const Bytes& data) {
    Bytes xors;
    for (size_t start = 0; start < data.size(); start += kChunk) {
        uint8_t x = 0;
        for (size_t i = start; i < data.size() && i < start + kChunk; ++i) {
            x ^= data[i];
        }
        xors.push_back(x);
    }
    return xors;
}

Bytes Pattern(size_t length, uint8_t seed) {
    // Values 0x60..0x7F: never 0x00, 0x2C, 0xA3 or 0x56, so the magic cannot
    // appear by chance in data and check bytes XOR to 0x00..0x1F or 0x60..0x7F.
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) {
        // The i >> 3 term moves the sequence on at each chunk; without it the bytes would repeat
        // every 32.
        bytes[i] = static_cast<uint8_t>(0x60 + ((i * 13 + seed * 7 + (i >> 3)) & 0x1F));
    }
    return bytes;
}

Bytes ComposePackage(const Bytes& stub, const std::vector<EntryContent>& entries) {
    Bytes file = stub;
    const Bytes stubChecks = ChunkXors(stub);
    Append(file, stubChecks);
    for (const EntryContent& entry : entries) {
        const Bytes checks = entry.withChecks ? ChunkXors(entry.data) : Bytes{};
        AppendLe32(file, entry.id);
        AppendLe32(file, 16);
        AppendLe32(file, static_cast<int32_t>(entry.data.size()));
        AppendLe32(file, static_cast<int32_t>(checks.size()));
        Append(file, entry.data);
        Append(file, checks);
    }
    AppendLe32(file, static_cast<int32_t>(stub.size()));
    // Entries start after the stub's check bytes: a 20-byte stub stores 20 and then 23.
    AppendLe32(file, static_cast<int32_t>(stub.size() + stubChecks.size()));
    AppendLe32(file, static_cast<int32_t>(entries.size()));
    AppendLe32(file, kMagic);
    return file;
}

ParsedPackage ParsePackage(const Bytes& file) {
    ParsedPackage package;
    if (file.size() < 16) {
        return package;
    }
    const size_t trailer = file.size() - 16;
    package.checkOffset = GetLe32(file, trailer);
    package.entriesOffset = GetLe32(file, trailer + 4);
    package.count = GetLe32(file, trailer + 8);
    package.magic = GetLe32(file, trailer + 12);
    // These tests put both slices below inside the file. The casts to size_t need values that are
    // not negative.
    if (package.checkOffset < 0 || package.entriesOffset < package.checkOffset ||
        static_cast<size_t>(package.entriesOffset) > trailer || package.count < 0) {
        return package;
    }
    package.stub = Slice(file, 0, static_cast<size_t>(package.checkOffset));
    package.stubChecks = Slice(file, static_cast<size_t>(package.checkOffset),
                               static_cast<size_t>(package.entriesOffset - package.checkOffset));
    size_t at = static_cast<size_t>(package.entriesOffset);
    for (int32_t i = 0; i < package.count; ++i) {
        ParsedEntry entry;
        // A count larger than the entries present ends here, with ok still false and the entries
        // read so far kept.
        if (at + 16 > trailer) {
            return package;
        }
        entry.headerOffset = at;
        entry.id = GetLe32(file, at);
        entry.headerSize = GetLe32(file, at + 4);
        entry.length = GetLe32(file, at + 8);
        entry.checkCount = GetLe32(file, at + 12);
        at += 16;
        // Negative values go first, because as size_t they would turn huge and could wrap the sum
        // back into range.
        if (entry.length < 0 || entry.checkCount < 0 ||
            at + static_cast<size_t>(entry.length) + static_cast<size_t>(entry.checkCount) > trailer) {
            return package;
        }
        entry.data = Slice(file, at, static_cast<size_t>(entry.length));
        at += static_cast<size_t>(entry.length);
        entry.checks = Slice(file, at, static_cast<size_t>(entry.checkCount));
        at += static_cast<size_t>(entry.checkCount);
        package.entries.push_back(std::move(entry));
    }
    package.ok = at == trailer;
    // Here ok is true only if the last entry ended exactly at the trailer. Magic and header sizes
    // are recorded, not judged.
    return package;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FilePtr StreamOf(const Bytes& bytes) {
    FilePtr file(std::tmpfile());
    if (!file || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())) {
        throw std::runtime_error("cannot make a temporary stream");
    }
    // C requires repositioning between writing to a stream and reading from it.
    std::rewind(file.get());
    return file;
}

} // namespace vorlinde::test
