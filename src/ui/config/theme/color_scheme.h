#pragma once

#include <QColor>
#include <QVariantMap>

// Every Material 3 colour role the program's two schemes define.
#define VELORIN_COLOR_ROLES(X)                                                                     \
    X(primary) X(onPrimary) X(primaryContainer) X(onPrimaryContainer) X(primaryFixed)              \
    X(primaryFixedDim) X(onPrimaryFixed) X(onPrimaryFixedVariant) X(secondary) X(onSecondary)      \
    X(secondaryContainer) X(onSecondaryContainer) X(secondaryFixed) X(secondaryFixedDim)           \
    X(onSecondaryFixed) X(onSecondaryFixedVariant) X(tertiary) X(onTertiary) X(tertiaryContainer)  \
    X(onTertiaryContainer) X(tertiaryFixed) X(tertiaryFixedDim) X(onTertiaryFixed)                 \
    X(onTertiaryFixedVariant) X(error) X(onError) X(errorContainer) X(onErrorContainer) X(surface) \
    X(onSurface) X(surfaceDim) X(surfaceBright) X(surfaceContainerLowest) X(surfaceContainerLow)   \
    X(surfaceContainer) X(surfaceContainerHigh) X(surfaceContainerHighest) X(onSurfaceVariant)     \
    X(outline) X(outlineVariant) X(shadow) X(scrim) X(inverseSurface) X(inversePrimary)            \
    X(surfaceTint)

struct ColorScheme
{
    bool isDark = false;
#define VELORIN_DECLARE(name) QColor name;
    VELORIN_COLOR_ROLES(VELORIN_DECLARE)
#undef VELORIN_DECLARE

    // Roles missing from Material 3's first release, kept for older code.
    QColor surfaceVariant() const { return surfaceContainerHighest; }

    static ColorScheme lerp(const ColorScheme &a, const ColorScheme &b, double t);
    // The roles by name, plus "surfaceVariant" and "brightness".
    QVariantMap toVariantMap() const;

    bool operator==(const ColorScheme &) const = default;
};

// Channel-by-channel (alpha, red, green, blue) interpolation at fraction t.
QColor lerpColor(const QColor &a, const QColor &b, double t);
// The colour with its alpha replaced by `opacity` of full opacity.
QColor withOpacity(const QColor &c, double opacity);
