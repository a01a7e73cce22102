// The history and bookmarks screen with a full history (20 entries) and
// 1,000 bookmarks:
//  - opening the screen to the first frame with its cards;
//  - removing a bookmark to the first frame with the reloaded list.
//
// With --store N, the store operations alone instead, on a store that holds
// N history entries (more than the limit, as an older or edited file may)
// and N bookmarks: for each operation the time until its result and the
// longest time the interface thread went without handling events meanwhile.
// The first round starts on a store the program has not read yet.
//
// Run: build/bench/bench_history [--rounds 15] [--bookmarks 1000]
//      build/bench/bench_history --store 10000 [--rounds 5]

#include "bench_frame.h"
#include "app_startup.h"
#include "config/preferences.h"
#include "locale_provider.h"
#include "pages/history_bookmark_controller.h"
#include "services/history_manager.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

namespace {

PageState entry(const QString &type, int id)
{
    PageState s;
    s.pageType = type;
    s.pageId = QString::number(id);
    s.scrollPosition = id * 13.5;
    s.title = QStringLiteral("عنوان صفحه نوشته‌ای با شماره %1").arg(id);
    s.subtitle = QString();
    s.timestamp = PageState::now();
    return s;
}

double median(QList<double> ms)
{
    if (ms.isEmpty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

int cardsIn(QQuickItem *root)
{
    int n = root->objectName() == QLatin1String("pageStateCard") && root->isVisible() ? 1 : 0;
    for (QQuickItem *child : root->childItems())
        n += cardsIn(child);
    return n;
}

// Runs the interface thread's event loop until `future` is finished, with
// a timer that fires whenever the loop is free: the longest gap between two
// of its ticks is the longest the interface thread was held.
template<typename T>
std::pair<double, double> measure(QFuture<T> future)
{
    QElapsedTimer total, gap;
    total.start();
    gap.start();
    double longest = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        gap.restart();
        if (future.isFinished())
            loop.quit();
    });
    tick.start();
    loop.exec();
    return {total.nsecsElapsed() / 1e6, std::max(longest, gap.nsecsElapsed() / 1e6)};
}

int storeBench(int entries, int rounds)
{
    QStringList texts;
    for (int i = 0; i < entries; ++i)
        texts.append(entry(QStringLiteral("Book"), i).toJson());
    Preferences::setValue(HistoryManager::kHistoryKey, texts);
    Preferences::setValue(HistoryManager::kBookmarksKey, texts);
    struct Op
    {
        const char *name;
        std::function<std::pair<double, double>(int)> run;
    };
    const QList<Op> ops{
        {"open a reader (is it bookmarked)",
            [](int) { return measure(HistoryManager::isBookmarked(QStringLiteral("7"))); }},
        {"leave a reader (save to history)",
            [](int r) { return measure(HistoryManager::savePageState(entry(QStringLiteral("Post"), r))); }},
        {"add a bookmark", [&](int r) { return measure(HistoryManager::addBookmark(entry(QStringLiteral("Post"), r))); }},
        {"remove a bookmark",
            [](int r) { return measure(HistoryManager::removeBookmark(QStringLiteral("Post"), QString::number(r))); }},
        {"read the history", [](int) { return measure(HistoryManager::getHistory()); }},
        {"read the bookmarks", [](int) { return measure(HistoryManager::getBookmarks()); }},
    };
    std::printf("store: %d history entries and %d bookmarks stored, %d rounds\n", entries, entries, rounds);
    QList<QList<double>> walls(ops.size()), holds(ops.size());
    for (int round = 0; round < rounds; ++round)
        for (qsizetype i = 0; i < ops.size(); ++i) {
            const auto [wall, hold] = ops[i].run(round);
            walls[i].append(wall);
            holds[i].append(hold);
        }
    for (qsizetype i = 0; i < ops.size(); ++i) {
        std::printf("%-36s first %8.1f ms (held %8.1f)  then median %8.1f ms (held %8.1f)\n", ops[i].name,
            walls[i].first(), holds[i].first(), median(walls[i].mid(1)), median(holds[i].mid(1)));
    }
    std::printf("history entries stored after the saves: %lld\n",
        static_cast<long long>(Preferences::value(HistoryManager::kHistoryKey).toStringList().size()));
    return 0;
}

void report(const char *what, QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s min %6.1f  median %6.1f  max %6.1f ms  (%lld rounds)\n", what, ms.first(),
        ms[ms.size() / 2], ms.last(), static_cast<long long>(ms.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("rounds"), QStringLiteral("Rounds."), QStringLiteral("n"), QStringLiteral("15")},
            {QStringLiteral("bookmarks"), QStringLiteral("Bookmarks."), QStringLiteral("n"),
                QStringLiteral("1000")},
            {QStringLiteral("store"), QStringLiteral("Store operations alone, with n entries in each list."),
                QStringLiteral("n")}});
    parser.process(app);
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();
    const int bookmarkCount = parser.value(QStringLiteral("bookmarks")).toInt();

    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir prefs;
    Preferences::useFile(prefs.filePath(QStringLiteral("prefs.ini")));
    AppStartup::prepare();
    if (parser.isSet(QStringLiteral("store")))
        return storeBench(parser.value(QStringLiteral("store")).toInt(), rounds);

    QList<PageState> history;
    for (int i = 0; i < HistoryManager::kMaxHistory; ++i)
        history.append(entry(QStringLiteral("Post"), i));
    HistoryManager::writeList(HistoryManager::kHistoryKey, history);

    // The store's own share: reading and writing the 1,000 bookmarks.
    {
        QList<PageState> bookmarks;
        for (int i = 0; i < bookmarkCount; ++i)
            bookmarks.append(entry(QStringLiteral("Book"), i));
        QList<double> reads, writes;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer t;
            t.start();
            HistoryManager::writeList(HistoryManager::kBookmarksKey, bookmarks);
            writes.append(t.nsecsElapsed() / 1e6);
            t.restart();
            if (HistoryManager::readList(HistoryManager::kBookmarksKey).size() != bookmarkCount)
                return 4;
            reads.append(t.nsecsElapsed() / 1e6);
        }
        report("store: write the bookmarks", writes);
        report("store: read the bookmarks", reads);
    }

    QQmlApplicationEngine engine;
    QQuickWindow *window = AppStartup::loadRoot(engine);
    if (!window)
        return 1;
    window->resize(1000, 720);
    window->show();

    QList<double> open, removal;
    for (int round = 0; round < rounds; ++round) {
        // A fresh list each round, so that every removal takes one out of
        // the same number.
        QList<PageState> bookmarks;
        for (int i = 0; i < bookmarkCount; ++i)
            bookmarks.append(entry(QStringLiteral("Book"), i));
        HistoryManager::writeList(HistoryManager::kBookmarksKey, bookmarks);

        QElapsedTimer t;
        t.start();
        QVariant page;
        QMetaObject::invokeMethod(window, "showScreen", Q_RETURN_ARG(QVariant, page),
            Q_ARG(QVariant, QStringLiteral("qrc:/qt/qml/Velorin/HistoryBookmarkScreen.qml")),
            Q_ARG(QVariant, QVariantMap()));
        auto *screen = page.value<QQuickItem *>();
        auto *controller = screen->property("controller").value<HistoryBookmarkController *>();
        if (!waitForFrameAfter(window, [&] { return !controller->loading() && cardsIn(screen) > 0; }))
            return 2;
        open.append(t.nsecsElapsed() / 1e6);

        // The bookmarks tab, then one removal.
        screen->property("tabBar").value<QObject *>()->setProperty("currentIndex", 1);
        waitForFrameAfter(window, [] { return true; });
        const int before = controller->bookmarks()->rowCount();
        t.restart();
        controller->removeFromBookmarks(0);
        if (!waitForFrameAfter(window, [&] { return controller->bookmarks()->rowCount() == before - 1; }))
            return 3;
        removal.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("history %d entries, bookmarks %d, window 1000 x 720, %s\n", int(history.size()),
        bookmarkCount, qPrintable(QGuiApplication::platformName()));
    report("open to cards on screen", open);
    report("remove a bookmark to the reloaded list", removal);
    return 0;
}
