#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <utility>

// The translation table of one language, read from "lib/l10n/<code>.json".
class AppLocalizations
{
public:
    static inline const QString kAssetDir = QStringLiteral(":/lib/l10n/");

    explicit AppLocalizations(QString languageCode, QString directory = kAssetDir);

    const QString &languageCode() const { return m_language; }
    bool isLoaded() const { return m_strings.has_value(); }

    // Reads and decodes the table; false (and the table stays unset) when
    // the file is missing, not JSON, or not a JSON object.
    bool load();

    // The entry for `key`, or `key` itself; then every "{name}" of `args`
    // replaced in order. Throws AppError while the table is unset.
    QString translate(const QString &key, const QList<std::pair<QString, QString>> &args = {}) const;
    std::optional<QString> tryTranslate(const QString &key,
                                        const QList<std::pair<QString, QString>> &args = {}) const;

private:
    QString m_language;
    QString m_directory;
    std::optional<QHash<QString, QString>> m_strings;
};

// The loader the root installs for the three supported languages.
class AppLocalizationsDelegate
{
public:
    // Supported languages, in the order they are tested and listed.
    static QStringList supportedLanguages() { return {QStringLiteral("ar"), QStringLiteral("en"), QStringLiteral("fa")}; }
    static bool isSupported(const QString &languageCode) { return supportedLanguages().contains(languageCode); }
    // A table for the language, returned whether or not it loaded.
    static AppLocalizations load(const QString &languageCode, const QString &directory = AppLocalizations::kAssetDir);
    static bool shouldReload() { return false; }
};
