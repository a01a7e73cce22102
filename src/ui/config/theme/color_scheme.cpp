/*
 * Blends colours and whole schemes and turns a scheme into a map for QML, with the role list macro
 * naming each field once.
 */
#include "color_scheme.h"

#include <cmath>

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    // Rounds to the nearest step: from 30 to 232 at 0.25 is 80.5, which gives 81.
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

QColor withOpacity(const QColor &c, double opacity)
{
    QColor r = c;
    r.setAlpha(int(std::lround(255 * opacity)));
    return r;
}

ColorScheme ColorScheme::lerp(const ColorScheme &a, const ColorScheme &b, double t)
{
    ColorScheme r;
    // Brightness cannot be blended, so it flips at the halfway point.
    r.isDark = t < 0.5 ? a.isDark : b.isDark;
#define VELORIN_LERP(name) r.name = lerpColor(a.name, b.name, t);
    VELORIN_COLOR_ROLES(VELORIN_LERP)
#undef VELORIN_LERP
    return r;
}

QVariantMap ColorScheme::toVariantMap() const
{
    QVariantMap m;
// The role's own name becomes its key, so renaming a role changes what QML must look up.
#define VELORIN_PUT(name) m.insert(QStringLiteral(#name), name);
    VELORIN_COLOR_ROLES(VELORIN_PUT)
#undef VELORIN_PUT
    m.insert(QStringLiteral("surfaceVariant"), surfaceVariant());
    m.insert(QStringLiteral("brightness"), isDark ? QStringLiteral("dark") : QStringLiteral("light"));
    return m;
}
