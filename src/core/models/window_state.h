#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QSizeF>

// The saved geometry of the main window.
struct WindowState
{
    QSizeF size{800.0, 600.0};
    QPointF position{100.0, 100.0};
    bool isMaximized = false;

    // Throws AppError when a geometry key is missing or not a number.
    static WindowState fromJson(const QJsonObject &map);
    QJsonObject toJson() const;

    friend bool operator==(const WindowState &, const WindowState &) = default;
};
