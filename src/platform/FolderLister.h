#pragma once

#include <string>
#include <vector>

namespace vorlinde::platform {

// Reads the names of a folder's entries. Folder browsing lists through this
// seam so that tests can stand a folder in for the disk.
class IFolderLister {
public:
    virtual ~IFolderLister() = default;
    // The names of folder's entries (files, folders and the rest, without "."
    // and ".."), in the order the file system gives them. False, with names
    // left empty, when the folder cannot be read.
    virtual bool List(const std::string& folder, std::vector<std::string>& names) = 0;
};

// Lists with opendir and readdir.
class CPosixFolderLister final : public IFolderLister {
public:
    bool List(const std::string& folder, std::vector<std::string>& names) override;
};

// The process-wide lister, the POSIX one unless another is installed.
// SetFolderLister answers the lister it replaced (nullptr for the default);
// nullptr restores the default. The replacement must outlive its installation.
IFolderLister* SetFolderLister(IFolderLister* lister);
IFolderLister& GetFolderLister();

} // namespace vorlinde::platform
