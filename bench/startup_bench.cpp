// Start-up to the first rendered frame of the root, and memory after it.
// Run: build/bench/bench_startup   (offscreen unless QT_QPA_PLATFORM is set)

#include "app_startup.h"
#include "config/preferences.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// Registers the statically linked QML plugin with the program; without it the engine would not
// find the types of that module when loadRoot() runs.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

static QByteArray statusField(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    // A line such as "VmRSS:   81234 kB" gives "81234 kB": the name passed in includes the colon,
    // and trimmed() drops the padding and the unit stays.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed();
    return "?";
}

int main(int argc, char *argv[])
{
    // Started ahead of QGuiApplication, so that the time covers the application object and the QML
    // load too.
    QElapsedTimer clock;
    clock.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir prefs;
    Preferences::useFile(prefs.filePath(QStringLiteral("prefs.ini")));
    AppStartup::prepare();

    QQmlApplicationEngine engine;
    QQuickWindow *window = AppStartup::loadRoot(engine);
    if (!window)
        return 1;
    // Connected before the window is shown, or the first frame could pass unseen. The signal comes
    // with each frame, hence the flag.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        static bool once = false;
        if (once)
            return;
        once = true;
        const qint64 ms = clock.elapsed();
        // The time is copied into the timer's lambda, and memory is read half a second later, once
        // loading has settled.
        QTimer::singleShot(500, &app, [ms] {
            std::printf("first frame: %lld ms\nresident memory after idle: %s\npeak resident: %s\n",
                        static_cast<long long>(ms), statusField("VmRSS:").constData(),
                        statusField("VmHWM:").constData());
            QCoreApplication::quit();
        });
    });
    AppStartup::showMainWindow(window);
    return app.exec();
}
