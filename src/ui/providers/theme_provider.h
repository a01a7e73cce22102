#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Holder of the theme mode: system, light or dark ("theme_mode": 0, 1, 2).
class ThemeProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int themeMode READ themeMode WRITE toggleTheme NOTIFY themeModeChanged)
public:
    enum ThemeMode { System = 0, Light = 1, Dark = 2 };
    Q_ENUM(ThemeMode)
    static inline const QString kKey = QStringLiteral("theme_mode");

    // Not default-constructible, so QML takes the one instance from create().
    explicit ThemeProvider(QObject *parent);
    static ThemeProvider *instance();
    static ThemeProvider *create(QQmlEngine *, QJSEngine *);

    int themeMode() const { return m_mode; }
    // Sets the given mode (it does not cycle); the same mode does nothing.
    Q_INVOKABLE void toggleTheme(int mode);

signals:
    void themeModeChanged();

private:
    void _loadThemeMode();
    void _saveThemeMode();
    int m_mode = System;
};
