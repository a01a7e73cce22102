// The interface's frame times while the search's side index builds.
//
// The window shows the home page (where a user is when the program builds
// the index after start-up) and asks for a frame every 16 ms. The intervals
// between frames on screen are measured first with nothing in the
// background, then for the whole build (a fresh side database in a
// temporary folder), and printed side by side with their ratio.
//
// Run: build/bench/bench_search_frames --database <large>/qelna.db [--idle 10]
//   (QT_QPA_PLATFORM defaults to offscreen; xcb on an X display works too)

#include "app_startup.h"
#include "bench_frame.h"
#include "config/preferences.h"
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/search_index.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

namespace {

struct Figures
{
    qsizetype frames = 0;
    double min = 0, median = 0, p99 = 0, max = 0;
    qsizetype over50 = 0; // intervals above 50 ms (three frames missed)
};

Figures figuresOf(QList<double> intervals)
{
    Figures f;
    std::sort(intervals.begin(), intervals.end());
    f.frames = intervals.size();
    if (intervals.isEmpty())
        return f;
    auto at = [&](double p) { return intervals[qsizetype(p * double(intervals.size() - 1) + 0.5)]; };
    f.min = intervals.first();
    f.median = at(0.5);
    f.p99 = at(0.99);
    f.max = intervals.last();
    f.over50 = std::count_if(intervals.cbegin(), intervals.cend(), [](double v) { return v > 50; });
    return f;
}

// Frame intervals (ms) while `running` holds, asking for a frame every 16 ms.
QList<double> measure(QQuickWindow *window, const std::function<bool()> &running)
{
    QList<double> intervals;
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    auto swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            intervals << double(now - last) / 1e6;
        last = now;
    });
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(16);
    QObject::connect(&ticker, &QTimer::timeout, window, [window] { window->update(); });
    ticker.start();
    while (running())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ticker.stop();
    QObject::disconnect(swapped);
    return intervals;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("database"), QStringLiteral("Content database to read in place."),
                           QStringLiteral("file")},
        {QStringLiteral("idle"), QStringLiteral("Seconds measured with nothing in the background."),
            QStringLiteral("s"), QStringLiteral("10")},
        {QStringLiteral("build"), QStringLiteral("Seconds of the build measured at most (0: all of it)."),
            QStringLiteral("s"), QStringLiteral("0")}});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("database"))) {
        std::fprintf(stderr, "--database <large content database> is needed\n");
        return 2;
    }

    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir data;
    Preferences::useFile(data.filePath(QStringLiteral("prefs.ini")));
    Preferences::setValue(Preferences::kContentServerKey, QStringLiteral("http://127.0.0.1:9"));
    DatabaseInitializerSqlite3::setDatabasesDirectory(data.filePath(QStringLiteral("databases")));
    QDir().mkpath(data.filePath(QStringLiteral("databases")));
    const QString target = QFileInfo(parser.value(QStringLiteral("database"))).absoluteFilePath();
    if (!QFile::link(target, data.filePath(QStringLiteral("databases/qelna.db")))) {
        std::fprintf(stderr, "cannot use %s\n", qPrintable(target));
        return 1;
    }
    // A fresh side database: the whole build is measured.
    SearchIndex::setDirectory(data.filePath(QStringLiteral("search")));
    AppStartup::prepare();

    QQmlApplicationEngine engine;
    QQuickWindow *window = AppStartup::loadRoot(engine);
    if (!window)
        return 1;
    window->resize(1000, 720);
    AppStartup::showMainWindow(window);
    DatabaseHelper::instance().database().waitForFinished();
    waitForFrameAfter(window, [] { return true; });

    QElapsedTimer idleClock;
    idleClock.start();
    const qint64 idleMs = parser.value(QStringLiteral("idle")).toLongLong() * 1000;
    const Figures idle = figuresOf(measure(window, [&] { return idleClock.elapsed() < idleMs; }));

    SearchIndex &index = SearchIndex::instance();
    QElapsedTimer buildClock;
    buildClock.start();
    index.ensure();
    bool started = false; // the builder thread sets the state once it runs
    const qint64 buildMs = parser.value(QStringLiteral("build")).toLongLong() * 1000;
    const Figures building = figuresOf(measure(window, [&] {
        const bool now = index.state() == SearchIndex::Building;
        started = started || now;
        if (buildMs > 0 && buildClock.elapsed() >= buildMs)
            return false;
        return started ? now : buildClock.elapsed() < 30000;
    }));
    const double buildS = double(buildClock.elapsed()) / 1000;
    const bool whole = index.state() != SearchIndex::Building;
    const int reached = index.progress();

    std::printf("frame intervals on the home page, a frame asked for every 16 ms (%s)\n",
        qPrintable(QGuiApplication::platformName()));
    std::printf("%-24s %7s %8s %8s %8s %8s %8s\n", "", "frames", "min ms", "median", "p99", "max", "> 50 ms");
    auto row = [](const char *name, const Figures &f) {
        std::printf("%-24s %7lld %8.1f %8.1f %8.1f %8.1f %8lld\n", name, static_cast<long long>(f.frames),
            f.min, f.median, f.p99, f.max, static_cast<long long>(f.over50));
    };
    row("idle", idle);
    row("while the index builds", building);
    std::printf("%-24s %7s %8.2f %8.2f %8.2f %8.2f\n", "building / idle", "", building.min / idle.min,
        building.median / idle.median, building.p99 / idle.p99, building.max / idle.max);
    if (whole)
        std::printf("index build: %.1f s, state %d\n", buildS, int(index.state()));
    else
        std::printf("index build: measured for its first %.1f s, %d %% done by then\n", buildS, reached);
    index.resetForTesting(); // stops a build still running
    return 0;
}
