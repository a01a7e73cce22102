#pragma once

#include "app_colors.h"
#include "color_scheme.h"
#include "text_theme.h"

// One of the two fixed themes, or a copy of one with the chosen fonts.
struct ThemeData
{
    ColorScheme colorScheme;
    TextTheme textTheme;
    AppColors appColors;
    QColor scaffoldBackground;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor cardColor;
    double cardElevation = 1.0;

    bool isDark() const { return colorScheme.isDark; }
    // Colours move from `a` to `b`; fonts are taken from `b`.
    static ThemeData lerp(const ThemeData &a, const ThemeData &b, double t);
};

// The light and dark themes, built once on first use.
class AppThemes
{
public:
    static const ThemeData &lightTheme();
    static const ThemeData &darkTheme();

private:
    static const ColorScheme &_lightColorScheme();
    static const ColorScheme &_darkColorScheme();
};
