#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Holder of the reading font family ("font_family").
class FontFamilyProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
public:
    static inline const QString kKey = QStringLiteral("font_family");
    static inline const QString kDefault = QStringLiteral("Roboto");

    // Not default-constructible, so QML takes the one instance from create().
    explicit FontFamilyProvider(QObject *parent);
    static FontFamilyProvider *instance();
    static FontFamilyProvider *create(QQmlEngine *, QJSEngine *);

    QString fontFamily() const { return m_family; }
    Q_INVOKABLE void setFontFamily(const QString &name);

signals:
    void fontFamilyChanged();

private:
    void _loadFontFamily();
    QString m_family = kDefault;
};
