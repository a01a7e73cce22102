/*
 * Exercises HistoryManager and the JSON form of PageState against a preferences file that the
 * tests can also read and write directly. The manager's operations return futures; most tests pass
 * them to await and then compare the lists from getHistory or getBookmarks, while others look at
 * the stored string lists to see what was really kept. Some tests start several operations without
 * waiting, because the order in which they take effect is part of what is checked. The executable
 * also plays a second role: started with a certain environment variable, main queues writes and
 * leaves, and exitWritesWhatWasQueued inspects the file left behind.
 */
#include "config/preferences.h"
#include "future_result.h"
#include "helper/console_log.h"
#include "models/page_state.h"
#include "services/history_manager.h"
#include "test_env.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Waits up to five seconds while events keep being handled. A timeout ends the whole run through
// qFatal, since there would be no value to return. For a QFuture<void> only the finish is awaited
// and a stored exception is not rethrown, so tests about failure ask FutureResult::failure
// instead.
template<typename T>
T await(QFuture<T> f)
{
    if (!QTest::qWaitFor([&] { return f.isFinished(); }, 5000))
        qFatal("operation did not finish");
    if constexpr (!std::is_void_v<T>)
        return f.result();
}

// A fixed moment, so that stored texts can be compared exactly. The micro part counts microseconds
// below the millisecond: stamp(7, 7) is written as 2024-03-05T10:07:00.250007.
IsoDateTime::Value stamp(int minute, int micro = 0)
{
    return IsoDateTime::Value{QDateTime(QDate(2024, 3, 5), QTime(10, minute, 0, 250)), micro, false};
}

// The title follows from the id, and pages made with the same arguments are equal in every field.
// Tests that need two versions of one page vary the scroll or the minute.
PageState page(const QString &type, const QString &id, double scroll = 0.0, int minute = 0)
{
    return PageState{type, id, scroll, QStringLiteral("Page ") + id, QString(), stamp(minute)};
}

// Shared by the child in main and the test that starts it. It has to stay above
// HistoryManager::kMaxHistory, or the child would never push a page out of the history and the two
// expected lists would no longer differ.
constexpr int kExitChildPages = 30;

// Reduces pages to "type:id" in list order, so a comparison covers membership and order but not
// scroll, title or time. Tests that care about those compare whole PageState values.
QStringList ids(const QList<PageState> &list)
{
    QStringList out;
    for (const PageState &s : list)
        out << s.pageType + u':' + s.pageId;
    return out;
}

} // namespace

