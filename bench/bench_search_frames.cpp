// The interface's frame times while the search's side index builds.
//
// The window shows the home page (where a user is when the program builds
// the index after start-up) and asks for a frame every 16 ms. A fresh side
// database (in a temporary folder) is built, and the build is paused and
// let run in turns of a few seconds, so that the frames with the builder
// running and those with it waiting are measured side by side, under the
// same load from the rest of the machine. Printed: frame intervals of both
// (min, median, p99, max, over 50 ms) with their ratio, how far the build
// got while it was let run, the CPU time of this process and of its
// builder thread in each kind of turn and the CPU time the rest of the
// machine used meanwhile, in cores.
//
// Run: build/bench/bench_search_frames --database <large>/qelna.db
//        [--turn 3] [--build 120] [--priority low|idle|normal]
//   (QT_QPA_PLATFORM defaults to offscreen; xcb on an X display works too.
//   --priority normal starts the builder at normal priority instead of the
//   program's lowered one (a niced normal thread): the most it can take
//   from the interface; idle starts it at SCHED_IDLE, as earlier versions
//   did, for comparison.)

#include "app_startup.h"
#include "bench_frame.h"
#include "config/preferences.h"
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/search_index.h"
#include "bench_content.h"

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
#include <sys/resource.h>
#include <unistd.h>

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

// CPU time (s) of this process, and of the whole machine (busy, all cores).
double processCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double machineCpu()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // cpu  user nice system idle iowait irq softirq steal ...
    const QList<QByteArray> f = stat.readLine().simplified().split(' ');
    double busy = 0;
    for (qsizetype i = 1; i < f.size() && i <= 8; ++i)
        if (i != 4 && i != 5)
            busy += f.at(i).toDouble();
    return busy / double(sysconf(_SC_CLK_TCK));
}

// CPU time (s) of the builder's thread ("SearchIndexBuilder", cut to 15
// characters by the system), 0 when it is not running.
double builderCpu()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly)
            || !QByteArrayLiteral("SearchIndexBuilder").startsWith(comm.readAll().trimmed()))
            continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // After the name in parentheses: state is field 3, utime 14, stime 15.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 13)
            return 0;
        return (f.at(11).toDouble() + f.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    return 0;
}

