#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Holder of the interface and content language ("languageCode").
class LocaleProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY localeChanged)
    Q_PROPERTY(bool isRightToLeft READ isRightToLeft NOTIFY localeChanged)
public:
    static inline const QString kKey = QStringLiteral("languageCode");
    static inline const QString kDefault = QStringLiteral("fa");

    // Not default-constructible, so QML takes the one instance from create().
    explicit LocaleProvider(QObject *parent);
    static LocaleProvider *instance();
    static LocaleProvider *create(QQmlEngine *, QJSEngine *);

    QString languageCode() const { return m_code; }
    bool isRightToLeft() const { return m_code != QStringLiteral("en"); }

    // Unsupported codes are ignored; the language in force is set again
    // (notifies and writes: there is no sameness test).
    Q_INVOKABLE void setLocale(const QString &languageCode);

signals:
    void localeChanged();

private:
    void _loadLocale();
    QString m_code = kDefault;
};
