/*
 * Measures and paints one line of text as a scene item. The setters ignore an unchanged value;
 * otherwise they store it, request a repaint and emit their signal. Text and font changes also
 * refresh the implicit size, so a layout can follow them. paint() works from the stored fields
 * alone.
 */
#include "gradient_text.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

GradientText::GradientText(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    updateImplicitSize();
}

void GradientText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    updateImplicitSize();
    update();
    emit textChanged();
}

void GradientText::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    updateImplicitSize();
    update();
    emit fontChanged();
}

void GradientText::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    // Colours don't affect the metrics, so a repaint is enough and the implicit size stays.
    update();
    emit colorsChanged();
}

void GradientText::setStartColor(const QColor &color)
{
    if (m_start == color)
        return;
    m_start = color;
    update();
    emit colorsChanged();
}

void GradientText::setEndColor(const QColor &color)
{
    if (m_end == color)
        return;
    m_end = color;
    update();
    emit colorsChanged();
}

void GradientText::setHorizontalAlignment(int alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    update();
    emit alignmentChanged();
}

// A white factor leaves the other colour unchanged. Alpha multiplies too: two half-opaque colours
// give 0.25.
QColor GradientText::modulate(const QColor &a, const QColor &b)
{
    return QColor::fromRgbF(
        a.redF() * b.redF(), a.greenF() * b.greenF(), a.blueF() * b.blueF(), a.alphaF() * b.alphaF());
}

void GradientText::updateImplicitSize()
{
    const QFontMetricsF metrics(m_font);
    // Rounds up, then adds two units of room: an advance of 40.3 gives 43.
    setImplicitWidth(std::ceil(metrics.horizontalAdvance(m_text)) + 2);
    setImplicitHeight(std::ceil(metrics.height()));
}

void GradientText::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    // The gradient spans the item's box, not the glyphs, so short text in a wide item shows only
    // part of it.
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, modulate(m_color, m_start));
    gradient.setColorAt(1, modulate(m_color, m_end));
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(m_font);
    // drawText() fills glyphs with the pen's brush, which carries the gradient.
    painter->setPen(QPen(QBrush(gradient), 0));
    // Right-to-left text keeps its direction; the alignment follows the
    // item's (mirrored) layout as a Text would.
    int align = m_alignment;
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft && !(align & Qt::AlignAbsolute)) {
        // The else keeps a freshly set AlignRight from being swapped back; centred text has
        // neither flag and passes unchanged.
        if (align & Qt::AlignLeft)
            align = (align & ~Qt::AlignLeft) | Qt::AlignRight;
        else if (align & Qt::AlignRight)
            align = (align & ~Qt::AlignRight) | Qt::AlignLeft;
    }
    painter->drawText(box, int(align | Qt::AlignVCenter | Qt::TextSingleLine), m_text);
}
