#include "app_startup.h"
#include "data/database_helper.h"
#include "data/search_index.h"

#include <QFutureWatcher>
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
    // Once the content database is open, the search's side index is
    // checked, and built in the background when it is missing or old.
    auto *opened = new QFutureWatcher<sqlite3 *>(&app);
    QObject::connect(opened, &QFutureWatcherBase::finished, opened, [opened] {
        if (!opened->future().isCanceled())
            SearchIndex::instance().ensure();
        opened->deleteLater();
    });
    opened->setFuture(DatabaseHelper::instance().database());
    // A build still running when the program quits is stopped, not waited for.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { SearchIndex::instance().stop(); });
    return app.exec();
}
