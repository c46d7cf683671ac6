#pragma once

#include <cstdint>
#include <cstdio>

#include "imaging/PackageLayout.h"

namespace vorlinde {

// Checks a package and finds its entries by position, on a stream opened for
// binary reading (the caller opens and closes it; the position is changed).
// The stream must be able to seek: a pipe is refused.
//
// Every value taken from the file is checked against the file's own length
// before it is used: a damaged or hostile file gives 0, and nothing here
// allocates or seeks beyond what the file holds.
class CPackageReader {
public:
    explicit CPackageReader(int chunkSize = kPackageChunkSize);
    ~CPackageReader() = default;

    // 1 when the trailer is sound and the stub's check bytes match.
    int Verify(std::FILE* file) const;

    // 1 when, beyond Verify, the entries fill the space between the stub's
    // check bytes and the trailer exactly (as many as the trailer counts, each
    // with header size 16, a positive length and either no check bytes or one
    // per chunk), and the check bytes of every entry that carries them match.
    // A viewer running a package uses it: the format itself leaves entry
    // checks to the reader.
    int VerifyEntries(std::FILE* file) const;

    // 1 with the stream at the first data byte of entry `index`.
    int SeekEntry(std::FILE* file, int index) const;

    // 1 with the entry's data length in `length`.
    int EntrySize(std::FILE* file, int index, int32_t* length) const;

    // 1 with the id the entry's header carries (entries are found by position;
    // the id says what the writer put there).
    int EntryId(std::FILE* file, int index, int32_t* id) const;

private:
    int LocateEntry(std::FILE* file, int index, int32_t* length, int32_t* id = nullptr) const;

    int chunkSize_;
};

} // namespace vorlinde
