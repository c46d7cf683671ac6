/*
 * Makes a uniquely named folder under the system's temporary directory on construction, hands out
 * paths inside it, and deletes the tree on destruction.
 */
#pragma once

// A scratch folder for file fixtures, removed with everything in it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlinde::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlinde-test-XXXXXX").string();
        // mkdtemp fills in the six X's within the buffer itself, so pattern must be writable; on
        // failure it returns null and root_ stays empty, which Ok() reports.
        if (char* made = mkdtemp(pattern.data()))
            root_ = made;
    }
    ~TempDir()
    {
        // Passing an error_code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }
    // A copy's destructor would delete the folder the original still uses.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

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
            // Empty input still leaves a zero-length file, already created by fopen.
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return file.string();
    }

private:
    std::filesystem::path root_;
};

} // namespace vorlinde::testing
