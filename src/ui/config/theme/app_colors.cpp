/*
 * Holds the light and dark values of the branded colours, blends between two sets and hands a set
 * to QML as a map. The two sets are built on first use and shared by reference, while lerp()
 * returns a new one. The initialisers and lerp() fill the struct by position, so their order must
 * follow the field order in the header.
 */
#include "app_colors.h"

#include "color_scheme.h"

const AppColors &AppColors::light()
{
    static const AppColors c{QColor::fromRgba(0xFF1E1B13), QColor::fromRgba(0xFF4B4739),
                             QColor::fromRgba(0xFFF4EDDF), QColor::fromRgba(0xFF6D5E0F),
                             QColor::fromRgba(0xFF43664E), QColor::fromRgba(0xFF26554A),
                             QColor::fromRgba(0xFF386754), QColor::fromRgba(0xFF2C6A51),
                             QColor::fromRgba(0xFFA9C9C1), QColor::fromRgba(0xFFE0E8E5)};
    return c;
}

const AppColors &AppColors::dark()
{
    // The gradient runs the other way round here: its start is the light theme's end colour
    // (26554A) and its end is the light theme's start (A9C9C1).
    static const AppColors c{QColor::fromRgba(0xFFE8E2D4), QColor::fromRgba(0xFFCDC6B4),
                             QColor::fromRgba(0xFF222017), QColor::fromRgba(0xFFDBC66E),
                             QColor::fromRgba(0xFFA9D0B3), QColor::fromRgba(0xFFA9C9C1),
                             QColor::fromRgba(0xFF67C29D), QColor::fromRgba(0xFF56A482),
                             QColor::fromRgba(0xFF26554A), QColor::fromRgba(0xFF022216)};
    return c;
}

AppColors AppColors::lerp(const AppColors *other, double t) const
{
    if (!other)
        return *this;
    const AppColors &o = *other;
    // Positional as well: swapping two lines would swap two colours without a compile error, and a
    // field missing at the end would be left an invalid QColor.
    return {lerpColor(primaryText, o.primaryText, t),
            lerpColor(secondaryText, o.secondaryText, t),
            lerpColor(cardBackground, o.cardBackground, t),
            lerpColor(accent, o.accent, t),
            lerpColor(iconTint, o.iconTint, t),
            lerpColor(gradientEnd, o.gradientEnd, t),
            lerpColor(brandText, o.brandText, t),
            lerpColor(headerBackground, o.headerBackground, t),
            lerpColor(gradientStart, o.gradientStart, t),
            lerpColor(headerForeground, o.headerForeground, t)};
}

QVariantMap AppColors::toVariantMap() const
{
    // The keys are plain strings that do not follow a renamed field, and a new field is missing
    // from the map until it is added here.
    return {{QStringLiteral("primaryText"), primaryText},
            {QStringLiteral("secondaryText"), secondaryText},
            {QStringLiteral("cardBackground"), cardBackground},
            {QStringLiteral("accent"), accent},
            {QStringLiteral("iconTint"), iconTint},
            {QStringLiteral("gradientEnd"), gradientEnd},
            {QStringLiteral("brandText"), brandText},
            {QStringLiteral("headerBackground"), headerBackground},
            {QStringLiteral("gradientStart"), gradientStart},
            {QStringLiteral("headerForeground"), headerForeground}};
}
