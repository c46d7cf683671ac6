#pragma once

#include <string>
#include <string_view>

namespace vorlinde {

// Picture names in world files and pages are often written on Windows, with
// "\" between folders. These helpers accept both separators in stored names
// and produce host paths with "/".

// name with every "\" turned into "/".
std::string ToHostSeparators(std::string_view name);

// True for names that do not depend on a folder: a leading separator, or a
// drive letter followed by ":".
bool IsAbsoluteName(std::string_view name);

// The host path of a stored name: an absolute name as it is (separators
// turned), a relative one joined to folder with "/". An empty folder leaves
// the relative name relative.
std::string ResolvePictureName(std::string_view folder, std::string_view name);
// The same into path, whose storage is reused.
void ResolvePictureName(std::string_view folder, std::string_view name, std::string& path);

// The folder part of a path: everything before its last "/" or "\", "/" for a
// path directly below the root, empty for a bare file name.
std::string FolderOfPath(std::string_view path);

} // namespace vorlinde
