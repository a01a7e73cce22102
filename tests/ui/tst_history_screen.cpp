/*
 * Runs the history and bookmarks screen in a real root window, with entries written through
 * HistoryManager and results read back from the QML items, the controller's models and the store.
 * init() builds an environment, a database and an engine for every test, and cleanup() takes them
 * down in reverse order. Tests normally write the lists before openScreen(), because the screen
 * does not notice later writes until it reloads. Items are found by objectName and buttons are
 * pressed by invoking their signals, so layout coordinates play no part. Loading and card creation
 * finish in the event loop, which is why so many checks are retried.
 */
#include "app_startup.h"
#include "config/preferences.h"
#include "fixture_database.h"
#include "helper/console_log.h"
#include "locale_provider.h"
#include "pages/history_bookmark_controller.h"
#include "root_window.h"
#include "services/history_manager.h"
#include "test_env.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Refers to the statically linked QML plugin so that the linker keeps it; nothing else here names
// it, and without it the module's types could be missing when the engine loads a screen.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

// The default subtitle is an empty string that is present, which differs from std::nullopt: the
// first gives a card with an empty subtitle line, the second a card with none. All entries get the
// same time, so the order a test expects is the order of the list it writes.
PageState page(const QString &type, const QString &id, double scroll, const QString &title,
    std::optional<QString> subtitle = QString())
{
    PageState s;
    s.pageType = type;
    s.pageId = id;
    s.scrollPosition = scroll;
    s.title = title;
    s.subtitle = std::move(subtitle);
    // No time zone is given, so this is local time, and the cards are expected to show 08:05
    // whatever the machine's zone.
    s.timestamp.dateTime = QDateTime(QDate(2024, 3, 28), QTime(8, 5));
    return s;
}

} // namespace

// The history and bookmarks screen: its two lists, what each card offers,
// what a tap opens, and the lists read again after every change.
class TestHistoryScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Declared after env, so it is also destroyed before env should cleanup() not have run.
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Not owned here. It belongs with the engine that loaded it, so it must not be used once
    // cleanup() has reset the engine; the next init() replaces it.
    QQuickWindow *window = nullptr;

    // Returns null when the screen cannot be shown or its first load takes longer than two
    // seconds, so callers verify the result first. On success the models are filled, but the card
    // items may still be on their way, hence the QTRY_ checks on cards().
    QQuickItem *openScreen()
    {
        QQuickItem *screen
            = RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HistoryBookmarkScreen.qml"_s);
        if (screen && !QTest::qWaitFor([&] { return !controllerOf(screen)->loading(); }, 2000))
            return nullptr;
        return screen;
    }
    // The cast gives null if the property is missing or holds another type. Callers use the result
    // directly, so the screen must expose its controller under exactly this name.
    static HistoryBookmarkController *controllerOf(QQuickItem *screen)
    {
        return screen->property("controller").value<HistoryBookmarkController *>();
    }
    // The named items under `root`, in the order of the visual tree.
    static QList<QQuickItem *> items(QQuickItem *root, const QString &name)
    {
        // Walks childItems(), the visual tree, because delegates created by a view need not be
        // found through QObject parents. An item is added before its descendants, and `root`
        // itself is not tested.
        QList<QQuickItem *> found;
        for (QQuickItem *item : root->childItems()) {
            if (item->objectName() == name)
                found.append(item);
            found += items(item, name);
        }
        return found;
    }
    // The first match in the order of items(), or null when nothing has that name.
    static QQuickItem *child(QQuickItem *root, const QString &name)
    {
        const QList<QQuickItem *> all = items(root, name);
        return all.isEmpty() ? nullptr : all.first();
    }
    // Takes the base name of a list: "historyList" looks for "historyListView" and collects the
    // cards below it. A view that is missing and a view without cards both give an empty list. It
    // counts items that exist, not model rows, so the number can lag behind the model.
    static QList<QQuickItem *> cards(QQuickItem *screen, const QString &list)
    {
        QQuickItem *view = child(screen, list + u"View"_s);
        return view ? items(view, u"pageStateCard"_s) : QList<QQuickItem *>{};
    }
    // Emits the signal directly instead of sending a mouse event, so the handler runs even for a
    // hidden or covered button. Visibility therefore has to be checked separately.
    static void click(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }
    // Index 1 is the bookmarks tab. Items there report isVisible() as false until it is selected,
    // since that value includes the visibility of their parents.
    static void selectTab(QQuickItem *screen, int index)
    {
        screen->property("tabBar").value<QObject *>()->setProperty("currentIndex", index);
    }

