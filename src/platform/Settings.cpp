/*
 * Keeps typed settings as text in a map and gives the process one current store through an atomic
 * pointer. The ReadSetting and WriteSetting overloads unpack a descriptor and forward to the store
 * they are handed, without consulting the installed one. GetSettings supplies that store, falling
 * back to a single in-memory object while the pointer is null.
 */
#include "platform/Settings.h"

#include <atomic>
#include <charconv>

namespace vorlinde::platform {

namespace {

std::atomic<ISettings*> installedSettings{nullptr};

ISettings& DefaultSettings()
{
    // Created on first use and kept from then on, so values written here reappear when an
    // installed store is later removed.
    static CMemorySettings settings;
    return settings;
}

} // namespace

std::string CMemorySettings::GetString(std::string_view group, std::string_view key,
                                       std::string_view defaultValue) const
{
    auto it = values.find({std::string(group), std::string(key)});
    return it != values.end() ? it->second : std::string(defaultValue);
}

void CMemorySettings::SetString(std::string_view group, std::string_view key, std::string_view value)
{
    values[{std::string(group), std::string(key)}] = std::string(value);
}

int CMemorySettings::GetInt(std::string_view group, std::string_view key, int defaultValue) const
{
    auto it = values.find({std::string(group), std::string(key)});
    if (it == values.end())
        return defaultValue;
    const std::string& text = it->second;
    int value = 0;
    // Parsing "12px" yields 12 but stops at the "p", so the end check rejects it; an empty text or
    // 99999999999 sets error instead.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Partial numbers and values outside int fall back rather than guess.
    if (error != std::errc() || end != text.data() + text.size())
        return defaultValue;
    return value;
}

void CMemorySettings::SetInt(std::string_view group, std::string_view key, int value)
{
    SetString(group, key, std::to_string(value));
}

std::string ReadSetting(const ISettings& settings, const StringSetting& setting)
{
    return settings.GetString(setting.group, setting.key, setting.defaultValue);
}

int ReadSetting(const ISettings& settings, const IntSetting& setting)
{
    return settings.GetInt(setting.group, setting.key, setting.defaultValue);
}

void WriteSetting(ISettings& settings, const StringSetting& setting, std::string_view value)
{
    settings.SetString(setting.group, setting.key, value);
}

void WriteSetting(ISettings& settings, const IntSetting& setting, int value)
{
    settings.SetInt(setting.group, setting.key, value);
}

ISettings* SetSettings(ISettings* settings)
{
    // The raw pointer comes back, null included, so passing it in again restores the earlier
    // state.
    return installedSettings.exchange(settings);
}

ISettings& GetSettings()
{
    ISettings* settings = installedSettings.load();
    return settings ? *settings : DefaultSettings();
}

} // namespace vorlinde::platform
