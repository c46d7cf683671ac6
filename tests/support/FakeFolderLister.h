#pragma once

// A folder lister for tests: folders are name lists held in memory, listed in
// the order given, so a test decides what a folder holds at every moment.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FolderLister.h"
#include "support/ScopedService.h"

namespace vorlinde::test {

class FakeFolderLister final : public platform::IFolderLister {
public:
    bool List(const std::string& folder, std::vector<std::string>& names) override
    {
        listed.push_back(folder);
        names.clear();
        const auto found = folders.find(folder);
        if (found == folders.end() || unreadable.count(folder))
            return false;
        names = found->second;
        return true;
    }

    // Folder (as listed: with its trailing "/") → entry names.
    std::map<std::string, std::vector<std::string>> folders;
    // Folders that exist but cannot be read.
    std::set<std::string> unreadable;
    // Every folder asked for, in order.
    std::vector<std::string> listed;
};

using ScopedFolderLister = ScopedService<platform::IFolderLister, platform::SetFolderLister>;

} // namespace vorlinde::test