// What one kind of turn added up to.
struct Turns
{
    QList<double> intervals;
    double seconds = 0, ownCpu = 0, builder = 0, machine = 0;
    int progress = 0; // percentage points of the build made during these turns
    int count = 0;
};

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
        {QStringLiteral("turn"), QStringLiteral("Seconds of each turn, running or waiting."),
            QStringLiteral("s"), QStringLiteral("3")},
        {QStringLiteral("build"), QStringLiteral("Seconds of the build measured at most (0: all of it)."),
            QStringLiteral("s"), QStringLiteral("0")},
        {QStringLiteral("priority"), QStringLiteral("The builder's priority: low (as shipped), idle or normal."),
            QStringLiteral("p"), QStringLiteral("idle")}});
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
    if (!readContentInPlace(parser.value(QStringLiteral("database")), data.filePath(QStringLiteral("databases"))))
        return 1;
    // A fresh side database: the whole build is measured.
    SearchIndex::setDirectory(data.filePath(QStringLiteral("search")));
    const QString priorityName = parser.value(QStringLiteral("priority")).isEmpty()
        ? QStringLiteral("low")
        : parser.value(QStringLiteral("priority"));
    SearchIndex::setBuildPriorityForTesting(priorityName == u"normal" ? QThread::NormalPriority
            : priorityName == u"idle"                              ? QThread::IdlePriority
                                                                   : QThread::LowPriority);
    AppStartup::prepare();

    QQmlApplicationEngine engine;
    QQuickWindow *window = AppStartup::loadRoot(engine);
    if (!window)
        return 1;
    window->resize(1000, 720);
    AppStartup::showMainWindow(window);
    DatabaseHelper::instance().database().waitForFinished();
    waitForFrameAfter(window, [] { return true; });

    const qint64 turnMs = qMax<qint64>(500, parser.value(QStringLiteral("turn")).toDouble() * 1000);
    const qint64 buildMs = parser.value(QStringLiteral("build")).toLongLong() * 1000;
    auto loadNow = [] {
        QFile f(QStringLiteral("/proc/loadavg"));
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("?");
    };
    const QByteArray loadBefore = loadNow();

    SearchIndex &index = SearchIndex::instance();
    QElapsedTimer buildClock;
    buildClock.start();
    index.ensure();
    if (!waitForFrameAfter(
            window, [&] { return index.state() == SearchIndex::Building; }, 30000)) {
        std::fprintf(stderr, "the index did not start building\n");
        return 1;
    }

    Turns running, waiting;
    int notStopped = 0; // waiting turns the builder did not reach its stop in 10 s for
    auto building = [&] { return index.state() == SearchIndex::Building; };
    while (building() && (buildMs <= 0 || buildClock.elapsed() < buildMs)) {
        for (Turns *turn : {&running, &waiting}) {
            const bool pause = turn == &waiting;
            SearchIndex::pauseBuildForTesting(pause);
            // A paused build stops between two pieces: measured from then on.
            if (pause
                && !waitForFrameAfter(
                    window, [&] { return SearchIndex::buildWaitingForTesting() || !building(); }, 10000))
                ++notStopped;
            const int progress = index.progress();
            const double own = processCpu(), machine = machineCpu(), builder = builderCpu();
            QElapsedTimer clock;
            clock.start();
            turn->intervals += measure(window, [&] { return clock.elapsed() < turnMs && building(); });
            turn->seconds += double(clock.elapsed()) / 1000;
            turn->ownCpu += processCpu() - own;
            turn->builder += qMax(0.0, builderCpu() - builder);
            turn->machine += machineCpu() - machine;
            turn->progress += index.progress() - progress;
            ++turn->count;
        }
    }
    SearchIndex::pauseBuildForTesting(false);
    const double buildS = double(buildClock.elapsed()) / 1000;
    const bool whole = index.state() != SearchIndex::Building;
    const int reached = index.progress();

    const Figures run = figuresOf(running.intervals), wait = figuresOf(waiting.intervals);
    std::printf(
        "frame intervals on the home page, a frame asked for every 16 ms (%s), builder at %s priority\n",
        qPrintable(QGuiApplication::platformName()), qPrintable(priorityName));
    std::printf("turns of %.1f s, %d running and %d waiting, one after the other\n", double(turnMs) / 1000,
        running.count, waiting.count);
    std::printf("%-24s %7s %8s %8s %8s %8s %8s\n", "", "frames", "min ms", "median", "p99", "max", "> 50 ms");
    auto row = [](const char *name, const Figures &f) {
        std::printf("%-24s %7lld %8.1f %8.1f %8.1f %8.1f %8lld\n", name, static_cast<long long>(f.frames),
            f.min, f.median, f.p99, f.max, static_cast<long long>(f.over50));
    };
    row("builder waiting", wait);
    row("builder running", run);
    std::printf("%-24s %7s %8.2f %8.2f %8.2f %8.2f\n", "running / waiting", "", run.min / wait.min,
        run.median / wait.median, run.p99 / wait.p99, run.max / wait.max);
    auto cpu = [](const char *name, const Turns &t) {
        const double s = qMax(0.001, t.seconds);
        std::printf("%-24s %6.1f s: this process %.2f cores (its builder %.2f), the rest of the machine"
                    " %.2f cores, build +%d %%\n",
            name, t.seconds, t.ownCpu / s, t.builder / s, qMax(0.0, t.machine - t.ownCpu) / s, t.progress);
    };
    if (notStopped > 0)
        std::printf(
            "(in %d waiting turns the builder had not stopped within 10 s: measured anyway)\n", notStopped);
    cpu("builder waiting", waiting);
    cpu("builder running", running);
    std::printf(
        "load average before: %s\nload average after:  %s\n", loadBefore.constData(), loadNow().constData());
    if (whole)
        std::printf("index build: %.1f s with the waiting turns, state %d\n", buildS, int(index.state()));
    else
        std::printf("index build: measured for its first %.1f s, %d %% done by then\n", buildS, reached);
    index.resetForTesting(); // stops a build still running
    return 0;
}
