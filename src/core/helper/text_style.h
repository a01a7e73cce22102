#pragma once

#include <QColor>
#include <QString>
#include <optional>

// The style of a run of styled text. Each style sets only some properties;
// merging one style onto another takes what the merged one sets.
struct TextStyle
{
    std::optional<QColor> color;
    std::optional<QColor> background;
    std::optional<double> fontSize;
    std::optional<double> lineHeight; // a multiple of the font size
    std::optional<int> weight;        // 400 normal, 700 bold
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<QString> fontFamily;

    TextStyle merged(const TextStyle &over) const
    {
        TextStyle s = *this;
        if (over.color) s.color = over.color;
        if (over.background) s.background = over.background;
        if (over.fontSize) s.fontSize = over.fontSize;
        if (over.lineHeight) s.lineHeight = over.lineHeight;
        if (over.weight) s.weight = over.weight;
        if (over.italic) s.italic = over.italic;
        if (over.underline) s.underline = over.underline;
        if (over.fontFamily) s.fontFamily = over.fontFamily;
        return s;
    }

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

// What the annotation styles take from the theme in force. Roles that a
// theme may lack are optional; a style then uses the role named after it.
struct StyleTheme
{
    QColor primary;
    QColor onPrimary;
    std::optional<QColor> primaryContainer;
    std::optional<QColor> onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    std::optional<QColor> secondaryContainer;
    std::optional<QColor> onSecondaryContainer;
    QColor surface;
    QColor onSurface;
    std::optional<QColor> surfaceVariant;
    std::optional<QColor> onSurfaceVariant;
    // The font size of the theme's medium body style.
    double bodyMediumSize = 16;

    friend bool operator==(const StyleTheme &, const StyleTheme &) = default;
};
