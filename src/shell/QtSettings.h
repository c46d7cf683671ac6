#pragma once

#include <QSettings>
#include <QString>

#include <memory>

#include "platform/Settings.h"

namespace vorlinde::shell {

// Settings kept by QSettings: the registry on Windows, an INI file under the
// user's configuration folder elsewhere, below the company key "Quenmark" and
// the application "Vorlinde". A value is stored under "<group>/<key>".
class CQtSettings final : public platform::ISettings {
public:
    static constexpr const char* kOrganization = "Quenmark";
    static constexpr const char* kApplication = "Vorlinde";

    // The user's settings in the platform's native format.
    CQtSettings();
    // Settings in an INI file at `path` (tests, portable set-ups).
    explicit CQtSettings(const QString& iniPath);

    std::string GetString(std::string_view group, std::string_view key, std::string_view defaultValue) const override;
    void SetString(std::string_view group, std::string_view key, std::string_view value) override;
    // An integer written here reads back as written; text that is not a whole
    // decimal int (a partial number, one beyond int) answers the default.
    int GetInt(std::string_view group, std::string_view key, int defaultValue) const override;
    void SetInt(std::string_view group, std::string_view key, int value) override;

    // Writes pending changes to the store; false when it could not be written.
    bool Sync();
    QSettings& Store() { return *settings_; }
    QString FileName() const { return settings_->fileName(); }

    // The QSettings key of a group and key. Separators inside either name are
    // replaced, so that no name reaches a group it does not belong to.
    static QString KeyFor(std::string_view group, std::string_view key);

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace vorlinde::shell
