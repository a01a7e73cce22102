#include "app_startup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    AppStartup::prepare();

    QQmlApplicationEngine engine;
    QQuickWindow *window = AppStartup::loadRoot(engine);
    if (!window)
        return 1;
    AppStartup::showMainWindow(window);
    return app.exec();
}
