/*
 * Holds the theme mode in one shared object for QML, reading it from the preferences at
 * construction and saving it on each real change.
 */
#include "theme_provider.h"

#include "config/preferences.h"

#include <QCoreApplication>
#include <QQmlEngine>

ThemeProvider::ThemeProvider(QObject *parent) : QObject(parent)
{
    _loadThemeMode();
}

ThemeProvider *ThemeProvider::instance()
{
    static ThemeProvider *p = new ThemeProvider(qApp);
    return p;
}

ThemeProvider *ThemeProvider::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void ThemeProvider::_loadThemeMode()
{
    // Read at construction, so the first frame already has the stored mode.
    bool ok = false;
    const int stored = Preferences::value(kKey).toInt(&ok);
    // A value that is no number, or one outside 0 to 2, keeps System.
    if (ok && stored >= System && stored <= Dark)
        m_mode = stored;
}

void ThemeProvider::toggleTheme(int mode)
{
    if (mode == m_mode || mode < System || mode > Dark)
        return;
    m_mode = mode;
    // The preference is written before the signal, so handlers run after the save.
    _saveThemeMode();
    emit themeModeChanged();
}

void ThemeProvider::_saveThemeMode()
{
    Preferences::setValue(kKey, m_mode);
}