private slots:
    void initTestCase() { AppStartup::prepare(); }

    // Runs before every test function and again for every data row. The environment comes first
    // because the database is installed under its path.
    void init()
    {
        env = std::make_unique<TestEnv>();
        // Post 5 lies in category 10, so the history entries with type "Post" and id 5 lead to a
        // page that exists and can be opened by a tap.
        FixtureDatabase::install(env->path(), FixtureDatabase::languages() + uR"(
INSERT INTO Post VALUES (5, 'Five', 10, 'A short post.', '2024-03-05T10:00:00', NULL, 1, 0, 1, 1, 0);
INSERT INTO PostCategory VALUES (10, 'Articles', '', '2024-01-01', NULL, 1, 0, 1, NULL, NULL, 1, 0);
)"_s);
        // The locale provider is shared by the whole process, and the calendar test leaves it at
        // another language, so it is set anew each time.
        LocaleProvider::instance()->setLocale(u"en"_s);
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {420, 700});
        QVERIFY(window);
    }
    void cleanup()
    {
        engine.reset();
        // Lets deferred deletions and queued calls left by the engine run while the database is
        // still installed.
        QTest::qWait(50);
        FixtureDatabase::uninstall();
        env.reset();
    }

    // Nothing is written beforehand, so both lists start empty. The bookmarks text can be read
    // while its tab is hidden, but it only becomes visible after the tab is selected.
    void emptyListsSaySo()
    {
        QQuickItem *screen = openScreen();
        QVERIFY(screen);
        QVERIFY(child(screen, u"historyListEmpty"_s)->isVisible());
        QCOMPARE(
            child(screen, u"historyListEmpty"_s)->property("text").toString(), u"No history available"_s);
        QCOMPARE(
            child(screen, u"bookmarksListEmpty"_s)->property("text").toString(), u"No bookmarks available"_s);
        selectTab(screen, 1);
        QTRY_VERIFY(child(screen, u"bookmarksListEmpty"_s)->isVisible());
    }

    // History cards carry both buttons, bookmark cards only delete; the
    // lines read as the cards show them, newest first.
    void cardsShowTheirEntries()
    {
        // Two types and two scroll values in one list: 0 must read "0.0" and 250.56 must be
        // rounded to "250.6", so one decimal is always shown.
        HistoryManager::writeList(HistoryManager::kHistoryKey,
            {page(u"Post"_s, u"5"_s, 0, u"Page Title Five"_s),
                page(u"Book"_s, u"2"_s, 250.56, u"Page Title Book"_s, std::nullopt)});
        HistoryManager::writeList(
            HistoryManager::kBookmarksKey, {page(u"Mafatih"_s, u"3"_s, 12, u"Topic"_s)});
        QQuickItem *screen = openScreen();
        QVERIFY(screen);

        // Retried because the view creates its cards after the model is filled; the checks below
        // index into the list and need both.
        QTRY_COMPARE(cards(screen, u"historyList"_s).size(), 2);
        const QList<QQuickItem *> history = cards(screen, u"historyList"_s);
        QCOMPARE(history[0]->property("title").toString(), u"Page Title Five"_s);
        QCOMPARE(
            child(history[0], u"pageStateScroll"_s)->property("text").toString(), u"Scroll position: 0.0"_s);
        QCOMPARE(child(history[1], u"pageStateScroll"_s)->property("text").toString(),
            u"Scroll position: 250.6"_s);
        QCOMPARE(child(history[0], u"pageStateTime"_s)->property("text").toString(),
            u"Time: 2024/03/28 - 08:05"_s);
        QCOMPARE(history[0]->property("iconName").toString(), u"article"_s);
        QCOMPARE(history[1]->property("iconName").toString(), u"library_books"_s);
        // "" keeps an empty line; absent has none.
        QCOMPARE(history[0]->property("hasSubtitle").toBool(), true);
        QCOMPARE(history[1]->property("hasSubtitle").toBool(), false);
        for (QQuickItem *card : history) {
            QVERIFY(child(card, u"pageStateBookmark"_s)->isVisible());
            QVERIFY(child(card, u"pageStateDelete"_s)->isVisible());
        }

        selectTab(screen, 1);
        QTRY_COMPARE(cards(screen, u"bookmarksList"_s).size(), 1);
        // Fetched after the tab change, when the card is known to exist. The bookmark button is
        // present in this card too, only hidden, so child() finds it and its visibility can be
        // tested.
        QQuickItem *bookmark = cards(screen, u"bookmarksList"_s).first();
        QCOMPARE(bookmark->property("iconName").toString(), u"eco"_s);
        QVERIFY(!child(bookmark, u"pageStateBookmark"_s)->isVisible());
        QVERIFY(child(bookmark, u"pageStateDelete"_s)->isVisible());
    }

    // The time follows the interface language, in its calendar; a stored
    // time that calendar cannot write shows the Gregorian text.
    void timeInTheLanguagesCalendar_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("date");
        // 20 March 2024 is the first day of 1403 in the Solar Hijri calendar, so the 28th is day 9
        // of month 1. The Arabic row expects the lunar Hijri date for the same day.
        const QDateTime usual(QDate(2024, 3, 28), QTime(8, 5));
        QTest::newRow("fa") << u"fa"_s << usual << u"1403/01/09 - 08:05"_s;
        QTest::newRow("ar") << u"ar"_s << usual << u"1445/09/18 - 08:05"_s;
        QTest::newRow("en") << u"en"_s << usual << u"2024/03/28 - 08:05"_s;
        // Both Hijri eras begin in 622, so the year 600 has no date in either. The year is written
        // without padding, as "600".
        const QDateTime early(QDate(600, 1, 1), QTime(10, 0));
        QTest::newRow("fa, before the Solar Hijri era") << u"fa"_s << early << u"600/01/01 - 10:00"_s;
        QTest::newRow("ar, before the tables") << u"ar"_s << early << u"600/01/01 - 10:00"_s;
    }
    void timeInTheLanguagesCalendar()
    {
        QFETCH(QString, language);
        QFETCH(QDateTime, when);
        QFETCH(QString, date);
        // Changed after init() chose English but before the screen opens, so the cards are created
        // under the row's language.
        LocaleProvider::instance()->setLocale(language);
        PageState entry = page(u"Post"_s, u"5"_s, 0, u"T"_s);
        entry.timestamp.dateTime = when;
        HistoryManager::writeList(HistoryManager::kHistoryKey, {entry});
        QQuickItem *screen = openScreen();
        QVERIFY(screen);
        QTRY_COMPARE(cards(screen, u"historyList"_s).size(), 1);
        QCOMPARE(cards(screen, u"historyList"_s).first()->property("timeText").toString(), date);
    }

    // Bookmarking says so every time, also when the page was bookmarked
    // already (which changes nothing), and reloads the lists.
    void bookmarkingTwice()
    {
        HistoryManager::writeList(HistoryManager::kHistoryKey, {page(u"Post"_s, u"5"_s, 40, u"T"_s)});
        QQuickItem *screen = openScreen();
        QVERIFY(screen);
        QTRY_COMPARE(cards(screen, u"historyList"_s).size(), 1);
        // Searched from the window, not from the screen, because the message bar is found in the
        // window's object tree.
        auto *bar = window->findChild<QQuickItem *>(u"snackBar"_s);
        QVERIFY(bar);

        for (int round = 0; round < 2; ++round) {
            // A new capture in each round, so the count of one below is for this click alone and
            // not a running total.
            ConsoleLog::Capture log;
            // A bar still showing from the first round would satisfy the check below without any
            // second message.
            QMetaObject::invokeMethod(bar, "hide");
            // The card is looked up again each round, because the reload after the first bookmark
            // may have replaced it.
            click(child(cards(screen, u"historyList"_s).first(), u"pageStateBookmark"_s));
            QTRY_VERIFY(bar->property("showing").toBool());
            QCOMPARE(bar->property("text").toString(), u"Added to bookmark"_s);
            QTRY_COMPARE(log.countStartingWith(u"🔄 Calling onBookmarkAdded callback"_s), 1);
            QTRY_VERIFY(!controllerOf(screen)->loading());
            // One row after both rounds: the second click adds no duplicate, although it shows the
            // message and calls the callback again.
            QCOMPARE(controllerOf(screen)->bookmarks()->rowCount(), 1);
        }
        QCOMPARE(HistoryManager::readList(HistoryManager::kBookmarksKey).first().scrollPosition, 40.0);
    }

    // A bookmark that could not be written is said so, never reported as
    // added (the preferences file's folder is a plain file here).
    void bookmarkThatIsNotSavedSaysSo()
    {
        HistoryManager::writeList(HistoryManager::kHistoryKey, {page(u"Post"_s, u"5"_s, 40, u"T"_s)});
        QQuickItem *screen = openScreen();
        QVERIFY(screen);
        QTRY_COMPARE(cards(screen, u"historyList"_s).size(), 1);
        // No file can be created below a path that is itself a plain file, whatever rights the
        // test runs with. The switch is made only after the card exists, since the history has to
        // be read from the usable file first.
        const QString blocker = env->filePath(u"not-a-folder"_s);
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Preferences::useFile(blocker + u"/prefs.ini"_s);

        // Started after the screen has loaded, so only lines caused by the click are counted.
        ConsoleLog::Capture log;
        auto *bar = window->findChild<QQuickItem *>(u"snackBar"_s);
        click(child(cards(screen, u"historyList"_s).first(), u"pageStateBookmark"_s));
        QTRY_VERIFY(bar->property("showing").toBool());
        // Only the start is compared, because the rest of the message is left open; on failure the
        // full text is printed.
        QVERIFY2(bar->property("text").toString().startsWith(u"The bookmark could not be saved: Error saving page_bookmarks"_s),
                 qPrintable(bar->property("text").toString()));
        QCOMPARE(log.countStartingWith(u"🔄"_s), 0);
    }

    void bookmarkWithoutCallbackSaysSo()
    {
        HistoryManager::writeList(HistoryManager::kHistoryKey, {page(u"Post"_s, u"5"_s, 40, u"T"_s)});
        QQuickItem *screen = openScreen();
        QVERIFY(screen);
        ConsoleLog::Capture log;
        // Row 0 of the history, with false standing for "no callback". The entry is still stored,
        // but the log reports the null callback and no callback line appears.
        controllerOf(screen)->addBookmark(0, false);
        QTRY_COMPARE(log.countStartingWith(u"❌ onBookmarkAdded is null"_s), 1);
        QCOMPARE(log.countStartingWith(u"🔄"_s), 0);
        QCOMPARE(HistoryManager::readList(HistoryManager::kBookmarksKey).size(), 1);
    }

    // Both lists hold the same page, so a removal that matched by page across the lists would show
    // up as a missing bookmark.
    void removingTheOnlyEntries()
    {
        HistoryManager::writeList(HistoryManager::kHistoryKey, {page(u"Post"_s, u"5"_s, 0, u"T"_s)});
        HistoryManager::writeList(HistoryManager::kBookmarksKey, {page(u"Post"_s, u"5"_s, 0, u"T"_s)});
        QQuickItem *screen = openScreen();
        QVERIFY(screen);
        QTRY_COMPARE(cards(screen, u"historyList"_s).size(), 1);
        QVERIFY(!child(screen, u"historyListEmpty"_s)->isVisible());
        click(child(cards(screen, u"historyList"_s).first(), u"pageStateDelete"_s));
        QTRY_VERIFY(child(screen, u"historyListEmpty"_s)->isVisible());
        // Not retried: once the empty text is visible, the removal must already be in the store.
        QVERIFY(HistoryManager::readList(HistoryManager::kHistoryKey).isEmpty());
        // The bookmark of the same page is another list's entry.
        QCOMPARE(controllerOf(screen)->bookmarks()->rowCount(), 1);

        selectTab(screen, 1);
        QTRY_COMPARE(cards(screen, u"bookmarksList"_s).size(), 1);
        click(child(cards(screen, u"bookmarksList"_s).first(), u"pageStateDelete"_s));
        QTRY_VERIFY(child(screen, u"bookmarksListEmpty"_s)->isVisible());
        QVERIFY(HistoryManager::readList(HistoryManager::kBookmarksKey).isEmpty());
    }

    // A reload changes only the entries that changed, so the other cards
    // stay as they are; the order stays the store's.
    void reloadChangesOnlyWhatChanged()
    {
        HistoryManager::writeList(HistoryManager::kHistoryKey,
                                  {page(u"Post"_s, u"1"_s, 0, u"A"_s), page(u"Post"_s, u"2"_s, 0, u"B"_s),
                                   page(u"Post"_s, u"3"_s, 0, u"C"_s)});
        QQuickItem *screen = openScreen();
        QVERIFY(screen);
        PageStateListModel *model = controllerOf(screen)->history();
        QCOMPARE(model->rowCount(), 3);
        // Connected after the first load, so the insertions that filled the model are not counted.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);

        controllerOf(screen)->removeFromHistory(1);
        QTRY_COMPARE(removed.size(), 1);
        // The arguments of rowsRemoved are parent, first and last. First and last are both 1, so
        // only B's row went and A and C kept theirs.
        QCOMPARE(removed.first().at(1).toInt(), 1);
        QCOMPARE(removed.first().at(2).toInt(), 1);
        QCOMPARE(model->data(model->index(0), PageStateListModel::TitleRole).toString(), u"A"_s);
        QCOMPARE(model->data(model->index(1), PageStateListModel::TitleRole).toString(), u"C"_s);

        // A page saved meanwhile comes in at the front; one moved to the
        // front is a removal and an insertion.
        HistoryManager::savePageState(page(u"Post"_s, u"3"_s, 5, u"C2"_s));
        QTest::qWait(20);
        controllerOf(screen)->loadData();
        QTRY_VERIFY(!controllerOf(screen)->loading());
        // The store now holds C2, A. Page 3 is recognised by its type and id although title and
        // scroll position changed, so C gives way to C2 and the count stays 2.
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->data(model->index(0), PageStateListModel::TitleRole).toString(), u"C2"_s);
        QCOMPARE(model->data(model->index(1), PageStateListModel::TitleRole).toString(), u"A"_s);
        QVERIFY(inserted.size() >= 1);
        // A model reset would make the view rebuild all its cards, which is what the row-by-row
        // update avoids.
        QCOMPARE(resets.size(), 0);
    }

    // The lists are read again on request, not behind the user's back.
    void refreshReadsTheStoreAgain()
    {
        // Opened before the list is written, the reverse of the other tests, so that the entry is
        // new to the screen.
        QQuickItem *screen = openScreen();
        QVERIFY(screen);
        HistoryManager::writeList(HistoryManager::kHistoryKey, {page(u"Post"_s, u"5"_s, 0, u"T"_s)});
        // Gives an unwanted automatic reload time to happen; checking at once could pass too
        // early.
        QTest::qWait(50);
        QCOMPARE(controllerOf(screen)->history()->rowCount(), 0);
        click(child(screen, u"historyRefresh"_s));
        QTRY_COMPARE(cards(screen, u"historyList"_s).size(), 1);
    }

    // A tap reopens the page where it was left; an unknown type or an id
    // that is not a number opens nothing.
    void tapOpensTheReaderAtItsPlace()
    {
        HistoryManager::writeList(HistoryManager::kHistoryKey,
            {page(u"Post"_s, u"5"_s, 120.5, u"Five"_s), page(u"Note"_s, u"5"_s, 0, u"N"_s),
                page(u"Post"_s, u"5x"_s, 0, u"Bad"_s)});
        QQuickItem *screen = openScreen();
        QVERIFY(screen);
        QTRY_COMPARE(cards(screen, u"historyList"_s).size(), 3);
        const QList<QQuickItem *> list = cards(screen, u"historyList"_s);
        // An unknown type has an empty icon name, and the card shows a letter in the icon's place.
        QCOMPARE(list[1]->property("iconName").toString(), QString());
        QVERIFY(child(list[1], u"pageStateLetter"_s)->isVisible());
        QCOMPARE(child(list[1], u"pageStateLetter"_s)->property("text").toString(), u"N"_s);

        const int depth = RootWindow::depth(window);
        // Entry 1 has an unknown type and entry 2 the id "5x". Nothing signals that a tap was
        // ignored, so a short wait comes before the depth is compared.
        for (int i : {1, 2}) {
            QMetaObject::invokeMethod(list[i], "open");
            QTest::qWait(20);
            QCOMPARE(RootWindow::depth(window), depth);
        }
        // One more screen on the stack, and the stored id "5" and position 120.5 arrive as its
        // properties.
        QMetaObject::invokeMethod(list[0], "open");
        QTRY_COMPARE(RootWindow::depth(window), depth + 1);
        QQuickItem *reader = RootWindow::currentScreen(window);
        QCOMPARE(reader->objectName(), u"postDetailScreen"_s);
        QCOMPARE(reader->property("postId").toInt(), 5);
        QCOMPARE(reader->property("initialScrollPosition").toDouble(), 120.5);
    }

    void navigationTargets_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("expectedId"); // -1: nothing opens
        QTest::newRow("post") << u"Post"_s << u"12"_s << 12;
        QTest::newRow("signed") << u"Post"_s << u"+12"_s << 12;
        QTest::newRow("type is case-sensitive") << u"post"_s << u"12"_s << -1;
        QTest::newRow("unknown type") << u"Video"_s << u"12"_s << -1;
        QTest::newRow("not a number") << u"Post"_s << u"12a"_s << -1;
        QTest::newRow("decimal point") << u"Post"_s << u"1.5"_s << -1;
        QTest::newRow("empty id") << u"Post"_s << QString() << -1;
        // Above 2147483647, the largest 32-bit int, so the id must be refused and not cut down to
        // some other page's number.
        QTest::newRow("too large") << u"Post"_s << u"99999999999"_s << -1;
    }
    // Calls the static function directly, without using the screen. An empty map means that
    // nothing opens; otherwise the map holds the screen's URL and the properties to set on it,
    // including the scroll position 7.5 unchanged.
    void navigationTargets()
    {
        QFETCH(QString, type);
        QFETCH(QString, id);
        QFETCH(int, expectedId);
        const QVariantMap target = HistoryBookmarkController::navigationTarget(page(type, id, 7.5, u"T"_s));
        if (expectedId < 0) {
            QVERIFY(target.isEmpty());
            return;
        }
        QCOMPARE(target.value(u"url"_s).toString(), u"qrc:/qt/qml/Velorin/PostDetailScreen.qml"_s);
        const QVariantMap props = target.value(u"properties"_s).toMap();
        QCOMPARE(props.value(u"postId"_s).toInt(), expectedId);
        QCOMPARE(props.value(u"pageType"_s).toString(), type);
        QCOMPARE(props.value(u"initialScrollPosition"_s).toDouble(), 7.5);
    }
};

// The class is defined in a .cpp file, so its generated moc code has to be included here, after
// the class.
QTEST_MAIN(TestHistoryScreen)
#include "tst_history_screen.moc"
