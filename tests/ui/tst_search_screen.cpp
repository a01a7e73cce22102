#include "app_startup.h"
#include "config/preferences.h"
#include "data/database_helper.h"
#include "data/search_index.h"
#include "fixture_database.h"
#include "future_wait.h"
#include "helper/console_log.h"
#include "locale_provider.h"
#include "root_window.h"
#include "search_controller.h"
#include "services/search_service.h"
#include "test_env.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <sqlite3.h>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

// Persian content (language 1): posts 1..3 live, 4 deleted, 5 unreadable
// (no title: any search that reaches it fails); one book text; a prayer
// book whose topic 40 holds "prayer" in its title and 41 in a line.
QString fixtureRows()
{
    return FixtureDatabase::languages()
        + u"INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder, Deleted, "
          u"Publish,"
          u" LanguageId, Flags) VALUES "
          u"(1, 'Patience', 7, 'On patience and prayer.', '2024-03-05', NULL, 1, 0, 1, 1, 0),"
          u"(2, 'Prayer at night', 7, 'The prayer of the night.', '2024-03-05', NULL, 2, 0, 1, 1, 0),"
          u"(3, 'Fasting', 7, 'Fasting and prayer in Ramadan.', '2024-03-05', NULL, 3, 0, 1, 1, 0),"
          u"(4, 'Gone', 7, 'prayer', '2024-03-05', NULL, 4, 1, 1, 1, 0),"
          u"(5, NULL, 7, 'brokenword', '2024-03-05', NULL, 5, 0, 1, 1, 0);"
          u"INSERT INTO BookContent (Id, Name, BookId, CreatedOn, EditedOn, DisplayOrder, Text, Subjects,"
          u" FootNotes, Version) VALUES (10, 'Book of prayer', 5, '2024-01-01', NULL, 1,"
          u" 'A book about prayer.', NULL, NULL, 'v1');"
          u"INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn, "
          u"LanguageId)"
          u" VALUES "
          u"(1, 1, 'Post', 'on patience and prayer.', '2024-03-05', NULL, 1),"
          u"(2, 10, 'BookContent', 'a book about prayer.', '2024-01-01', NULL, 1),"
          u"(3, 2, 'Post', 'the prayer of the night.', '2024-03-05', NULL, 1),"
          u"(4, 4, 'Post', 'prayer', '2024-03-05', NULL, 1),"
          u"(5, 3, 'Post', 'fasting and prayer in ramadan.', '2024-03-05', NULL, 1),"
          u"(6, 5, 'Post', 'brokenword', '2024-03-05', NULL, 1);"
          u"INSERT INTO MafatihSection VALUES (1, 'Section', 1);"
          u"INSERT INTO MafatihTopic VALUES (40, 'Night prayer', 1, 1, 1), (41, 'Dawn', 1, 1, 2),"
          u" (42, 'Noon', 1, 1, 3);"
          u"INSERT INTO MafatihContent VALUES (1, 41, 'Words at dawn, a prayer at dawn.', NULL, 1, 1),"
          u" (2, 42, 'nothing', NULL, 1, 1);"_s;
}

} // namespace

// The search screen as the user meets it, on the root's stack over the
// home page, on a small Persian fixture.
class TestSearchScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QQuickItem *screen = nullptr;

    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    QList<QQuickItem *> all(const QString &name, QQuickItem *root = nullptr) const
    {
        QList<QQuickItem *> out;
        collect(root ? root : screen, name, out);
        return out;
    }
    QQuickItem *one(const QString &name) const
    {
        const QList<QQuickItem *> found = all(name);
        return found.size() == 1 ? found.first() : nullptr;
    }
    static bool shown(QQuickItem *item) { return item && item->isVisible(); }
    SearchController *controller() const
    {
        return screen->property("controller").value<SearchController *>();
    }
    QQuickItem *field() const { return one(u"searchField"_s); }
    QStringList titles() const
    {
        QStringList out;
        SearchResultsModel *m = controller()->results();
        for (int i = 0; i < m->count(); ++i)
            out << m->data(m->index(i), SearchResultsModel::TitleRole).toString();
        return out;
    }
    QVariant evaluate(const QString &js)
    {
        QQmlExpression expression(qmlContext(window), window, js);
        const QVariant value = expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error();
        return value;
    }
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }
    // Opens the screen with the home page's search button.
    void open()
    {
        QQuickItem *home = RootWindow::currentScreen(window);
        QVERIFY(home);
        QCOMPARE(home->objectName(), u"homePage"_s);
        QList<QQuickItem *> buttons;
        collect(home, u"searchButton"_s, buttons);
        QCOMPARE(buttons.size(), 1);
        click(buttons.first());
        QTRY_COMPARE(RootWindow::depth(window), 2);
        screen = RootWindow::currentScreen(window);
        QCOMPARE(screen->objectName(), u"searchScreen"_s);
        QTRY_VERIFY(field()->hasActiveFocus());
        // The stack takes no clicks while the screen slides in.
        QTRY_VERIFY(!RootWindow::stack(window)->property("busy").toBool());
    }
    void searchAndSettle(const QString &text)
    {
        field()->setProperty("text", text);
        controller()->searchNow();
        QTRY_VERIFY(!controller()->searching());
    }

