#include "window_state.h"

#include "helper/app_error.h"

#include <cmath>

namespace {
double number(const QJsonObject &map, const QString &key)
{
    const QJsonValue v = map.value(key);
    if (!v.isDouble())
        throw AppError(QStringLiteral("'%1' is missing or not a number").arg(key));
    // Far beyond any screen, and safe to turn into int pixels.
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::abs(d) > WindowState::kMaxCoordinate)
        throw AppError(QStringLiteral("'%1' is out of range").arg(key));
    return d;
}
}

WindowState WindowState::fromJson(const QJsonObject &map)
{
    WindowState s;
    s.size = QSizeF(number(map, QStringLiteral("width")), number(map, QStringLiteral("height")));
    s.position = QPointF(number(map, QStringLiteral("x")), number(map, QStringLiteral("y")));
    // Absent or null reads as false.
    s.isMaximized = map.value(QStringLiteral("isMaximized")).toBool(false);
    return s;
}

QJsonObject WindowState::toJson() const
{
    // QJsonObject sorts its keys; the text form is written in the stored
    // order by WindowStateManager.
    return QJsonObject{{QStringLiteral("width"), size.width()},
                       {QStringLiteral("height"), size.height()},
                       {QStringLiteral("x"), position.x()},
                       {QStringLiteral("y"), position.y()},
                       {QStringLiteral("isMaximized"), isMaximized}};
}
