#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Holder of the body text size in logical pixels ("font_size").
class FontSizeProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
public:
    static inline const QString kKey = QStringLiteral("font_size");
    static constexpr double kDefault = 14.0;

    // Not default-constructible, so QML takes the one instance from create().
    explicit FontSizeProvider(QObject *parent);
    static FontSizeProvider *instance();
    static FontSizeProvider *create(QQmlEngine *, QJSEngine *);

    double fontSize() const { return m_size; }
    Q_INVOKABLE void setFontSize(double size);

signals:
    void fontSizeChanged();

private:
    void _loadFontSize();
    double m_size = kDefault;
};
