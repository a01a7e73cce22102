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

    // Largest distance from 0 a saved coordinate or side may have.
    static constexpr double kMaxCoordinate = 1000000.0;

    // Throws AppError when a geometry key is missing, not a number, or
    // farther from 0 than kMaxCoordinate.
    static WindowState fromJson(const QJsonObject &map);
    QJsonObject toJson() const;

    friend bool operator==(const WindowState &, const WindowState &) = default;
};
