/*
 * Turns picture names as stored in worlds and pages into host paths by editing text alone, without
 * asking the file system. The ResolvePictureName that returns a string wraps the one that fills a
 * caller's string.
 */
#include "tour/TourPaths.h"

#include <cstring>

namespace vorlinde {

std::string ToHostSeparators(std::string_view name)
{
    std::string host(name);
    for (char& c : host)
        if (c == '\\')
            c = '/';
    return host;
}

bool IsAbsoluteName(std::string_view name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return true;
    bool letter = name.size() >= 2 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return letter && name[1] == ':';
}

// Neither view may point into path, which is emptied before they are read.
void ResolvePictureName(std::string_view folder, std::string_view name, std::string& path)
{
    path.clear();
    if (!folder.empty() && !IsAbsoluteName(name)) {
        path.append(folder);
        if (path.back() != '/')
            path += '/';
    }
    // Only the appended name is converted, the folder stays as given: "/t" and "a\b.jpg" give
    // "/t/a/b.jpg".
    std::size_t start = path.size();
    path.append(name);
    char* at = path.data() + start;
    char* end = path.data() + path.size();
    while ((at = static_cast<char*>(std::memchr(at, '\\', static_cast<std::size_t>(end - at)))) != nullptr)
        *at++ = '/';
}

std::string ResolvePictureName(std::string_view folder, std::string_view name)
{
    std::string path;
    ResolvePictureName(folder, name, path);
    return path;
}

std::string FolderOfPath(std::string_view path)
{
    std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos)
        return {};
    // Cutting at 0 would leave an empty string, which stands for no folder.
    if (cut == 0)
        return "/";
    return ToHostSeparators(path.substr(0, cut));
}

} // namespace vorlinde
