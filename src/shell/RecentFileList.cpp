/*
 * Keeps a short list of distinct paths, newest first, and moves it to and from numbered settings
 * entries. Add and Load both skip empty and repeated paths, and Load replaces what the list held
 * before. Changes reach the settings only through Save.
 */
#include "shell/RecentFileList.h"

#include <algorithm>

#include "platform/Settings.h"
#include "shell/AppSettings.h"

namespace vorlinde::shell {

namespace {

std::string EntryKey(int index) { return "File" + std::to_string(index + 1); }

} // namespace

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    // With A, B, C, D in the list, adding C gives C, A, B, D, and adding E gives E, A, B, C.
    entries.erase(std::remove(entries.begin(), entries.end(), path), entries.end());
    entries.insert(entries.begin(), path);
    if (entries.size() > size_t(kSize))
        entries.resize(kSize);
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < int(entries.size()))
        entries.erase(entries.begin() + index);
}

void CRecentFileList::Load(const platform::ISettings& store)
{
    entries.clear();
    for (int i = 0; i < kSize; ++i) {
        std::string path = store.GetString(settings::kRecentFileGroup, EntryKey(i), "");
        if (!path.empty() && std::find(entries.begin(), entries.end(), path) == entries.end())
            entries.push_back(std::move(path));
    }
}

void CRecentFileList::Save(platform::ISettings& store) const
{
    // Unused slots are written as empty text, so a list that became shorter leaves no old path for
    // the next Load.
    for (int i = 0; i < kSize; ++i)
        store.SetString(settings::kRecentFileGroup, EntryKey(i), i < int(entries.size()) ? entries[i] : "");
}

} // namespace vorlinde::shell
