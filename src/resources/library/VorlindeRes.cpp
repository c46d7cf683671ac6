// The entry points of the resource library. Everything handed out is made or
// read on first request and kept until the library is unloaded, so callers
// may hold the pointers; misses are not kept, so asking for ids that do not
// exist costs nothing lasting.

#include <QByteArray>
#include <QResource>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "resources/ResourceFormats.h"
#include "resources/library/LibraryParts.h"

namespace vorlinde::res::library {

namespace {

struct Entry {
    Bytes bytes; // the resource followed by one NUL that the size leaves out
    VorlindeResource resource{};
};

std::mutex& CacheLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::pair<unsigned, unsigned>, std::unique_ptr<Entry>>& Cache()
{
    static std::map<std::pair<unsigned, unsigned>, std::unique_ptr<Entry>> cache;
    return cache;
}

std::map<std::pair<unsigned, std::string>, std::unique_ptr<Entry>>& NamedCache()
{
    static std::map<std::pair<unsigned, std::string>, std::unique_ptr<Entry>> cache;
    return cache;
}

std::unique_ptr<Entry> MakeEntry(Bytes bytes)
{
    auto entry = std::make_unique<Entry>();
    entry->bytes = std::move(bytes);
    const size_t size = entry->bytes.size();
    entry->bytes.push_back(0);
    entry->resource.data = entry->bytes.data();
    entry->resource.size = size;
    return entry;
}

std::optional<Bytes> FromText(std::string_view text)
{
    if (text.data() == nullptr)
        return std::nullopt;
    return Bytes(text.begin(), text.end());
}

// A file compiled into the library by one of its .qrc files.
std::optional<Bytes> FromQtResource(const QString& path)
{
    QResource resource(path);
    if (!resource.isValid())
        return std::nullopt;
    const QByteArray data = resource.uncompressedData();
    if (data.isNull())
        return std::nullopt;
    return Bytes(data.begin(), data.end());
}

// Help page names are plain file names: no folders, nothing that could step
// out of the manual's folder.
bool IsPageName(std::string_view name)
{
    if (name.empty() || name.size() > 64 || name.front() == '.')
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<Bytes> HelpPageList()
{
    const auto list = FromQtResource(QStringLiteral(":/help/pages.txt"));
    return list;
}

std::optional<Bytes> Produce(unsigned kind, unsigned id)
{
    switch (kind) {
    case kResString:
        return FromText(FindString(id));
    case kResBitmap:
        return MakeBitmap(id);
    case kResDialog:
        return FromQtResource(QStringLiteral("%1%2.ui").arg(QLatin1String(kDialogResourcePrefix)).arg(id));
    case kResMenu:
        return FromText(MenuText(id));
    case kResAccelerator:
        return FromText(AcceleratorText(id));
    case kResToolBar:
        return FromText(ToolBarText(id));
    case kResHelp:
        return id == 0 ? HelpPageList() : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

} // namespace vorlinde::res::library

using namespace vorlinde::res::library;

extern "C" VORLINDE_RES_EXPORT const VorlindeResource* VorlindeRes_Find(unsigned kind, unsigned id)
{
    // Made outside the lock: drawing a bitmap may take a while, and two
    // threads making the same resource at once only waste the second copy.
    {
        std::lock_guard<std::mutex> guard(CacheLock());
        auto it = Cache().find({kind, id});
        if (it != Cache().end())
            return &it->second->resource;
    }
    std::optional<Bytes> bytes = Produce(kind, id);
    if (!bytes)
        return nullptr;
    std::lock_guard<std::mutex> guard(CacheLock());
    auto [it, inserted] = Cache().try_emplace({kind, id}, nullptr);
    if (inserted)
        it->second = MakeEntry(std::move(*bytes));
    return &it->second->resource;
}

extern "C" VORLINDE_RES_EXPORT const VorlindeResource* VorlindeRes_FindNamed(unsigned kind, const char* name)
{
    if (kind != vorlinde::res::kResHelp || name == nullptr)
        return nullptr;
    const std::string key(name);
    if (!IsPageName(key))
        return nullptr;
    {
        std::lock_guard<std::mutex> guard(CacheLock());
        auto it = NamedCache().find({kind, key});
        if (it != NamedCache().end())
            return &it->second->resource;
    }
    std::optional<Bytes> bytes = FromQtResource(QStringLiteral(":/help/") + QString::fromLatin1(key.c_str()));
    if (!bytes)
        return nullptr;
    std::lock_guard<std::mutex> guard(CacheLock());
    auto [it, inserted] = NamedCache().try_emplace({kind, key}, nullptr);
    if (inserted)
        it->second = MakeEntry(std::move(*bytes));
    return &it->second->resource;
}

extern "C" VORLINDE_RES_EXPORT unsigned VorlindeRes_FormatVersion(void)
{
    return vorlinde::res::kResFormatVersion;
}
