#pragma once

#include <string>

namespace vorlinde::platform {

// Full path of the running program's own file (a viewer package carries its
// pictures appended to it); empty when it cannot be found.
std::string ExecutablePath();

// Makes ExecutablePath answer `path` instead (tests stand a package file in
// for the program); an empty path restores the real answer.
void SetExecutablePath(const std::string& path);

} // namespace vorlinde::platform
