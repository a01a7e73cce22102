#include "font_registry.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace FontRegistry {

QStringList registerBundledFonts()
{
    static QStringList families;
    if (!families.isEmpty())
        return families;
    const QDir dir(QStringLiteral(":/assets/fonts"));
    for (const QString &file : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        for (const QString &family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family))
                families << family;
    }
    // Roboto has no Arabic script: glyphs it lacks come from Vazirmatn,
    // then Amiri, wherever a style names Roboto alone.
    QFont::insertSubstitutions(QStringLiteral("Roboto"), {QStringLiteral("Vazirmatn"), QStringLiteral("Amiri")});
    QFont::insertSubstitutions(QStringLiteral("Vazirmatn"), {QStringLiteral("Amiri")});
    QFont::insertSubstitutions(QStringLiteral("Amiri"), {QStringLiteral("Vazirmatn")});
    return families;
}

} // namespace FontRegistry
