/*
 * Defines the two fixed themes and the blend between two themes. Each theme joins a colour scheme,
 * the default type scale, the branded colours and a few surface colours; it is built on first use
 * and then returned by const reference, so callers copy it to change fonts.
 */
#include "app_themes.h"

namespace {
QColor c(QRgb argb)
{
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
    return QColor::fromRgba(argb);
}
}

const ColorScheme &AppThemes::_lightColorScheme()
{
    // After isDark the values follow VELORIN_COLOR_ROLES one by one. A role inserted in the middle
    // of that list shifts every later colour here unless its value is inserted at the same place
    // in both schemes.
    static const ColorScheme s{
        false,
        c(0xFF6D5E0F), c(0xFFFFFFFF), c(0xFFF8E287), c(0xFF534600), c(0xFFF8E287), c(0xFFDBC66E),
        c(0xFF221B00), c(0xFF534600), c(0xFF665E40), c(0xFFFFFFFF), c(0xFFEEE2BC), c(0xFF4E472A),
        c(0xFFEEE2BC), c(0xFFD1C6A1), c(0xFF211B04), c(0xFF4E472A), c(0xFF43664E), c(0xFFFFFFFF),
        c(0xFFC5ECCE), c(0xFF2C4E38), c(0xFFC5ECCE), c(0xFFA9D0B3), c(0xFF00210F), c(0xFF2C4E38),
        c(0xFFBA1A1A), c(0xFFFFFFFF), c(0xFFFFDAD6), c(0xFF93000A), c(0xFFFFF9EE), c(0xFF1E1B13),
        c(0xFFE0D9CC), c(0xFFFFF9EE), c(0xFFFFFFFF), c(0xFFFAF3E5), c(0xFFF4EDDF), c(0xFFEEE8DA),
        c(0xFFE8E2D4), c(0xFF4B4739), c(0xFF7C7767), c(0xFFCDC6B4), c(0xFF000000), c(0xFF000000),
        c(0xFF333027), c(0xFFDBC66E), c(0xFF6D5E0F)};
    return s;
}

const ColorScheme &AppThemes::_darkColorScheme()
{
    // The "Fixed" roles have the same values as in the light scheme, and inversePrimary is the
    // light scheme's primary (6D5E0F).
    static const ColorScheme s{
        true,
        c(0xFFDBC66E), c(0xFF3A3000), c(0xFF534600), c(0xFFF8E287), c(0xFFF8E287), c(0xFFDBC66E),
        c(0xFF221B00), c(0xFF534600), c(0xFFD1C6A1), c(0xFF363016), c(0xFF4E472A), c(0xFFEEE2BC),
        c(0xFFEEE2BC), c(0xFFD1C6A1), c(0xFF211B04), c(0xFF4E472A), c(0xFFA9D0B3), c(0xFF143723),
        c(0xFF2C4E38), c(0xFFC5ECCE), c(0xFFC5ECCE), c(0xFFA9D0B3), c(0xFF00210F), c(0xFF2C4E38),
        c(0xFFFFB4AB), c(0xFF690005), c(0xFF93000A), c(0xFFFFDAD6), c(0xFF15130B), c(0xFFE8E2D4),
        c(0xFF15130B), c(0xFF3C3930), c(0xFF100E07), c(0xFF1E1B13), c(0xFF222017), c(0xFF2D2A21),
        c(0xFF38352B), c(0xFFCDC6B4), c(0xFF969080), c(0xFF4B4739), c(0xFF000000), c(0xFF000000),
        c(0xFFE8E2D4), c(0xFF6D5E0F), c(0xFFDBC66E)};
    return s;
}

const ThemeData &AppThemes::lightTheme()
{
    // Scaffold and app bar repeat the scheme's surface, the app bar's foreground its onSurface and
    // the card its surfaceContainer. They are separate literals, so a change to the scheme has to
    // be made here too; the same holds for the dark theme.
    static const ThemeData t{_lightColorScheme(), TextTheme::material3(), AppColors::light(),
                             c(0xFFFFF9EE), c(0xFFFFF9EE), c(0xFF1E1B13), c(0xFFF4EDDF), 1.0};
    return t;
}

const ThemeData &AppThemes::darkTheme()
{
    static const ThemeData t{_darkColorScheme(), TextTheme::material3(), AppColors::dark(),
                             c(0xFF15130B), c(0xFF15130B), c(0xFFE8E2D4), c(0xFF222017), 1.0};
    return t;
}

ThemeData ThemeData::lerp(const ThemeData &a, const ThemeData &b, double t)
{
    // Starting from `b` is what brings its fonts along. Each other field is overwritten below; a
    // new field would jump to b's value at the first frame until it is blended here.
    ThemeData r = b;
    r.colorScheme = ColorScheme::lerp(a.colorScheme, b.colorScheme, t);
    r.appColors = a.appColors.lerp(&b.appColors, t);
    r.scaffoldBackground = lerpColor(a.scaffoldBackground, b.scaffoldBackground, t);
    r.appBarBackground = lerpColor(a.appBarBackground, b.appBarBackground, t);
    r.appBarForeground = lerpColor(a.appBarForeground, b.appBarForeground, t);
    r.cardColor = lerpColor(a.cardColor, b.cardColor, t);
    r.cardElevation = a.cardElevation + (b.cardElevation - a.cardElevation) * t;
    return r;
}
