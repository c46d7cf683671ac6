#pragma once

#include <filesystem>
#include <system_error>

namespace vorlinde::test {

// Puts the process's current directory back where it was when the object
// was made; optionally moves it to folder first.
class ScopedCurrentDirectory {
public:
    ScopedCurrentDirectory() : saved(std::filesystem::current_path()) {}
    explicit ScopedCurrentDirectory(const std::filesystem::path& folder) : ScopedCurrentDirectory()
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(saved, ignored);
    }
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::filesystem::path saved;
};

} // namespace vorlinde::test
