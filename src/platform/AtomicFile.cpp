/*
 * Replaces a file's content by building the new one in a hidden neighbour and renaming that over
 * the target. Open comes first and makes the temporary file with its stdio stream; Write, or a
 * caller using Stream(), fills it, and Commit ends the sequence. The stream and temporary members
 * record what is still to be closed or unlinked, so the destructor can call Abandon at any stage.
 * The two free functions at the end run the whole sequence on a local object.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vorlinde::platform {

namespace {

// The folder part of a path, with its separator ("" for a bare name).
std::string FolderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new file would get: an existing target's, else the usual one
// under the process's mask (mkstemp makes files for the owner only).
mode_t ModeFor(const std::string& target)
{
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0666
    // & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

CAtomicFile::~CAtomicFile()
{
    Abandon();
}

// Takes the code as an argument because cleanup done before the call may have changed errno.
bool CAtomicFile::Fail(const char* step, int code)
{
    error = std::string(step) + ": " + std::strerror(code);
    spoilt = true;
    return false;
}

bool CAtomicFile::Open(const std::string& path)
{
    // The object can be reused: an unfinished earlier file is dropped and its error forgotten.
    Abandon();
    error.clear();
    spoilt = false;
    target = path;
    if (path.empty() || path.back() == '/')
        return Fail("cannot write", EISDIR);
    // Renaming over a device, a pipe or a folder would replace the node itself.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return Fail("cannot replace it", S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
    // For pics/a.png the pattern is pics/.a.png.XXXXXX. mkstemp overwrites the X's in place, so it
    // needs a writable, null-terminated buffer.
    std::string pattern = FolderPart(path) + "." + NamePart(path) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return Fail("cannot create a file in its folder", errno);
    temporary = name.data();
    ::fchmod(fd, ModeFor(path));
    stream = ::fdopen(fd, "wb");
    if (!stream) {
        // Without a stream the descriptor must be closed here; errno is saved first because close
        // and unlink may change it.
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        temporary.clear();
        return Fail("cannot write", code);
    }
    return true;
}

bool CAtomicFile::Write(const void* data, std::size_t size)
{
    if (!stream)
        return Fail("cannot write", EBADF);
    // A size of 0 succeeds without looking at data. EIO stands in when a short write left errno at
    // 0.
    if (size != 0 && std::fwrite(data, 1, size, stream) != size)
        return Fail("cannot write", errno ? errno : EIO);
    return true;
}

bool CAtomicFile::Commit()
{
    if (!stream)
        return Fail("cannot write", EBADF);
    // A stream error left by a writer that used Stream() directly counts too.
    int code = 0;
    // The flush must precede fsync, which knows nothing of bytes still in the stdio buffer. EINVAL
    // and EROFS mean the file does not support syncing, and do not fail the commit.
    if (std::fflush(stream) != 0 || std::ferror(stream))
        code = errno ? errno : EIO;
    else if (::fsync(::fileno(stream)) != 0 && errno != EINVAL && errno != EROFS)
        code = errno;
    // fclose gives up the stream even when it fails, so the member is cleared first and Abandon
    // cannot close it twice.
    std::FILE* closing = stream;
    stream = nullptr;
    if (std::fclose(closing) != 0 && code == 0)
        code = errno ? errno : EIO;
    if (code == 0 && spoilt) {
        // An earlier write failed: keep its reason.
        ::unlink(temporary.c_str());
        temporary.clear();
        return false;
    }
    if (code != 0) {
        ::unlink(temporary.c_str());
        temporary.clear();
        return Fail("cannot write", code);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        code = errno;
        ::unlink(temporary.c_str());
        temporary.clear();
        return Fail("cannot replace it", code);
    }
    temporary.clear();
    return true;
}

void CAtomicFile::Abandon()
{
    if (stream) {
        std::fclose(stream);
        stream = nullptr;
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error)
{
    CAtomicFile file;
    // Stopping at the first failure keeps its reason: a Commit after a failed Open would overwrite
    // it with EBADF.
    const bool written = file.Open(path) && file.Write(data, size) && file.Commit();
    if (!written && error)
        *error = file.Error();
    return written;
}

bool CopyFileAtomically(const std::string& from, const std::string& to, std::string* error)
{
    if (SameFile(from, to))
        return true;
    std::FILE* source = std::fopen(from.c_str(), "rb");
    if (!source) {
        if (error)
            *error = std::string("cannot read ") + from + ": " + std::strerror(errno);
        return false;
    }
    CAtomicFile file;
    bool copied = file.Open(to);
    std::vector<char> chunk(1 << 16);
    while (copied) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), source);
        if (got == 0)
            break;
        copied = file.Write(chunk.data(), got);
    }
    // fread answers 0 both at the end and on an error, so ferror decides, and must be asked before
    // fclose. Otherwise a partly read source would be committed as a full copy.
    const bool readFailed = std::ferror(source) != 0;
    std::fclose(source);
    if (copied && readFailed) {
        file.Abandon();
        if (error)
            *error = std::string("cannot read ") + from;
        return false;
    }
    copied = copied && file.Commit();
    if (!copied && error)
        *error = file.Error();
    return copied;
}

// Device and inode number together identify a file. A path that stat cannot reach gives false, so
// copying to a new target goes ahead.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first {}, second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace vorlinde::platform
