#include "tour/TourPaths.h"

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

std::string ResolvePictureName(std::string_view folder, std::string_view name)
{
    std::string host = ToHostSeparators(name);
    if (folder.empty() || IsAbsoluteName(host))
        return host;
    std::string joined(folder);
    if (joined.back() != '/')
        joined += '/';
    joined += host;
    return joined;
}

std::string FolderOfPath(std::string_view path)
{
    std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos)
        return {};
    if (cut == 0)
        return "/";
    return ToHostSeparators(path.substr(0, cut));
}

} // namespace vorlinde
