/*
 * One shared object serves the text size to QML, loaded from the preferences when built and
 * written back on each set.
 */
#include "font_size_provider.h"

#include "config/preferences.h"

#include <QCoreApplication>
#include <QQmlEngine>

FontSizeProvider::FontSizeProvider(QObject *parent) : QObject(parent)
{
    _loadFontSize();
}

FontSizeProvider *FontSizeProvider::instance()
{
    // Parented to qApp, so the application object has to exist before the first call.
    static FontSizeProvider *p = new FontSizeProvider(qApp);
    return p;
}

FontSizeProvider *FontSizeProvider::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void FontSizeProvider::_loadFontSize()
{
    bool ok = false;
    const double stored = Preferences::value(kKey).toDouble(&ok);
    // A missing, non-numeric, zero or negative stored value leaves kDefault, 14.
    if (ok && stored > 0)
        m_size = stored;
}

void FontSizeProvider::setFontSize(double size)
{
    m_size = size;
    emit fontSizeChanged();
    Preferences::setValue(kKey, size);
}
