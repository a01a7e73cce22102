/*
 * Holds the current language code, read from the preferences at construction and written back on
 * each accepted change.
 */
#include "locale_provider.h"

#include "config/preferences.h"
#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QQmlEngine>

LocaleProvider::LocaleProvider(QObject *parent) : QObject(parent)
{
    _loadLocale();
}

LocaleProvider *LocaleProvider::instance()
{
    static LocaleProvider *p = new LocaleProvider(qApp);
    return p;
}

LocaleProvider *LocaleProvider::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void LocaleProvider::_loadLocale()
{
    const QString stored = Preferences::value(kKey).toString();
    // A stored code outside the supported list, such as "de", gives "fa"; the preference itself is
    // left unchanged.
    m_code = AppLocalizationsDelegate::isSupported(stored) ? stored : kDefault;
}

void LocaleProvider::setLocale(const QString &languageCode)
{
    if (!AppLocalizationsDelegate::isSupported(languageCode))
        return;
    // Set before the signal, because LocalizationScope reads languageCode() and isRightToLeft()
    // back while handling it.
    m_code = languageCode;
    emit localeChanged();
    Preferences::setValue(kKey, languageCode);
}
