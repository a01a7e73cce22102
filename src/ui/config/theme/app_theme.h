#pragma once

#include "app_themes.h"

#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class ThemeProvider;
class FontFamilyProvider;
class FontSizeProvider;

// The theme in force: the light or dark theme (chosen by the theme mode,
// "system" following the desktop) with the chosen font family and size.
// A switch between light and dark blends every colour over 200 ms.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap colorScheme READ colorScheme NOTIFY colorsChanged)
    Q_PROPERTY(QVariantMap appColors READ appColors NOTIFY colorsChanged)
    Q_PROPERTY(QVariantMap textTheme READ textTheme NOTIFY fontsChanged)
    Q_PROPERTY(QColor scaffoldBackground READ scaffoldBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY colorsChanged)
    Q_PROPERTY(double cardElevation READ cardElevation CONSTANT)
    Q_PROPERTY(bool isDark READ isDark NOTIFY brightnessChanged)
public:
    static constexpr int kAnimationMs = 200;

    AppTheme(ThemeProvider *mode, FontFamilyProvider *family, FontSizeProvider *size,
             QObject *parent = nullptr);
    static AppTheme *instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    // Whether the desktop asks for dark colours ("system" mode).
    static bool systemPrefersDark();
    // Tests and the screenshot tool may pin what "system" means.
    void setSystemDarkOverride(int dark); // -1: ask the desktop, 0: light, 1: dark

    const ThemeData &current() const { return m_current; }
    // The themed copies the root builds (fonts applied, colours fixed).
    ThemeData lightTheme() const;
    ThemeData darkTheme() const;

    QVariantMap colorScheme() const { return m_colorSchemeMap; }
    QVariantMap appColors() const { return m_appColorsMap; }
    QVariantMap textTheme() const { return m_textThemeMap; }
    QColor scaffoldBackground() const { return m_current.scaffoldBackground; }
    QColor appBarBackground() const { return m_current.appBarBackground; }
    QColor appBarForeground() const { return m_current.appBarForeground; }
    QColor cardColor() const { return m_current.cardColor; }
    double cardElevation() const { return m_current.cardElevation; }
    bool isDark() const { return m_targetDark; }
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

signals:
    void colorsChanged();
    void fontsChanged();
    void brightnessChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wantsDark() const;
    void rebuild(bool animate);
    void publish(const ThemeData &theme);

    ThemeProvider *m_mode;
    FontFamilyProvider *m_family;
    FontSizeProvider *m_size;
    int m_systemOverride = -1;
    bool m_targetDark = false;
    ThemeData m_from;
    ThemeData m_current;
    QVariantAnimation m_animation;
    QVariantMap m_colorSchemeMap;
    QVariantMap m_appColorsMap;
    QVariantMap m_textThemeMap;
};
