/*
 * Combines theme mode, font family and font size into one published theme. Changes to any of them,
 * and palette changes of the desktop, go through rebuild(), which either publishes the target at
 * once or starts a blend whose frames each call publish(). m_targetDark is the brightness being
 * moved to, while m_current is what is shown now, possibly a mixture.
 */
#include "app_theme.h"

#include "providers/font_family_provider.h"
#include "providers/font_size_provider.h"
#include "providers/theme_provider.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

AppTheme::AppTheme(ThemeProvider *mode, FontFamilyProvider *family, FontSizeProvider *size,
                   QObject *parent)
    : QObject(parent), m_mode(mode), m_family(family), m_size(size)
{
    m_animation.setDuration(kAnimationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // The target is built anew for each frame, so it carries the fonts chosen at that moment;
        // only the colours are blended.
        const ThemeData target = m_targetDark ? darkTheme() : lightTheme();
        publish(ThemeData::lerp(m_from, target, v.toDouble()));
    });
    connect(m_mode, &ThemeProvider::themeModeChanged, this, [this] { rebuild(true); });
    connect(m_family, &FontFamilyProvider::fontFamilyChanged, this, [this] { rebuild(false); });
    connect(m_size, &FontSizeProvider::fontSizeChanged, this, [this] { rebuild(false); });
    if (qApp)
        qApp->installEventFilter(this);
    // The first theme is published directly, with nothing to blend from.
    m_targetDark = wantsDark();
    publish(m_targetDark ? darkTheme() : lightTheme());
}

AppTheme *AppTheme::instance()
{
    static AppTheme *t = new AppTheme(ThemeProvider::instance(), FontFamilyProvider::instance(),
                                      FontSizeProvider::instance(), qApp);
    return t;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    // The same object also serves C++ callers, so the QML engine must not take ownership and
    // delete it.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

bool AppTheme::systemPrefersDark()
{
    // Qt 6.4 has no colour-scheme hint; the desktop's palette tells.
    const QByteArray gtk = qgetenv("GTK_THEME").toLower();
    if (gtk.contains("dark"))
        return true;
    // Lightness runs from 0 to 255, so a window colour in the darker half counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void AppTheme::setSystemDarkOverride(int dark)
{
    m_systemOverride = dark;
    rebuild(false);
}

bool AppTheme::wantsDark() const
{
    switch (m_mode->themeMode()) {
    case ThemeProvider::Light:
        return false;
    case ThemeProvider::Dark:
        return true;
    default:
        return m_systemOverride >= 0 ? m_systemOverride == 1 : systemPrefersDark();
    }
}

ThemeData AppTheme::lightTheme() const
{
    ThemeData t = AppThemes::lightTheme();
    // Works on a copy; the shared theme in AppThemes keeps its default fonts.
    t.textTheme = t.textTheme.withFonts(m_family->fontFamily(), m_size->fontSize());
    return t;
}

ThemeData AppTheme::darkTheme() const
{
    ThemeData t = AppThemes::darkTheme();
    t.textTheme = t.textTheme.withFonts(m_family->fontFamily(), m_size->fontSize());
    return t;
}

// Animates only if the brightness really changes and the caller asks for it. Otherwise a running
// blend is stopped and the target appears at once, as with a new font size.
void AppTheme::rebuild(bool animate)
{
    const bool dark = wantsDark();
    const ThemeData target = dark ? darkTheme() : lightTheme();
    if (dark != m_targetDark) {
        m_targetDark = dark;
        emit brightnessChanged();
        if (animate) {
            // Starting from what is shown avoids a jump when the user switches back halfway
            // through a blend. It must be set before the start, since each frame reads it.
            m_from = m_current;
            // start() does nothing on a running animation, so it is stopped first to begin again
            // at 0.
            m_animation.stop();
            m_animation.start();
            return;
        }
    }
    m_animation.stop();
    publish(target);
}

void AppTheme::publish(const ThemeData &theme)
{
    // Must be compared before m_current is replaced. One body and one headline style are enough,
    // because withFonts() gives each group the same family and changes no other group. Frames of a
    // blend with unchanged fonts thus emit only colorsChanged.
    const bool fonts = m_textThemeMap.isEmpty() || !(theme.textTheme.bodyMedium == m_current.textTheme.bodyMedium &&
                                                     theme.textTheme.headlineLarge == m_current.textTheme.headlineLarge);
    m_current = theme;
    m_colorSchemeMap = theme.colorScheme.toVariantMap();
    m_appColorsMap = theme.appColors.toVariantMap();
    emit colorsChanged();
    if (fonts) {
        m_textThemeMap = theme.textTheme.toVariantMap();
        emit fontsChanged();
    }
}

bool AppTheme::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of other objects too, hence the test of
    // `watched`. With a fixed light or dark mode the desktop's palette has no say.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange
        && m_mode->themeMode() == ThemeProvider::System)
        rebuild(true);
    return QObject::eventFilter(watched, event);
}