private slots:
    void initTestCase() { AppStartup::prepare(); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        SearchIndex::setDirectory(env->filePath(u"search"_s));
        FixtureDatabase::install(env->path(), fixtureRows());
        LocaleProvider::instance()->setLocale(u"fa"_s);
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {420, 800});
        QVERIFY(window);
    }
    void cleanup()
    {
        engine.reset();
        window = nullptr;
        screen = nullptr;
        SearchIndex::instance().resetForTesting();
        SearchIndex::setDirectory(QString());
        FixtureDatabase::uninstall();
        env.reset();
    }

    // Typing 'ab' quickly: one search, for 'ab', after the wait; the empty
    // field's message goes at the first key and the filter row comes.
    void typingRunsOneSearchAfterTheWait()
    {
        open();
        QVERIFY(shown(one(u"searchEmptyField"_s)));
        QVERIFY(!shown(one(u"searchFilterRow"_s)));
        QSignalSpy started(controller(), &SearchController::searchStarted);
        type(u"qz"_s);
        QVERIFY(shown(one(u"searchFilterRow"_s)));
        QVERIFY(!shown(one(u"searchEmptyField"_s)));
        QCOMPARE(started.count(), 0);
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(started.first().first().toString(), u"qz"_s);
        QTRY_VERIFY(!controller()->searching());
        QVERIFY(shown(one(u"searchNoResults"_s)));
        QVERIFY(!shown(one(u"searchFiltersHint"_s)));
        QCOMPARE(started.count(), 1);
    }

    // Enter searches at once; the hits are the global search's, in order,
    // with the count line in Persian digits.
    void enterSearchesAtOnceAndListsTheHits()
    {
        open();
        QSignalSpy started(controller(), &SearchController::searchStarted);
        type(u"prayer"_s);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY(!controller()->searching());
        SearchService service(DatabaseHelper::instance(), u"fa"_s);
        auto expected = service.search(u"prayer"_s);
        expected.waitForFinished();
        QStringList expectedTitles;
        for (const SearchResult &hit : expected.result())
            expectedTitles << hit.title;
        // The deleted post gives none; the prayer book's two topics come last.
        QCOMPARE(expectedTitles,
            (QStringList{u"Patience"_s, u"Book of prayer"_s, u"Prayer at night"_s, u"Fasting"_s,
                u"Night prayer"_s, u"Dawn"_s}));
        QCOMPARE(titles(), expectedTitles);
        QVERIFY(shown(one(u"searchResultList"_s)));
        QCOMPARE(one(u"searchCount"_s)->property("text").toString(), u"تعداد نتیجه‌ها: ۶"_s);
        // The snippets arrive for every card on screen, the query marked.
        SearchResultsModel *m = controller()->results();
        QTRY_COMPARE(m->data(m->index(0), SearchResultsModel::SnippetRole).toString(),
            expected.result().first().snippet);
        QCOMPARE(m->data(m->index(0), SearchResultsModel::SnippetMarksRole).toList(),
            (QVariantList{QVariant(QVariantList{16, 22})}));
        const QString shownSnippet = all(u"searchResultSnippet"_s).first()->property("text").toString();
        QVERIFY2(shownSnippet.startsWith(u"On patience and <span style="_s)
                && shownSnippet.endsWith(u">prayer</span>."_s),
            qPrintable(shownSnippet));
        // A book text opens the book reader once the program has one.
        QCOMPARE(controller()->results()->shownAt(1).entityName, u"BookContent"_s);
        const QVariantMap book = controller()->navigationFor(1);
        if (QFile::exists(u":/qt/qml/Velorin/BookDetailsPage.qml"_s)) {
            QCOMPARE(book.value(u"properties"_s).toMap().value(u"bookId"_s).toLongLong(), 5);
            QCOMPARE(book.value(u"properties"_s).toMap().value(u"pageType"_s).toString(), u"Book"_s);
        } else {
            QVERIFY(book.isEmpty());
        }
        // Tapping the book card: the book reader with the query, or nothing.
        QTRY_VERIFY(!RootWindow::stack(window)->property("busy").toBool());
        click(all(u"searchResultCard"_s).at(1));
        if (book.isEmpty()) {
            QTest::qWait(200);
            QCOMPARE(RootWindow::depth(window), 2);
        } else {
            QTRY_COMPARE(RootWindow::depth(window), 3);
            QQuickItem *reader = RootWindow::currentScreen(window);
            QCOMPARE(reader->property("bookId").toLongLong(), 5);
            QCOMPARE(reader->property("searchQuery").toString(), u"prayer"_s);
            evaluate(u"app.stack.pop(undefined, StackView.Immediate)"_s);
            QTRY_COMPARE(RootWindow::depth(window), 2);
        }

        // The wait does not add a second search afterwards.
        QTest::qWait(700);
        QCOMPARE(started.count(), 1);
    }

    void emptySearchButtonRunsNothing()
    {
        open();
        QSignalSpy started(controller(), &SearchController::searchStarted);
        click(one(u"searchGoButton"_s));
        QTest::qWait(700);
        QCOMPARE(started.count(), 0);
        QVERIFY(shown(one(u"searchEmptyField"_s)));
    }

    // Clearing the field: the filter row and the hits go from view at
    // once, the lists are emptied after the wait.
    void clearingTheField()
    {
        open();
        searchAndSettle(u"prayer"_s);
        QCOMPARE(controller()->allCount(), 6);
        field()->setProperty("text", QString());
        QVERIFY(!shown(one(u"searchFilterRow"_s)));
        QVERIFY(!shown(one(u"searchResultList"_s)));
        // The search just made is offered again.
        QVERIFY(shown(one(u"recentSearches"_s)));
        QVERIFY(!shown(one(u"searchEmptyField"_s)));
        QCOMPARE(controller()->allCount(), 6);
        QTRY_COMPARE(controller()->allCount(), 0);
    }

    // All chips off: nothing shown and the hint; one back on: its hits,
    // without a new search. Each chip says how many hits it holds.
    void chipsFilterWithoutSearchingAgain_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("count");
        QTest::newRow("articles") << u"articlesChip"_s << QStringList{u"Post"_s} << u"۳"_s;
        QTest::newRow("books") << u"booksChip"_s << QStringList{u"BookContent"_s} << u"۱"_s;
        QTest::newRow("prayer book") << u"prayerBookChip"_s << QStringList{u"MafatihTopic"_s} << u"۲"_s;
    }
    void chipsFilterWithoutSearchingAgain()
    {
        QFETCH(QString, chip);
        QFETCH(QStringList, kinds);
        QFETCH(QString, count);
        open();
        searchAndSettle(u"prayer"_s);
        QCOMPARE(all(u"chipCount"_s, one(chip)).value(0)->property("text").toString(), count);
        QSignalSpy started(controller(), &SearchController::searchStarted);
        click(one(u"articlesChip"_s));
        click(one(u"booksChip"_s));
        click(one(u"prayerBookChip"_s));
        QCOMPARE(controller()->results()->count(), 0);
        QVERIFY(shown(one(u"searchNoResults"_s)));
        QVERIFY(shown(one(u"searchFiltersHint"_s)));
        click(one(chip));
        QVERIFY(controller()->results()->count() > 0);
        SearchResultsModel *m = controller()->results();
        int expected = 0;
        for (const auto &item : m->all())
            expected += kinds.contains(item.hit.entityName);
        QCOMPARE(m->count(), expected);
        for (int i = 0; i < m->count(); ++i)
            QVERIFY(kinds.contains(m->data(m->index(i), SearchResultsModel::EntityNameRole).toString()));
        QCOMPARE(started.count(), 0);
        // The counts are of the search, not of what the chips let through.
        QCOMPARE(all(u"chipCount"_s, one(chip)).value(0)->property("text").toString(), count);
    }

    // A prayer-book hit opens its topic with the query, as the prayer
    // book's own search sheet opens a topic.
    void prayerBookHitOpensTheTopic()
    {
        open();
        searchAndSettle(u"dawn"_s);
        QCOMPARE(titles(), QStringList{u"Dawn"_s});
        SearchResultsModel *m = controller()->results();
        QCOMPARE(m->data(m->index(0), SearchResultsModel::KindRole).toString(), u"prayer"_s);
        QTRY_COMPARE(m->data(m->index(0), SearchResultsModel::SnippetRole).toString(),
            u"Words at dawn, a prayer at dawn."_s);
        QCOMPARE(m->data(m->index(0), SearchResultsModel::SnippetMarksRole).toList(),
            (QVariantList{QVariant(QVariantList{9, 13}), QVariant(QVariantList{27, 31})}));
        const QVariantMap target = controller()->navigationFor(0);
        QCOMPARE(target.value(u"url"_s).toString(), u"qrc:/qt/qml/Velorin/MafatihContentPage.qml"_s);
        const QVariantMap props = target.value(u"properties"_s).toMap();
        QCOMPARE(props.value(u"topicId"_s).toLongLong(), 41);
        QCOMPARE(props.value(u"pageType"_s).toString(), u"Mafatih"_s);
        click(all(u"searchResultCard"_s).first());
        QTRY_COMPARE(RootWindow::depth(window), 3);
        QQuickItem *topic = RootWindow::currentScreen(window);
        QCOMPARE(topic->objectName(), u"mafatihContentPage"_s);
        QCOMPARE(topic->property("topicId").toLongLong(), 41);
        // The query goes with it once the topic page takes one.
        if (topic->property("searchQuery").isValid()) {
            QCOMPARE(props.value(u"searchQuery"_s).toString(), u"dawn"_s);
            QCOMPARE(topic->property("searchQuery").toString(), u"dawn"_s);
        } else {
            QVERIFY(!props.contains(u"searchQuery"_s));
        }
    }

    // The last ten searches made (the search button, Enter, opening a
    // hit) are offered under the empty field, newest first, each once,
    // and kept in the preferences; one click searches again; each can be
    // removed, or all at once.
    void recentSearches()
    {
        open();
        QVERIFY(shown(one(u"searchEmptyField"_s)));
        QVERIFY(!shown(one(u"recentSearches"_s)));
        type(u"prayer"_s);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!controller()->searching());
        searchAndSettle(u" fasting "_s);
        searchAndSettle(u"prayer"_s);
        QCOMPARE(controller()->recentSearches(), (QStringList{u"prayer"_s, u"fasting"_s}));
        QCOMPARE(Preferences::recentSearches(), (QStringList{u"prayer"_s, u"fasting"_s}));
        // Typing alone makes no recent search.
        field()->setProperty("text", u"night"_s);
        QTRY_VERIFY(!controller()->searching());
        QCOMPARE(controller()->recentSearches().size(), 2);

        field()->setProperty("text", QString());
        QVERIFY(shown(one(u"recentSearches"_s)));
        QTRY_COMPARE(all(u"recentSearch"_s).size(), 2);
        // One click: the field holds it and it is searched at once.
        QSignalSpy started(controller(), &SearchController::searchStarted);
        QQuickItem *fasting = all(u"recentSearch"_s).at(1);
        QCOMPARE(fasting->property("modelData").toString(), u"fasting"_s);
        click(fasting);
        QCOMPARE(started.count(), 1);
        QCOMPARE(field()->property("text").toString(), u"fasting"_s);
        QTRY_VERIFY(!controller()->searching());
        QCOMPARE(titles(), QStringList{u"Fasting"_s});
        QCOMPARE(controller()->recentSearches(), (QStringList{u"fasting"_s, u"prayer"_s}));

        // Removed one by one.
        field()->setProperty("text", QString());
        QTRY_COMPARE(all(u"recentSearch"_s).size(), 2);
        click(all(u"removeRecentSearch"_s, all(u"recentSearch"_s).at(0)).value(0));
        QCOMPARE(controller()->recentSearches(), QStringList{u"prayer"_s});
        QCOMPARE(Preferences::recentSearches(), QStringList{u"prayer"_s});

        // At most ten, newest first; kept for the next time the screen opens.
        for (int i = 1; i <= 12; ++i)
            controller()->openRecent(u"q%1"_s.arg(i));
        QTRY_VERIFY(!controller()->searching());
        QStringList expected;
        for (int i = 12; i >= 3; --i)
            expected << u"q%1"_s.arg(i);
        QCOMPARE(controller()->recentSearches(), expected);
        evaluate(u"app.stack.pop(undefined, StackView.Immediate)"_s);
        QTRY_COMPARE(RootWindow::depth(window), 1);
        open();
        QCOMPARE(controller()->recentSearches(), expected);
        QVERIFY(shown(one(u"recentSearches"_s)));

        // All at once.
        click(one(u"clearRecentSearches"_s));
        QCOMPARE(controller()->recentSearches(), QStringList{});
        QCOMPARE(Preferences::recentSearches(), QStringList{});
        QVERIFY(!shown(one(u"recentSearches"_s)));
        QVERIFY(shown(one(u"searchEmptyField"_s)));
    }

    // The field takes at most its limit and says so; a megabyte pasted is
    // searched as its first characters, and the search does not fail.
    void longTextIsCutAndSearched()
    {
        open();
        QVERIFY(!shown(one(u"searchLengthLimit"_s)));
        const QString pasted = u"prayer "_s.repeated(150000);
        field()->setProperty("text", pasted);
        QCOMPARE(field()->property("text").toString().size(), SearchQuery::kMaxLength);
        QCOMPARE(controller()->text(), pasted.first(SearchQuery::kMaxLength));
        QVERIFY(shown(one(u"searchLengthLimit"_s)));
        // Set from elsewhere, the same cut.
        controller()->setText(pasted + u"x"_s);
        QCOMPARE(controller()->text().size(), SearchQuery::kMaxLength);
        QSignalSpy started(controller(), &SearchController::searchStarted);
        controller()->searchNow();
        QCOMPARE(started.first().first().toString().size(), SearchQuery::kMaxLength);
        QTRY_VERIFY(!controller()->searching());
        QVERIFY(!controller()->failed());
        // Every remaining word: the rows holding "prayer".
        QCOMPARE(controller()->results()->countOf(SearchResultsModel::Article), 3);
    }

    // A search that fails on its own text (SQLite takes no such pattern)
    // is said so without a retry, which could only fail again; nothing
    // searches it again.
    void queryThatCannotBeSearchedIsNotRetried()
    {
        open();
        QVERIFY(waitForFuture(DatabaseHelper::instance().run<int>([](sqlite3 *db) {
            sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 40);
            return 0;
        })));
        QSignalSpy started(controller(), &SearchController::searchStarted);
        searchAndSettle(QString(100, QChar(0x0633)));
        QVERIFY(controller()->failed());
        QVERIFY(!controller()->retryable());
        QVERIFY(shown(one(u"searchFailed"_s)));
        QVERIFY(shown(one(u"searchCannotSearch"_s)));
        QVERIFY(!shown(one(u"searchRetryButton"_s)));
        controller()->retry();
        QTest::qWait(700);
        QCOMPARE(started.count(), 1);
    }

    // The query is searched with its spaces but handed to the reader
    // trimmed; coming back shows the same list.
    void openingAHitAndComingBack()
    {
        open();
        QSignalSpy started(controller(), &SearchController::searchStarted);
        searchAndSettle(u" prayer "_s);
        QCOMPARE(started.last().first().toString(), u" prayer "_s);
        const QStringList before = titles();
        QVERIFY(before.size() >= 2);
        // Only texts with a space on both sides: the post of row 3 first.
        const SearchResult first = controller()->results()->shownAt(0);
        QCOMPARE(first.entityName, u"Post"_s);
        QCOMPARE(first.entityId, 2);
        const QVariantMap target = controller()->navigationFor(0);
        QCOMPARE(target.value(u"url"_s).toString(), u"qrc:/qt/qml/Velorin/PostDetailScreen.qml"_s);
        const QVariantMap props = target.value(u"properties"_s).toMap();
        QCOMPARE(props.value(u"postId"_s).toLongLong(), 2);
        QCOMPARE(props.value(u"pageType"_s).toString(), u"Post"_s);
        QCOMPARE(props.value(u"initialScrollPosition"_s).toInt(), 0);
        QCOMPARE(props.value(u"searchQuery"_s).toString(), u"prayer"_s);

        click(all(u"searchResultCard"_s).first());
        QTRY_COMPARE(RootWindow::depth(window), 3);
        QTRY_VERIFY(!RootWindow::stack(window)->property("busy").toBool());
        QQuickItem *reader = RootWindow::currentScreen(window);
        QCOMPARE(reader->objectName(), u"postDetailScreen"_s);
        QCOMPARE(reader->property("searchQuery").toString(), u"prayer"_s);
        QCOMPARE(reader->property("postId").toLongLong(), 2);
        evaluate(u"app.stack.pop(undefined, StackView.Immediate)"_s);
        QTRY_COMPARE(RootWindow::depth(window), 2);
        QCOMPARE(RootWindow::currentScreen(window), screen);
        QCOMPARE(titles(), before);
        QCOMPARE(field()->property("text").toString(), u" prayer "_s);
        QCOMPARE(started.count(), 1);
    }

    // A newer search's hits are never replaced by an older one's.
    void olderSearchNeverReplacesNewer()
    {
        open();
        controller()->_performSearch(u"prayer"_s);
        controller()->_performSearch(u"fasting"_s);
        QTRY_VERIFY(!controller()->searching());
        QCOMPARE(titles(), QStringList{u"Fasting"_s});
        QTest::qWait(100);
        QCOMPARE(titles(), QStringList{u"Fasting"_s});
    }

    // A failed search says so with a retry, logs why, and keeps the
    // hits of the last good one.
    void failedSearchSaysSoAndKeepsTheLastHits()
    {
        open();
        searchAndSettle(u"prayer"_s);
        const QStringList good = titles();
        ConsoleLog::Capture log;
        // A post that cannot be read fails the whole search.
        searchAndSettle(u"brokenword"_s);
        QVERIFY(controller()->failed());
        QVERIFY(controller()->retryable());
        QVERIFY(!shown(one(u"searchCannotSearch"_s)));
        QCOMPARE(log.countStartingWith(u"Search failed: "_s), 1);
        QCOMPARE(titles(), good);
        QVERIFY(shown(one(u"searchFailedBar"_s)));
        QVERIFY(!shown(one(u"searchProgressBar"_s)));

        // With nothing earlier to show: the failure in the middle.
        controller()->setShowArticles(false);
        controller()->setShowBooks(false);
        controller()->setShowPrayerBook(false);
        QVERIFY(shown(one(u"searchFailed"_s)));
        QVERIFY(shown(one(u"searchRetryButton"_s)));
        QVERIFY(!shown(one(u"searchNoResults"_s)));
        controller()->setShowArticles(true);
        controller()->setShowBooks(true);
        controller()->setShowPrayerBook(true);

        field()->setProperty("text", u"fasting"_s);
        click(all(u"searchRetrySmall"_s).first());
        QTRY_VERIFY(!controller()->searching());
        QVERIFY(!controller()->failed());
        QCOMPARE(titles(), QStringList{u"Fasting"_s});
    }

    // Tab or Down to the cards, Up back to the field, Enter opens, Escape clears
    // the field and then closes the screen.
    void keyboard()
    {
        open();
        type(u"prayer"_s);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!controller()->searching());
        QQuickItem *list = one(u"searchResultList"_s);
        // Tab reaches the cards too (past the chips), on the first one.
        for (int i = 0; i < 10 && !list->hasActiveFocus(); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(list->hasActiveFocus());
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        field()->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Down);
        QVERIFY(list->hasActiveFocus());
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Up);
        QVERIFY(field()->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(RootWindow::depth(window), 3);
        QCOMPARE(RootWindow::currentScreen(window)->property("postId").toLongLong(), 1);
        evaluate(u"app.stack.pop(undefined, StackView.Immediate)"_s);
        QTRY_COMPARE(RootWindow::depth(window), 2);

        field()->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(field()->property("text").toString(), QString());
        QCOMPARE(RootWindow::depth(window), 2);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(RootWindow::depth(window), 1);
    }

    // Ctrl+K opens the screen from the home page, and on the screen goes
    // back to its field.
    void ctrlKOpensTheSearch()
    {
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        QTRY_COMPARE(RootWindow::depth(window), 2);
        screen = RootWindow::currentScreen(window);
        QCOMPARE(screen->objectName(), u"searchScreen"_s);
        QTRY_VERIFY(field()->hasActiveFocus());
        one(u"searchGoButton"_s)->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(RootWindow::depth(window), 2);
        QVERIFY(field()->hasActiveFocus());
    }
};

QTEST_MAIN(TestSearchScreen)
#include "tst_search_screen.moc"
