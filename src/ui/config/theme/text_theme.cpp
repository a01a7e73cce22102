/*
 * Builds the default type scale, derives copies with the user's fonts and exports the styles by
 * name. Both the defaults and the copies get their families from familiesFor(), so the fallback
 * fonts are present in either case.
 */
#include "text_theme.h"

namespace {
QFont style(double pixelSize, QFont::Weight weight, double letterSpacing)
{
    QFont f;
    f.setFamilies(TextTheme::familiesFor(QStringLiteral("Roboto")));
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

void setFamily(QFont &f, const QString &family)
{
    f.setFamilies(TextTheme::familiesFor(family));
}
}

QStringList TextTheme::familiesFor(const QString &family)
{
    // A chosen family that is itself a fallback is not listed twice: "Amiri" gives Amiri,
    // Vazirmatn.
    QStringList families{family};
    for (const QString &fallback : {QStringLiteral("Vazirmatn"), QStringLiteral("Amiri")})
        if (!families.contains(fallback))
            families << fallback;
    return families;
}

TextTheme TextTheme::material3()
{
    TextTheme t;
    t.displayLarge = style(57, QFont::Normal, -0.25);
    t.displayMedium = style(45, QFont::Normal, 0);
    t.displaySmall = style(36, QFont::Normal, 0);
    t.headlineLarge = style(32, QFont::Normal, 0);
    t.headlineMedium = style(28, QFont::Normal, 0);
    t.headlineSmall = style(24, QFont::Normal, 0);
    t.titleLarge = style(22, QFont::Normal, 0);
    t.titleMedium = style(16, QFont::Medium, 0.15);
    t.titleSmall = style(14, QFont::Medium, 0.1);
    t.bodyLarge = style(16, QFont::Normal, 0.5);
    t.bodyMedium = style(14, QFont::Normal, 0.25);
    t.bodySmall = style(12, QFont::Normal, 0.4);
    t.labelLarge = style(14, QFont::Medium, 0.1);
    t.labelMedium = style(12, QFont::Medium, 0.5);
    t.labelSmall = style(11, QFont::Medium, 0.5);
    return t;
}

TextTheme TextTheme::withFonts(const QString &family, double size) const
{
    TextTheme t = *this;
    // The pointers lead into the copy `t`, so the original scale stays unchanged.
    for (QFont *f : {&t.headlineLarge, &t.headlineMedium, &t.headlineSmall})
        setFamily(*f, family);
    // The three body styles all get the same size, replacing their 16, 14 and 12, but keep their
    // weight and letter spacing. A size of 15 is set as 15 pixels; 15.5 becomes 11.625 points,
    // which is 15.5 pixels at 96 dots per inch.
    for (QFont *f : {&t.bodyLarge, &t.bodyMedium, &t.bodySmall}) {
        setFamily(*f, family);
        // Pixel sizes are integers in QFont; point sizes keep fractions.
        if (size == qRound(size))
            f->setPixelSize(qRound(size));
        else
            f->setPointSizeF(size * 72.0 / 96.0);
    }
    return t;
}

QVariantMap TextTheme::toVariantMap() const
{
    QVariantMap m;
// Walks the same list that declares the fields, so a style added there appears in the map under
// its own name.
#define VELORIN_PUT(name) m.insert(QStringLiteral(#name), name);
    VELORIN_TEXT_STYLES(VELORIN_PUT)
#undef VELORIN_PUT
    return m;
}
