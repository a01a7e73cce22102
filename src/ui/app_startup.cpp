/*
 * Brings the program from a bare application object to a visible window. The three functions run
 * in the order they stand: identity, style and fonts first, then the shared holders and the root
 * QML, then the stored geometry. The window that loadRoot finds is what showMainWindow takes.
 */
#include "app_startup.h"

#include "config/theme/app_theme.h"
#include "helper/font_registry.h"
#include "l10n/localization_scope.h"
#include "locale_provider.h"
#include "providers/font_family_provider.h"
#include "providers/font_size_provider.h"
#include "providers/theme_provider.h"
#include "services/window_state_manager.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

namespace AppStartup {

void prepare()
{
    QGuiApplication::setOrganizationName(QStringLiteral("Velorin"));
    QGuiApplication::setApplicationName(QStringLiteral("Velorin"));
    // The desktop entry and the window's icon, for task bars and docks.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velorin.Velorin"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/images/ic_launcher.png")));
    // Qt Quick Controls fixes its style when the first controls are loaded, so this has to come
    // before the engine loads the root.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    FontRegistry::registerBundledFonts();
}

QQuickWindow *loadRoot(QQmlApplicationEngine &engine)
{
    // The holders, in the order the root asks for them.
    ThemeProvider::instance();
    LocaleProvider::instance();
    FontSizeProvider::instance();
    FontFamilyProvider::instance();
    AppTheme::instance();
    LocalizationScope::instance();

    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Velorin/VelorinApp.qml")));
    // load() returns no status; an empty root list is how a failed load shows. A root that is not
    // a QQuickWindow also gives null, through the cast.
    if (engine.rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
}

void showMainWindow(QQuickWindow *window)
{
    const WindowState state = WindowStateManager::loadWindowState();
    WindowStateManager::attach(window);
    WindowStateManager::restore(state);
    // Last, so that no listener is registered yet while restore() sizes and places the window.
    WindowStateManager::startListening();
}

} // namespace AppStartup
