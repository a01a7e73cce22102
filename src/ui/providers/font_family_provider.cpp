/*
 * Keeps the font family for QML in one shared object: the stored preference is read at
 * construction, and a set updates the member, signals and then writes it back.
 */
#include "font_family_provider.h"

#include "config/preferences.h"

#include <QCoreApplication>
#include <QQmlEngine>

FontFamilyProvider::FontFamilyProvider(QObject *parent) : QObject(parent)
{
    _loadFontFamily();
}

FontFamilyProvider *FontFamilyProvider::instance()
{
    static FontFamilyProvider *p = new FontFamilyProvider(qApp);
    return p;
}

FontFamilyProvider *FontFamilyProvider::create(QQmlEngine *, QJSEngine *)
{
    // The static pointer keeps using this object, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void FontFamilyProvider::_loadFontFamily()
{
    const QVariant v = Preferences::value(kKey);
    if (v.isValid())
        m_family = v.toString();
}

void FontFamilyProvider::setFontFamily(const QString &name)
{
    m_family = name;
    emit fontFamilyChanged();
    Preferences::setValue(kKey, name);
}
