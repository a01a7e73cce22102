#pragma once

#include <QColor>
#include <QVariantMap>

// The ten branded colours both themes carry beside the standard roles.
struct AppColors
{
    QColor primaryText;
    QColor secondaryText;
    QColor cardBackground;
    QColor accent;
    QColor iconTint;
    QColor gradientEnd;
    QColor brandText;
    QColor headerBackground;
    QColor gradientStart;
    QColor headerForeground;

    static const AppColors &light();
    static const AppColors &dark();

    // Field by field interpolation towards `other`; without another set of
    // AppColors, this one unchanged.
    AppColors lerp(const AppColors *other, double t) const;

    QVariantMap toVariantMap() const;
    bool operator==(const AppColors &) const = default;
};
