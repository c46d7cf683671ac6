#pragma once

#include <string>
#include <vector>

namespace vorlinde::platform {
class ISettings;
}

namespace vorlinde::shell {

// The File menu's list of recently opened files, newest first, kept in the
// settings beside the viewer's own values.
class CRecentFileList {
public:
    static constexpr int kSize = 4;

    // Puts path first; an entry naming the same file moves up instead of repeating.
    void Add(const std::string& path);
    void Remove(int index);
    const std::vector<std::string>& Entries() const { return entries; }

    void Load(const platform::ISettings& store);
    void Save(platform::ISettings& store) const;

private:
    std::vector<std::string> entries;
};

} // namespace vorlinde::shell
