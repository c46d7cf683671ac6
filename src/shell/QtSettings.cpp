/*
 * Stores strings and integers in QSettings under a two-part key. Reads and writes both build that
 * key with KeyFor, so they agree on the cleaned names. A read gives the caller's default when the
 * value is missing or cannot be used. Writes may stay pending inside QSettings until it flushes
 * them itself or Sync is called.
 */
#include "shell/QtSettings.h"

#include <charconv>

namespace vorlinde::shell {

namespace {

// A slash starts a new group in a QSettings key, so it must not survive inside a name: group
// "View" with key "a/b" is stored as "View/a_b".
QString Name(std::string_view text)
{
    QString name = QString::fromUtf8(text.data(), qsizetype(text.size()));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

} // namespace

CQtSettings::CQtSettings()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication)))
{
}

CQtSettings::CQtSettings(const QString& iniPath) : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

QString CQtSettings::KeyFor(std::string_view group, std::string_view key)
{
    return Name(group) + QLatin1Char('/') + Name(key);
}

std::string CQtSettings::GetString(std::string_view group, std::string_view key, std::string_view defaultValue) const
{
    const QVariant value = settings_->value(KeyFor(group, key));
    if (!value.isValid() || !value.canConvert<QString>())
        return std::string(defaultValue);
    return value.toString().toStdString();
}

void CQtSettings::SetString(std::string_view group, std::string_view key, std::string_view value)
{
    settings_->setValue(KeyFor(group, key), QString::fromUtf8(value.data(), qsizetype(value.size())));
}

int CQtSettings::GetInt(std::string_view group, std::string_view key, int defaultValue) const
{
    const QVariant value = settings_->value(KeyFor(group, key));
    if (!value.isValid())
        return defaultValue;
    // The native stores hand back ints (registry numbers) or text (INI files);
    // both go through their decimal text so the rules are the same.
    const std::string text = value.toString().toStdString();
    int number = 0;
    // The end test refuses trailing text and from_chars skips no leading blanks: "12" gives 12,
    // while "12px", " 12" and "99999999999" give the default.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return defaultValue;
    return number;
}

void CQtSettings::SetInt(std::string_view group, std::string_view key, int value)
{
    settings_->setValue(KeyFor(group, key), value);
}

bool CQtSettings::Sync()
{
    // sync() returns nothing, so the result comes from status(), which keeps the first error met;
    // an earlier failure also makes this false.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

} // namespace vorlinde::shell
