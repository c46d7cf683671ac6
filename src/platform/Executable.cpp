/*
 * Finds the program's own file through the /proc/self/exe link, unless a path has been set to
 * answer instead. That path is kept unlocked in a function-local static, where empty means none.
 */
#include "platform/Executable.h"

#include <filesystem>
#include <system_error>

namespace vorlinde::platform {

namespace {
std::string& OverridePath()
{
    static std::string path;
    return path;
}
} // namespace

std::string ExecutablePath()
{
    if (!OverridePath().empty())
        return OverridePath();
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

void SetExecutablePath(const std::string& path)
{
    OverridePath() = path;
}

} // namespace vorlinde::platform
