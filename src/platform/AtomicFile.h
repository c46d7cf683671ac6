#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vorlinde::platform {

// Writes a file so that it appears whole or not at all. The bytes go to a
// temporary file in the target's folder (so the final rename cannot cross
// file systems); Commit flushes, syncs and closes it, checking each step, and
// only then renames it over the target. On any failure, and when the object
// goes without a Commit, the target is left as it was and the temporary file
// is removed.
class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file for `target`. False, with Error(), when it
    // cannot be made (a missing or read-only folder) or when `target` exists
    // but is not a regular file (a device, a pipe, a folder), which would
    // otherwise be replaced as a node.
    bool Open(const std::string& target);
    // The open temporary file for writers that need a stream; null when not open.
    std::FILE* Stream() const { return stream; }
    // Writes all of `size` bytes; false (and the file is spoilt) otherwise.
    bool Write(const void* data, std::size_t size);
    // Completes the file and puts it in the target's place. False, with
    // Error(), when any write, the flush, the sync, the close or the rename
    // failed; the target is then untouched.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Abandon();

    // Why the last step failed, from the system's error text; empty when none did.
    const std::string& Error() const { return error; }
    const std::string& TemporaryPath() const { return temporary; }

private:
    bool Fail(const char* step, int code);

    std::FILE* stream = nullptr;
    std::string target;
    std::string temporary;
    std::string error;
    bool spoilt = false;
};

// Writes `size` bytes as the whole new content of `path` through CAtomicFile.
// False, with *error set when given, on any failure; `path` is then untouched.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);

// Copies the file at `from` to `to` through CAtomicFile: `to` is replaced
// only by a complete copy. Copying a file onto itself changes nothing and
// succeeds. False, with *error set when given, on any failure.
bool CopyFileAtomically(const std::string& from, const std::string& to, std::string* error = nullptr);

// True when both paths name one existing file, also through links and
// different spellings of the same folder.
bool SameFile(const std::string& a, const std::string& b);

} // namespace vorlinde::platform
