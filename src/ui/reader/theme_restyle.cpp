/*
 * Gathers the colours and the body text size of the theme in force into one StyleTheme, read anew
 * at each call.
 */
#include "theme_restyle.h"

StyleTheme currentStyleTheme()
{
    const ThemeData &data = AppTheme::instance()->current();
    const ColorScheme &c = data.colorScheme;
    StyleTheme t;
    t.primary = c.primary;
    t.onPrimary = c.onPrimary;
    t.primaryContainer = c.primaryContainer;
    t.onPrimaryContainer = c.onPrimaryContainer;
    t.secondary = c.secondary;
    t.onSecondary = c.onSecondary;
    t.secondaryContainer = c.secondaryContainer;
    t.onSecondaryContainer = c.onSecondaryContainer;
    t.surface = c.surface;
    t.onSurface = c.onSurface;
    t.surfaceVariant = c.surfaceVariant();
    t.onSurfaceVariant = c.onSurfaceVariant;
    // The size is wanted in pixels. A font set in points reports -1 here, so 12 pt becomes 12 * 96
    // / 72 = 16.
    const QFont &body = data.textTheme.bodyMedium;
    t.bodyMediumSize = body.pixelSize() > 0 ? body.pixelSize()
                       : body.pointSizeF() > 0 ? body.pointSizeF() * 96.0 / 72.0
                                               : 16.0;
    return t;
}
