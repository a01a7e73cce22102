#pragma once

#include <QFont>
#include <QVariantMap>

#define VELORIN_TEXT_STYLES(X)                                                                     \
    X(displayLarge) X(displayMedium) X(displaySmall) X(headlineLarge) X(headlineMedium)            \
    X(headlineSmall) X(titleLarge) X(titleMedium) X(titleSmall) X(bodyLarge) X(bodyMedium)         \
    X(bodySmall) X(labelLarge) X(labelMedium) X(labelSmall)

// The Material 3 type scale as fonts.
struct TextTheme
{
#define VELORIN_DECLARE(name) QFont name;
    VELORIN_TEXT_STYLES(VELORIN_DECLARE)
#undef VELORIN_DECLARE

    // Material 3's default scale in the program's default family.
    static TextTheme material3();

    // Headline styles take `family`; body styles take `family` and `size`;
    // everything else stays as it is.
    TextTheme withFonts(const QString &family, double size) const;

    // The families a style asks for: the chosen one first, then families
    // that carry Arabic-script glyphs, so Persian and Arabic never show boxes.
    static QStringList familiesFor(const QString &family);

    QVariantMap toVariantMap() const;
};
