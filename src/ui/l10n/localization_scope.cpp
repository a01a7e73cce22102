/*
 * Keeps the translation table and the application's layout direction in step with the locale
 * provider. Its change signal leads to onLocaleChanged(), which sets the direction, loads a table
 * when the language differs, then raises the revision and signals. Lookups use whichever table is
 * held at that moment.
 */
#include "localization_scope.h"

#include "locale_provider.h"

#include <QGuiApplication>
#include <QQmlEngine>

LocalizationScope::LocalizationScope(LocaleProvider *locale, QString directory, QObject *parent)
    : QObject(parent), m_locale(locale), m_directory(std::move(directory))
{
    connect(m_locale, &LocaleProvider::localeChanged, this, &LocalizationScope::onLocaleChanged);
    // The provider chose its language in its own constructor, before this connection existed, so
    // the first table needs a direct call.
    onLocaleChanged();
}

LocalizationScope *LocalizationScope::instance()
{
    static LocalizationScope *s = new LocalizationScope(LocaleProvider::instance(), AppLocalizations::kAssetDir, qApp);
    return s;
}

LocalizationScope *LocalizationScope::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void LocalizationScope::onLocaleChanged()
{
    const QString code = m_locale->languageCode();
    if (qGuiApp)
        QGuiApplication::setLayoutDirection(m_locale->isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // A table, once loaded, stays while its language is in force.
    if (m_table && m_table->languageCode() == code && !AppLocalizationsDelegate::shouldReload())
        return;
    if (!AppLocalizationsDelegate::isSupported(code))
        return;
    m_table = AppLocalizationsDelegate::load(code, m_directory);
    // Raised before the signal, so a binding woken by it reads the new number.
    ++m_revision;
    emit tableChanged();
}

QString LocalizationScope::translate(const QString &key, const QList<std::pair<QString, QString>> &args) const
{
    if (!m_table)
        return {};
    return m_table->tryTranslate(key, args).value_or(QString());
}

QString LocalizationScope::translate(const QString &key, const QVariantMap &args) const
{
    // QVariantMap iterates in sorted key order, so placeholders are replaced by name order, not in
    // the order the caller wrote them.
    QList<std::pair<QString, QString>> list;
    for (auto it = args.begin(); it != args.end(); ++it)
        list.append({it.key(), it.value().toString()});
    return translate(key, list);
}
