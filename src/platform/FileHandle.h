#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace vorlinde::platform {

// Closes a stdio stream when its owner goes; the one closer every reader and
// writer of files uses.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen, owned; null when the file cannot be opened.
inline FileHandle OpenFile(const std::string& path, const char* mode)
{
    return FileHandle(std::fopen(path.c_str(), mode));
}

} // namespace vorlinde::platform
