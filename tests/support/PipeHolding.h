#pragma once

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vorlinde::test {

// A stream that cannot seek and does not know its size: a pipe already
// holding bytes, with its writing end closed. Null when the pipe cannot hold
// them all. The caller closes it.
inline std::FILE* PipeHolding(const std::string& bytes)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return nullptr;
    // Room for all of them, so that writing does not wait for a reader.
    if (bytes.size() > 65536 && ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes.size())) < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    bool written = ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(ends[1]);
    if (!written) {
        ::close(ends[0]);
        return nullptr;
    }
    return ::fdopen(ends[0], "rb");
}

} // namespace vorlinde::test
