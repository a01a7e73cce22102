#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A single line of text painted through a linear gradient from the top-left
// to the bottom-right corner, multiplied with the text colour (the branded
// titles of the home page and the drawer). Painted with QPainter, so it
// looks the same on every scene-graph backend.
class GradientText : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY colorsChanged)
    Q_PROPERTY(
        int horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment NOTIFY alignmentChanged)
public:
    explicit GradientText(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor startColor() const { return m_start; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor &color);
    int horizontalAlignment() const { return m_alignment; }
    void setHorizontalAlignment(int alignment);

    // Channel by channel product, as a modulating mask blends.
    static QColor modulate(const QColor &a, const QColor &b);

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void fontChanged();
    void colorsChanged();
    void alignmentChanged();

private:
    void updateImplicitSize();

    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    QColor m_start = Qt::white;
    QColor m_end = Qt::white;
    int m_alignment = Qt::AlignLeft;
};
