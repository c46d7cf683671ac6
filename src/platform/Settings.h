#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace vorlinde::platform {

// Persistent configuration in named groups of keyed values (the GUI stores it
// with its settings backend, the core and the tests keep it in memory). A value
// that was never written, or that cannot be read as the type asked for,
// answers the caller's default.
class ISettings {
public:
    virtual ~ISettings() = default;
    virtual std::string GetString(std::string_view group, std::string_view key,
                                  std::string_view defaultValue) const = 0;
    virtual void SetString(std::string_view group, std::string_view key, std::string_view value) = 0;
    virtual int GetInt(std::string_view group, std::string_view key, int defaultValue) const = 0;
    virtual void SetInt(std::string_view group, std::string_view key, int value) = 0;
};

// Settings held in memory for the life of the object. Integers are kept as
// their decimal text, so a value written as one type reads back as the other
// the way a registry or settings file would.
class CMemorySettings final : public ISettings {
public:
    std::string GetString(std::string_view group, std::string_view key,
                          std::string_view defaultValue) const override;
    void SetString(std::string_view group, std::string_view key, std::string_view value) override;
    int GetInt(std::string_view group, std::string_view key, int defaultValue) const override;
    void SetInt(std::string_view group, std::string_view key, int value) override;

private:
    std::map<std::pair<std::string, std::string>, std::string> values;
};

// One setting: where it lives and what it is when never written. Each setting
// is defined once, here.
struct StringSetting {
    std::string_view group;
    std::string_view key;
    std::string_view defaultValue;
};

struct IntSetting {
    std::string_view group;
    std::string_view key;
    int defaultValue;
};

// Address of the page the control bar's home-page button requests in the
// background. Empty by default: nothing is sent unless the user configures it.
inline constexpr StringSetting kUsagePingAddress{"Settings", "UsagePingAddress", ""};
// The maker's home page, opened by the control bar's home-page button, and
// the maker's web address behind the about box's link. Empty by default:
// nothing is opened unless the user configures them.
inline constexpr StringSetting kHomePageAddress{"Settings", "HomePageAddress", ""};
inline constexpr StringSetting kMakerWebAddress{"Settings", "WebAddress", ""};

// Megabytes of prepared scene pictures a tour keeps beside the current one,
// decoded ahead for its jumps and kept for returns; 0 keeps none.
inline constexpr IntSetting kPrefetchBudgetMB{"Settings", "PrefetchBudgetMB", 512};

std::string ReadSetting(const ISettings& settings, const StringSetting& setting);
int ReadSetting(const ISettings& settings, const IntSetting& setting);
void WriteSetting(ISettings& settings, const StringSetting& setting, std::string_view value);
void WriteSetting(ISettings& settings, const IntSetting& setting, int value);

// The process-wide settings store, an in-memory one until the application
// installs its own. SetSettings answers the store it replaced (nullptr for the
// in-memory default); nullptr restores the default. The replacement must
// outlive its installation. Used on the user-interface thread only.
ISettings* SetSettings(ISettings* settings);
ISettings& GetSettings();

} // namespace vorlinde::platform
