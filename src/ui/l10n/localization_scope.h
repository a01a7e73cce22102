#pragma once

#include "l10n/app_localizations.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;
class LocaleProvider;

// The localisation scope of the whole interface: holds the table of the
// language in force, loads the new table when the language changes, and
// sets the reading direction.
class LocalizationScope : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Bumped whenever the table changes, so bindings that translate
    // re-evaluate (ContextExtension reads it).
    Q_PROPERTY(int revision READ revision NOTIFY tableChanged)
public:
    explicit LocalizationScope(LocaleProvider *locale, QString directory = AppLocalizations::kAssetDir,
                               QObject *parent = nullptr);
    static LocalizationScope *instance();
    static LocalizationScope *create(QQmlEngine *, QJSEngine *);

    int revision() const { return m_revision; }
    const std::optional<AppLocalizations> &table() const { return m_table; }

    // What every screen uses: the translation, or "" when there is no table.
    Q_INVOKABLE QString translate(const QString &key, const QVariantMap &args = {}) const;
    QString translate(const QString &key, const QList<std::pair<QString, QString>> &args) const;

signals:
    void tableChanged();

private:
    void onLocaleChanged();

    LocaleProvider *m_locale;
    QString m_directory;
    std::optional<AppLocalizations> m_table;
    int m_revision = 0;
};
