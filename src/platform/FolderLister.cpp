/*
 * Lists folders through one replaceable lister, with a null atomic pointer standing for the POSIX
 * one. List fills the caller's vector afresh, so earlier contents are lost even when it fails.
 */
#include "platform/FolderLister.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace vorlinde::platform {

namespace {

std::atomic<IFolderLister*> installedLister{nullptr};

IFolderLister& DefaultLister()
{
    static CPosixFolderLister lister;
    return lister;
}

} // namespace

bool CPosixFolderLister::List(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    // c_str() would end at an embedded null character, and opendir would then list a different
    // folder from the one named.
    if (folder.empty() || folder.find('\0') != std::string::npos)
        return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool ok = true;
    for (;;) {
        // readdir answers null both at the end and on an error; errno tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    // An error midway drops the names read so far, so a partial listing is not taken for a whole
    // one.
    if (!ok)
        names.clear();
    return ok;
}

IFolderLister* SetFolderLister(IFolderLister* lister)
{
    return installedLister.exchange(lister);
}

IFolderLister& GetFolderLister()
{
    IFolderLister* lister = installedLister.load();
    return lister ? *lister : DefaultLister();
}

} // namespace vorlinde::platform
