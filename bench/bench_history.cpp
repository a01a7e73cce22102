// The history and bookmarks screen with a full history (20 entries) and
// 1,000 bookmarks:
//  - opening the screen to the first frame with its cards;
//  - removing a bookmark to the first frame with the reloaded list.
//
// Run: build/bench/bench_history [--rounds 15] [--bookmarks 1000]

#include "bench_frame.h"
#include "app_startup.h"
#include "config/preferences.h"
#include "locale_provider.h"
#include "pages/history_bookmark_controller.h"
#include "services/history_manager.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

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

int cardsIn(QQuickItem *root)
{
    int n = root->objectName() == QLatin1String("pageStateCard") && root->isVisible() ? 1 : 0;
    for (QQuickItem *child : root->childItems())
        n += cardsIn(child);
    return n;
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
                QStringLiteral("1000")}});
    parser.process(app);
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();
    const int bookmarkCount = parser.value(QStringLiteral("bookmarks")).toInt();

    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir prefs;
    Preferences::useFile(prefs.filePath(QStringLiteral("prefs.ini")));
    AppStartup::prepare();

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