class TestHistoryManager : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    // Qt Test calls init and cleanup around every test function, and around every row of a
    // function that has a _data partner, so each row begins with a TestEnv of its own.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void storedForm_data()
    {
        QTest::addColumn<double>("scroll");
        // A QVariant can carry three cases through the table: text, an empty string, and no
        // subtitle at all, which is the invalid QVariant().
        QTest::addColumn<QVariant>("subtitle");
        QTest::addColumn<int>("micro");
        QTest::addColumn<QString>("json");
        // Whole scroll values keep their decimal part: zero is stored as 0.0 and 1200 as 1200.0,
        // not as bare integers.
        QTest::newRow("zero scroll, empty subtitle")
            << 0.0 << QVariant(QString()) << 0
            << QString::fromUtf8("{\"pageType\":\"Post\",\"pageId\":\"12\",\"scrollPosition\":0.0,\"title\":\"T \\\"x\\\"\",\"subtitle\":\"\",\"timestamp\":\"2024-03-05T10:07:00.250\"}");
        QTest::newRow("half pixel, no subtitle")
            << 250.5 << QVariant() << 0
            << QString::fromUtf8("{\"pageType\":\"Post\",\"pageId\":\"12\",\"scrollPosition\":250.5,\"title\":\"T \\\"x\\\"\",\"subtitle\":null,\"timestamp\":\"2024-03-05T10:07:00.250\"}");
        QTest::newRow("whole number, microseconds")
            << 1200.0 << QVariant(QStringLiteral("زیر")) << 7
            << QString::fromUtf8("{\"pageType\":\"Post\",\"pageId\":\"12\",\"scrollPosition\":1200.0,\"title\":\"T \\\"x\\\"\",\"subtitle\":\"زیر\",\"timestamp\":\"2024-03-05T10:07:00.250007\"}");
    }
    void storedForm()
    {
        QFETCH(double, scroll);
        QFETCH(QVariant, subtitle);
        QFETCH(int, micro);
        QFETCH(QString, json);
        PageState s{QStringLiteral("Post"), QStringLiteral("12"), scroll, QStringLiteral("T \"x\""),
                    subtitle.isValid() ? std::optional<QString>(subtitle.toString()) : std::nullopt,
                    stamp(7, micro)};
        // The whole text is compared, so key order, spacing, number form and quote escaping are
        // all fixed by this line. A change to any of them changes what is written to users' files.
        QCOMPARE(s.toJson(), json);
        // The expected order is not alphabetical, so the map must keep the order of insertion; a
        // sorted QMap would fail here.
        QCOMPARE(s.toMap().keys(), (QStringList{u"pageType"_s, u"pageId"_s, u"scrollPosition"_s, u"title"_s, u"subtitle"_s, u"timestamp"_s}));
        // And back, field for field.
        QCOMPARE(PageState::fromJson(json), s);
    }

    void fromJsonRejects_data()
    {
        QTest::addColumn<QString>("text");
        // The sample from which the later rows depart in a single field. Its scrollPosition is the
        // integer 1, so reading accepts whole numbers although writing gives 1.0.
        const QString good = QString::fromUtf8(R"({"pageType":"Book","pageId":"3","scrollPosition":1,"title":"t","timestamp":"2024-03-05T10:00:00.000"})");
        // The sample has to parse, otherwise the rows below could be rejected for a reason other
        // than the one they name.
        QVERIFY(PageState::fromJson(good).subtitle == std::nullopt); // missing subtitle is absent
        QTest::newRow("not json") << u"{pageType"_s;
        QTest::newRow("array") << u"[1]"_s;
        QTest::newRow("no pageId") << QString::fromUtf8(R"({"pageType":"Book","scrollPosition":1,"title":"t","timestamp":"2024-03-05T10:00:00.000"})");
        // No conversion between types is made: an id given as a number is refused just as a scroll
        // position given as text is in the next row.
        QTest::newRow("numeric pageId") << QString::fromUtf8(R"({"pageType":"Book","pageId":3,"scrollPosition":1,"title":"t","timestamp":"2024-03-05T10:00:00.000"})");
        QTest::newRow("text scroll") << QString::fromUtf8(R"({"pageType":"Book","pageId":"3","scrollPosition":"1","title":"t","timestamp":"2024-03-05T10:00:00.000"})");
        // The subtitle may be missing or null, but a value of another type is still an error.
        QTest::newRow("numeric subtitle") << QString::fromUtf8(R"({"pageType":"Book","pageId":"3","scrollPosition":1,"title":"t","subtitle":5,"timestamp":"2024-03-05T10:00:00.000"})");
        QTest::newRow("bad timestamp") << QString::fromUtf8(R"({"pageType":"Book","pageId":"3","scrollPosition":1,"title":"t","timestamp":"yesterday"})");
        QTest::newRow("no title") << QString::fromUtf8(R"({"pageType":"Book","pageId":"3","scrollPosition":1,"timestamp":"2024-03-05T10:00:00.000"})");
    }
    void fromJsonRejects()
    {
        QFETCH(QString, text);
        // Any exception derived from std::exception will do; the kind and the message are not
        // fixed by this test.
        QVERIFY_THROWS_EXCEPTION(std::exception, PageState::fromJson(text));
    }

    void nowIsLocalTimeToTheMicrosecond()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const IsoDateTime::Value v = PageState::now();
        QVERIFY(!v.utc);
        // The two clock readings are taken one after the other, so only closeness within a second
        // can be asked for, not equality.
        QVERIFY(qAbs(v.dateTime.msecsTo(before)) < 1000);
        // The field holds just the part below a millisecond, 0 to 999; the milliseconds themselves
        // stay in dateTime.
        QVERIFY(v.microsecond >= 0 && v.microsecond < 1000);
        const QString text = IsoDateTime::format(v);
        const auto fraction = QRegularExpression(QString::fromUtf8(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.(\d+)$)")).match(text);
        QVERIFY2(fraction.hasMatch(), qPrintable(text));
        // The fraction has three digits when there are no extra microseconds and six otherwise,
        // never a number between: 250 ms gives 250, and 250 ms with 7 µs gives 250007.
        QCOMPARE(fraction.captured(1).size(), v.microsecond == 0 ? 3 : 6);
    }

    void savingMovesToFront()
    {
        await(HistoryManager::savePageState(page(u"Post"_s, u"1"_s, 10, 1)));
        await(HistoryManager::savePageState(page(u"Post"_s, u"2"_s, 20, 2)));
        await(HistoryManager::savePageState(page(u"Post"_s, u"3"_s, 30, 3)));
        // Same type and id as the first page, but another scroll, time and title, so the test can
        // tell a replaced entry from one that was merely moved.
        PageState again = page(u"Post"_s, u"1"_s, 99.5, 9);
        again.title = QStringLiteral("new title");
        await(HistoryManager::savePageState(again));
        const QList<PageState> h = await(HistoryManager::getHistory());
        // The three saves left 3, 2, 1. Saving page 1 again takes out its old entry and puts the
        // new one in front, giving 1, 3, 2 with no duplicate.
        QCOMPARE(ids(h), (QStringList{u"Post:1"_s, u"Post:3"_s, u"Post:2"_s}));
        QCOMPARE(h.first(), again);
    }

    void twentyFirstPageDropsOldest()
    {
        // The futures are dropped on purpose: getHistory is started after all the saves and has to
        // see each of them. Of pages 1 to 21 the oldest, 1, falls out, which leaves 21 down to 2.
        for (int i = 1; i <= 21; ++i)
            HistoryManager::savePageState(page(u"Post"_s, QString::number(i)));
        const QList<PageState> h = await(HistoryManager::getHistory());
        QCOMPARE(h.size(), 20);
        QCOMPARE(h.first().pageId, QStringLiteral("21"));
        QCOMPARE(h.last().pageId, QStringLiteral("2"));
        // Counts the raw stored entries, so the cut must have been made in the file and not just
        // in the list handed out.
        QCOMPARE(Preferences::value(HistoryManager::kHistoryKey).toStringList().size(), 20);
    }

    // A history stored longer than its limit (an older or edited file) is
    // cut to the limit by the next write, and read as no longer than it.
    void longHistoryCutToTheLimit_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("operation");
        // 21 is the smallest length past the limit; the larger ones show that the cut does not
        // merely drop one entry per write.
        for (int stored : {21, 50, 1000}) {
            QTest::addRow("%d stored, save", stored) << stored << u"save"_s;
            QTest::addRow("%d stored, remove", stored) << stored << u"remove"_s;
        }
    }
    void longHistoryCutToTheLimit()
    {
        QFETCH(int, stored);
        QFETCH(QString, operation);
        QStringList texts;
        for (int i = 0; i < stored; ++i)
            texts << page(u"Post"_s, QString::number(i)).toJson();
        // Stored past the manager, which would have trimmed the list itself. Index 0 is the newest
        // page.
        QVERIFY(Preferences::setValue(HistoryManager::kHistoryKey, texts));
        QCOMPARE(await(HistoryManager::getHistory()).size(), HistoryManager::kMaxHistory);
        QStringList expected;
        if (operation == u"save") {
            await(HistoryManager::savePageState(page(u"Book"_s, u"new"_s)));
            expected << u"Book:new"_s;
            // The new page takes one of the 20 places, so Post:0 to Post:18 remain behind it.
            for (int i = 0; i < HistoryManager::kMaxHistory - 1; ++i)
                expected << u"Post:"_s + QString::number(i);
        } else {
            // The list is cut to the limit before the page is taken out. Of Post:0 to Post:19 this
            // leaves 19 entries, Post:1 to Post:19; Post:20 does not move up into the free place.
            await(HistoryManager::removeFromHistory(u"Post"_s, u"0"_s));
            for (int i = 1; i < HistoryManager::kMaxHistory; ++i)
                expected << u"Post:"_s + QString::number(i);
        }
        QCOMPARE(ids(HistoryManager::readList(HistoryManager::kHistoryKey)), expected);
        QCOMPARE(ids(await(HistoryManager::getHistory())), expected);
    }

    // The store's work never waits for the interface thread: operations
    // finish while that thread is busy and handles no events at all.
    void operationsFinishWhileTheInterfaceThreadIsBusy()
    {
        QFuture<void> saved = HistoryManager::savePageState(page(u"Post"_s, u"1"_s));
        QFuture<bool> asked = HistoryManager::isBookmarked(u"1"_s);
        QDeadlineTimer deadline(10000);
        // Spins without an event loop. Waiting with await or qWaitFor would handle events and so
        // hide an operation that depends on this thread.
        while (!(saved.isFinished() && asked.isFinished()) && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QVERIFY(saved.isFinished());
        QVERIFY(asked.isFinished());
        QCOMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).size(), 1);
    }

    // A preferences file that could not be read whole: saves that reach it
    // are not reported as failed.
    void damagedStoreStillSaves()
    {
        const QString path = env->filePath(u"damaged.ini"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The section header is never closed, so reading the file meets an error before any save
        // is tried.
        file.write("[broken\nk=v\n");
        file.close();
        Preferences::useFile(path);
        ConsoleLog::Capture log;
        QFuture<void> saved = HistoryManager::savePageState(page(u"Post"_s, u"1"_s));
        QFuture<void> marked = HistoryManager::addBookmark(page(u"Book"_s, u"2"_s));
        QVERIFY(QTest::qWaitFor([&] { return saved.isFinished() && marked.isFinished(); }, 5000));
        QCOMPARE(FutureResult::failure(saved), std::nullopt);
        QCOMPARE(FutureResult::failure(marked), std::nullopt);
        // Nothing at all may be logged; if something is, the captured lines become the failure
        // message.
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join(u'\n')));
        QSettings again(path, QSettings::IniFormat);
        QCOMPARE(again.value(HistoryManager::kHistoryKey).toStringList().size(), 1);
        QCOMPARE(again.value(HistoryManager::kBookmarksKey).toStringList().size(), 1);
    }

    // A program that queues operations and leaves at once: everything
    // queued is in the file afterwards, in order.
    void exitWritesWhatWasQueued()
    {
        const QString path = env->filePath(u"exit.ini"_s);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variable does two jobs: its presence tells main to act as the child, and its value
        // is the file to write.
        environment.insert(u"VELORIN_HISTORY_EXIT_CHILD"_s, path);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Runs this same executable again, so the child has the same manager code without a
        // separate helper program.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        // Checked before the exit code, which has meaning only when the process ended normally. A
        // crash while leaving shows up here.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QSettings stored(path, QSettings::IniFormat);
        QStringList history, bookmarks;
        for (const QString &t : stored.value(HistoryManager::kHistoryKey).toStringList())
            history << PageState::fromJson(t).pageId;
        for (const QString &t : stored.value(HistoryManager::kBookmarksKey).toStringList())
            bookmarks << PageState::fromJson(t).pageId;
        QStringList newestHistory, allBookmarks;
        // Newest first, from 30 down to 11: the 20 pages that the history limit keeps.
        for (int i = kExitChildPages; i > kExitChildPages - HistoryManager::kMaxHistory; --i)
            newestHistory << QString::number(i);
        // Bookmarks are not cut to the history limit, so all 30 are expected, again newest first.
        for (int i = kExitChildPages; i >= 1; --i)
            allBookmarks << QString::number(i);
        QCOMPARE(history, newestHistory);
        QCOMPARE(bookmarks, allBookmarks);
    }

    void typeAndIdMakeThePage()
    {
        await(HistoryManager::savePageState(page(u"Post"_s, u"12"_s)));
        await(HistoryManager::savePageState(page(u"Book"_s, u"12"_s)));
        QCOMPARE(ids(await(HistoryManager::getHistory())), (QStringList{u"Book:12"_s, u"Post:12"_s}));
        // Removal has to match type and id together; matching the id alone would take Book:12 away
        // as well.
        await(HistoryManager::removeFromHistory(QStringLiteral("Post"), QStringLiteral("12")));
        QCOMPARE(ids(await(HistoryManager::getHistory())), (QStringList{u"Book:12"_s}));
    }

    void secondBookmarkChangesNothing()
    {
        const PageState first = page(u"Book"_s, u"7"_s, 100, 1);
        await(HistoryManager::addBookmark(first));
        // The same book with another scroll and time. Unlike savePageState, which replaces an
        // entry, addBookmark keeps the first one untouched, and b.first() is compared in full to
        // prove it.
        await(HistoryManager::addBookmark(page(u"Book"_s, u"7"_s, 555, 5)));
        const QList<PageState> b = await(HistoryManager::getBookmarks());
        QCOMPARE(b.size(), 1);
        QCOMPARE(b.first(), first);
        await(HistoryManager::removeBookmark(QStringLiteral("Book"), QStringLiteral("7")));
        QVERIFY(await(HistoryManager::getBookmarks()).isEmpty());
    }

    void isBookmarkedOnlyForBooks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Book") << u"Book"_s << true;
        QTest::newRow("Post") << u"Post"_s << false;
        QTest::newRow("Mafatih") << u"Mafatih"_s << false;
    }
    void isBookmarkedOnlyForBooks()
    {
        QFETCH(QString, type);
        // Each type is really bookmarked under id 4. isBookmarked is given an id and no type, so a
        // post or other page sharing a book's id must not make it answer true.
        await(HistoryManager::addBookmark(page(type, u"4"_s)));
        QTEST(await(HistoryManager::isBookmarked(QStringLiteral("4"))), "expected");
        QCOMPARE(await(HistoryManager::isBookmarked(QStringLiteral("5"))), false);
    }

    void subtitleNullVersusEmpty()
    {
        const QString date = QStringLiteral("2024-03-05T10:00:00.000");
        // Written as raw texts, so reading is tested apart from what toJson produces.
        Preferences::setValue(HistoryManager::kHistoryKey,
                              QStringList{
                                  QString::fromUtf8(R"({"pageType":"Book","pageId":"1","scrollPosition":0.0,"title":"a","subtitle":null,"timestamp":")") + date + QString::fromUtf8(R"("})"),
                                  QString::fromUtf8(R"({"pageType":"Post","pageId":"2","scrollPosition":0.0,"title":"b","subtitle":"","timestamp":")") + date + QString::fromUtf8(R"("})"),
                              });
        const QList<PageState> h = await(HistoryManager::getHistory());
        QCOMPARE(h.size(), 2);
        QCOMPARE(h[0].subtitle, std::nullopt);
        QCOMPARE(h[1].subtitle, std::optional<QString>(QString()));
    }

    void malformedEntrySkippedThenDropped()
    {
        const QString good1 = page(u"Post"_s, u"1"_s).toJson();
        const QString good2 = page(u"Post"_s, u"2"_s).toJson();
        // The broken text stands between two good ones, so reading must go on past it rather than
        // stop there.
        Preferences::setValue(HistoryManager::kHistoryKey, QStringList{good1, QStringLiteral("{broken"), good2});
        QCOMPARE(ids(await(HistoryManager::getHistory())), (QStringList{u"Post:1"_s, u"Post:2"_s}));
        // Removing a page that is not there rewrites the readable entries only.
        await(HistoryManager::removeFromHistory(QStringLiteral("Post"), QStringLiteral("99")));
        // Compared as raw strings: the readable entries come through the rewrite unchanged and in
        // their old order, and the broken one is gone for good.
        QCOMPARE(Preferences::value(HistoryManager::kHistoryKey).toStringList(), (QStringList{good1, good2}));
    }

    void overlappingOperationsKeepEveryChange()
    {
        await(HistoryManager::savePageState(page(u"Post"_s, u"1"_s)));
        await(HistoryManager::savePageState(page(u"Post"_s, u"2"_s)));
        // Started together, none awaited before the next begins.
        auto a = HistoryManager::savePageState(page(u"Post"_s, u"3"_s));
        // Depends on the state left by the save just before it. If two operations read the list at
        // the same time, the later write would undo the earlier one.
        auto b = HistoryManager::removeFromHistory(QStringLiteral("Post"), QStringLiteral("1"));
        auto c = HistoryManager::savePageState(page(u"Book"_s, u"4"_s));
        auto d = HistoryManager::addBookmark(page(u"Book"_s, u"4"_s));
        auto e = HistoryManager::addBookmark(page(u"Book"_s, u"5"_s));
        auto f = HistoryManager::isBookmarked(QStringLiteral("5"));
        QCOMPARE(await(f), true); // sees every change started before it
        // Only the last operation was awaited, so the others being finished shows that they run
        // one after another in the order they were started.
        QVERIFY(a.isFinished() && b.isFinished() && c.isFinished() && d.isFinished() && e.isFinished());
        // From 2, 1 the steps give 3, 2, 1, then 3, 2 after the removal, then Book:4 in front.
        QCOMPARE(ids(await(HistoryManager::getHistory())), (QStringList{u"Book:4"_s, u"Post:3"_s, u"Post:2"_s}));
        QCOMPARE(ids(await(HistoryManager::getBookmarks())), (QStringList{u"Book:5"_s, u"Book:4"_s}));
    }

    // The preferences file cannot be written (its folder is a plain file):
    // every write fails its future with "Error saving <key>", logs it, and
    // nothing pretends to be kept.
    void unwritableStoreFailsTheWrite_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("key");
        QTest::newRow("save page state") << "save" << HistoryManager::kHistoryKey;
        QTest::newRow("add bookmark") << "bookmark" << HistoryManager::kBookmarksKey;
        QTest::newRow("remove from history") << "remove" << HistoryManager::kHistoryKey;
    }
    void unwritableStoreFailsTheWrite()
    {
        QFETCH(QString, operation);
        QFETCH(QString, key);
        const QString blocker = env->filePath(u"not-a-folder"_s);
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The path runs through a plain file as if it were a folder, so the file cannot be created
        // whatever rights the user has.
        Preferences::useFile(blocker + u"/prefs.ini"_s);
        ConsoleLog::Capture log;
        const PageState p = page(u"Post"_s, u"7"_s);
        // All three operations return QFuture<void>, which lets one body check them alike.
        QFuture<void> done = operation == QLatin1String("save") ? HistoryManager::savePageState(p)
            : operation == QLatin1String("bookmark")            ? HistoryManager::addBookmark(p)
                                                                : HistoryManager::removeFromHistory(p.pageType, p.pageId);
        QVERIFY(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
        const std::optional<QString> failure = FutureResult::failure(done);
        QVERIFY(failure.has_value());
        QVERIFY2(failure->startsWith(u"Error saving "_s + key + u": "_s), qPrintable(*failure));
        // Exactly once: a failure logged at two levels would fail this as surely as one that is
        // not logged.
        QCOMPARE(log.countStartingWith(u"Error saving "_s + key), 1);
    }

    void writableStoreReportsNoError()
    {
        ConsoleLog::Capture log;
        await(HistoryManager::savePageState(page(u"Post"_s, u"7"_s)));
        QVERIFY(log.lines().isEmpty());
        QVERIFY(Preferences::writeError().isEmpty());
        // Written through: a fresh reader of the same file sees it.
        QSettings again(Preferences::store().fileName(), QSettings::IniFormat);
        QVERIFY(again.contains(HistoryManager::kHistoryKey));
    }
};

// Written out instead of using a QTEST macro, because the child's role has to be settled before
// any test is run.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The child of exitWritesWhatWasQueued: queue and leave.
    if (qEnvironmentVariableIsSet("VELORIN_HISTORY_EXIT_CHILD")) {
        // Must come before the first operation, so that everything the child queues goes to the
        // file its parent will read.
        Preferences::useFile(qEnvironmentVariable("VELORIN_HISTORY_EXIT_CHILD"));
        for (int i = 1; i <= kExitChildPages; ++i) {
            HistoryManager::savePageState(page(u"Post"_s, QString::number(i)));
            HistoryManager::addBookmark(page(u"Book"_s, QString::number(i)));
        }
        // No future is awaited and no event loop is run, so whatever is still queued here has to
        // be written while the program shuts down.
        return 0;
    }
    TestHistoryManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_history_manager.moc"

