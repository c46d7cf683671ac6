#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vorlinde::test {

// A scratch folder for file fixtures, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlinde-test-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data()))
            root_ = made;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Ok() const { return !root_.empty(); }
    std::filesystem::path Root() const { return root_; }
    const std::filesystem::path& Path() const { return root_; }
    std::filesystem::path operator/(const std::string& name) const { return root_ / name; }

    // Writes `bytes` to `relative` (folders are made as needed); its full path.
    std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) const
    {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return file.string();
    }

private:
    std::filesystem::path root_;
};

// Sets (or, with a null value, removes) an environment variable for the life
// of the object and restores its previous state afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name)) {
            hadValue = true;
            previous = old;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (hadValue)
            ::setenv(name.c_str(), previous.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::string previous;
    bool hadValue = false;
};

} // namespace vorlinde::test
