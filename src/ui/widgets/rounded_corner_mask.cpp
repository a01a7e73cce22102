/*
 * Fills what lies between the item's box and the rounded rectangle inside it; a change of colour
 * or radius schedules a repaint.
 */
#include "rounded_corner_mask.h"

#include <QPainter>
#include <QPainterPath>

RoundedCornerMask::RoundedCornerMask(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedCornerMask::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit changed();
}

void RoundedCornerMask::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
    emit changed();
}

void RoundedCornerMask::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    QPainterPath outside;
    // One pixel larger on each side, so the outer edges that antialiasing would blend fall outside
    // the item's bounds.
    outside.addRect(box.adjusted(-1, -1, 1, 1));
    QPainterPath inside;
    inside.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(outside.subtracted(inside), m_color);
}
