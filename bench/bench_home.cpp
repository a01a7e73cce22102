// The home page and the category pages:
//  - start-up to the first frame that shows the home tiles (first start:
//    the content database is copied into a fresh data folder first);
//  - a tap on a tile to the category page's lists on screen, for every root
//    category of the content language, several rounds.
//
// Run: build/bench/bench_home [--database FILE] [--language fa] [--rounds 5]
//   FILE: a content database to read in place (e.g. the large benchmark
//   database build/content/qelna-large.db); default: the packaged one.

#include "bench_frame.h"
#include "app_startup.h"
#include "bench_content.h"
#include "config/preferences.h"
#include "data/database_initializer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

namespace {

QElapsedTimer processClock;

QQuickItem *currentScreen(QObject *stack)
{
    return stack->property("currentItem").value<QQuickItem *>();
}

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty()
        ? 0
        : values[std::min<qsizetype>(values.size() - 1, qsizetype(p * (values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char *argv[])
{
    processClock.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("database"), QStringLiteral("Content database to read in place."),
                           QStringLiteral("file")},
        {QStringLiteral("language"), QStringLiteral("Content language."), QStringLiteral("code"),
            QStringLiteral("fa")},
        {QStringLiteral("rounds"), QStringLiteral("Taps per tile."), QStringLiteral("n"),
            QStringLiteral("5")}});
    parser.process(app);

    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir data;
    Preferences::useFile(data.filePath(QStringLiteral("prefs.ini")));
    Preferences::setValue(QStringLiteral("languageCode"), parser.value(QStringLiteral("language")));
    // No picture download may leave this machine.
    Preferences::setValue(Preferences::kContentServerKey, QStringLiteral("http://127.0.0.1:9"));
    DatabaseInitializerSqlite3::setDatabasesDirectory(data.filePath(QStringLiteral("databases")));
    if (parser.isSet(QStringLiteral("database"))) {
        // Read the given file where it lies (a link named as the program expects).
        if (!readContentInPlace(parser.value(QStringLiteral("database")), data.filePath(QStringLiteral("databases"))))
            return 1;
    }
    AppStartup::prepare();

    QQmlApplicationEngine engine;
    QQuickWindow *window = AppStartup::loadRoot(engine);
    if (!window)
        return 1;
    window->resize(1000, 720);
    AppStartup::showMainWindow(window);
    QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));
    QQuickItem *home = currentScreen(stack);
    QObject *homeController = home->property("controller").value<QObject *>();

    // First frame with the tiles.
    if (!waitForFrameAfter(window, [&] { return !homeController->property("loading").toBool(); })) {
        std::fprintf(stderr, "the home page did not load\n");
        return 1;
    }
    const qint64 firstTiles = processClock.elapsed();
    const QVariantList tiles = homeController->property("tiles").toList();
    std::printf("first home frame with %lld tiles: %lld ms from start-up%s\n",
        static_cast<long long>(tiles.size()), static_cast<long long>(firstTiles),
        parser.isSet(QStringLiteral("database")) ? "" : " (first start: database copied)");

    // Tap to lists on screen, every category tile.
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();
    QList<double> times;
    for (int round = 0; round < rounds; ++round) {
        for (const QVariant &tile : tiles) {
            const QVariantMap category = tile.toMap();
            if (category.value(QStringLiteral("Id")).toLongLong() == 0)
                continue; // the library and the prayer book
            QElapsedTimer tap;
            tap.start();
            QVariant screenValue;
            QMetaObject::invokeMethod(
                home, "openTile", Q_RETURN_ARG(QVariant, screenValue), Q_ARG(QVariant, QVariant(category)));
            auto *screen = screenValue.value<QQuickItem *>();
            QObject *controller = screen ? screen->property("controller").value<QObject *>() : nullptr;
            if (!controller || !waitForFrameAfter(window, [&] {
                    return !controller->property("postsLoading").toBool()
                        && !controller->property("pageLoading").toBool();
                })) {
                std::fprintf(stderr, "the category page did not load\n");
                return 1;
            }
            times << tap.nsecsElapsed() / 1e6;
            QQmlExpression(qmlContext(stack), stack, QStringLiteral("pop(null, StackView.Immediate)"))
                .evaluate();
            QCoreApplication::processEvents();
        }
    }
    std::printf("tap on a tile to the category lists on screen: %lld taps, median %.1f ms, 90th %.1f ms, max "
                "%.1f ms\n",
        static_cast<long long>(times.size()), percentile(times, 0.5), percentile(times, 0.9),
        times.isEmpty() ? 0.0 : *std::max_element(times.begin(), times.end()));
    return 0;
}
