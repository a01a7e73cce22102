// The prayer-book search sheet's controller: the three-character minimum,
// the wait before a query, the text as typed, failures, and replies that
// come late or out of order.
#include "helper/app_error.h"
#include "pages/mafatih_search_controller.h"
#include "pages/mafatih_section_controller.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Lets the tests compare whole result lists by title, in order.
QStringList texts(const QVariantList &topics)
{
    QStringList list;
    for (const QVariant &t : topics)
        list << t.toMap().value(u"text"_s).toString();
    return list;
}
} // namespace

// A look-up of the test's own counts the queries and answers when told.
class TestMafatihSearch : public QObject
{
    Q_OBJECT

    struct Lookup
    {
        // Grows in step with pending: the query at index i is answered through pending[i].
        QStringList queries;
        // QPromise can't be copied, so it is held by shared pointer. Keeping it here also matters
        // because a promise destroyed before it finishes cancels its future.
        QList<std::shared_ptr<QPromise<QList<MafatihTopic>>>> pending;
        // The returned function captures this, so the Lookup must stay in place for as long as the
        // function may be called.
        MafatihSearchController::SearchFunction function()
        {
            return [this](const QString &q) {
                queries << q;
                auto promise = std::make_shared<QPromise<QList<MafatihTopic>>>();
                promise->start();
                pending << promise;
                return promise->future();
            };
        }
        static QList<MafatihTopic> topics(const QStringList &names)
        {
            QList<MafatihTopic> list;
            qint64 id = 1;
            // Braced values are evaluated left to right, so id++ has taken effect when id is read
            // as the display order. Two names give ids 1 and 2 with orders 2 and 3, which rise in
            // the order of the names.
            for (const QString &n : names)
                list.append(MafatihTopic{id++, n, 1, 1, id});
            return list;
        }
        // The index picks the query by the order in which it was sent, so a test can answer the
        // second before the first.
        void answer(int index, const QStringList &names)
        {
            pending[index]->addResult(topics(names));
            pending[index]->finish();
        }
        void fail(int index)
        {
            // The future stores the exception and rethrows it to whoever takes the result, which
            // is how a failed query reaches the controller.
            pending[index]->setException(std::make_exception_ptr(AppError(u"boom"_s)));
            pending[index]->finish();
        }
    };

private slots:
    void shortTextsQueryNothing_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("queries");
        QTest::newRow("two letters") << QStringList{u"a"_s, u"ab"_s} << QStringList{};
        QTest::newRow("then a third") << QStringList{u"a"_s, u"ab"_s, u"abc"_s} << QStringList{u"abc"_s};
        // Three characters only if the spaces count; trimming would leave one, and no query would
        // be sent.
        QTest::newRow("as typed, spaces kept") << QStringList{u" a "_s} << QStringList{u" a "_s};
        // The third letter starts the wait, and deleting it before the wait ends cancels the
        // query.
        QTest::newRow("back to two") << QStringList{u"abc"_s, u"ab"_s} << QStringList{};
        QTest::newRow("wildcards as typed") << QStringList{u"%_%"_s} << QStringList{u"%_%"_s};
    }
    void shortTextsQueryNothing()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, queries);
        MafatihSearchController c;
        Lookup lookup;
        c.setSearchFunction(lookup.function());
        // All texts arrive without the event loop running in between, so no wait can end halfway
        // and only the last text counts.
        for (const QString &t : typed)
            c._onSearchChanged(t);
        // Nothing leaves before the wait is over.
        QVERIFY(lookup.queries.isEmpty());
        // The extra 150 ms leaves room for a timer that fires late.
        QTest::qWait(MafatihSearchController::kWaitMs + 150);
        QCOMPARE(lookup.queries, queries);
        // Nothing is answered here, so a query that was sent leaves the view at "searching".
        QCOMPARE(c.view(), queries.isEmpty() ? u"hint"_s : u"searching"_s);
    }

    void queryLeavesAfterTheWait()
    {
        MafatihSearchController c;
        Lookup lookup;
        c.setSearchFunction(lookup.function());
        QSignalSpy sent(&c, &MafatihSearchController::querySent);
        QElapsedTimer clock;
        clock.start();
        c._onSearchChanged(u"abc"_s);
        QCOMPARE(c.view(), u"searching"_s);
        QVERIFY(sent.wait(2000));
        // Qt's ordinary timers may fire slightly early, hence the 5 ms of slack.
        QVERIFY(clock.elapsed() >= MafatihSearchController::kWaitMs - 5);
        lookup.answer(0, {u"one"_s});
        QTRY_COMPARE(c.view(), u"results"_s);
        QCOMPARE(texts(c.results()), QStringList{u"one"_s});
    }

    void deletingBackToTwoClearsAtOnce()
    {
        MafatihSearchController c;
        Lookup lookup;
        c.setSearchFunction(lookup.function());
        c._onSearchChanged(u"abc"_s);
        QTRY_COMPARE(lookup.queries.size(), 1);
        lookup.answer(0, {u"one"_s, u"two"_s});
        QTRY_COMPARE(c.results().size(), 2);
        c._onSearchChanged(u"ab"_s);
        // Checked with no event loop in between, so the results must be cleared within the call
        // itself.
        QVERIFY(c.results().isEmpty());
        QCOMPARE(c.view(), u"hint"_s);
    }

    void olderSlowerSearchNeverReplacesNewer()
    {
        MafatihSearchController c;
        Lookup lookup;
        c.setSearchFunction(lookup.function());
        c._onSearchChanged(u"abc"_s);
        QTRY_COMPARE(lookup.queries.size(), 1);
        // The first query has already left and is unanswered, so two are now on their way.
        c._onSearchChanged(u"abcd"_s);
        QTRY_COMPARE(lookup.queries.size(), 2);
        lookup.answer(1, {u"newer"_s});
        QTRY_COMPARE(texts(c.results()), QStringList{u"newer"_s});
        QVERIFY(!c.searching());
        lookup.answer(0, {u"older"_s, u"slower"_s});
        // Gives the late reply time to be delivered; without it the next check would pass before
        // the reply could do harm.
        QTest::qWait(50);
        QCOMPARE(texts(c.results()), QStringList{u"newer"_s});
        QVERIFY(!c.searching());
    }

    void olderFirstShowsUntilNewerArrives()
    {
        MafatihSearchController c;
        Lookup lookup;
        c.setSearchFunction(lookup.function());
        c._onSearchChanged(u"abc"_s);
        QTRY_COMPARE(lookup.queries.size(), 1);
        c._onSearchChanged(u"abcd"_s);
        QTRY_COMPARE(lookup.queries.size(), 2);
        lookup.answer(0, {u"older"_s});
        // An older reply is still shown while nothing newer has arrived. It is dropped only when a
        // newer one is already in place, as in olderSlowerSearchNeverReplacesNewer().
        QTRY_COMPARE(texts(c.results()), QStringList{u"older"_s});
        // The newer search is still on its way.
        QVERIFY(c.searching());
        lookup.answer(1, {u"newer"_s});
        QTRY_COMPARE(texts(c.results()), QStringList{u"newer"_s});
        QVERIFY(!c.searching());
    }

    void failedSearchKeepsFormerResults()
    {
        MafatihSearchController c;
        Lookup lookup;
        c.setSearchFunction(lookup.function());
        c._onSearchChanged(u"abc"_s);
        QTRY_COMPARE(lookup.queries.size(), 1);
        lookup.answer(0, {u"kept"_s});
        QTRY_COMPARE(c.results().size(), 1);
        c._onSearchChanged(u"abcd"_s);
        QTRY_COMPARE(lookup.queries.size(), 2);
        lookup.fail(1);
        // A failure ends the search just as an answer does, but leaves the list alone.
        QTRY_VERIFY(!c.searching());
        QCOMPARE(texts(c.results()), QStringList{u"kept"_s});
    }

    void lateReplyAfterClosingChangesNothing()
    {
        MafatihSearchController c;
        Lookup lookup;
        c.setSearchFunction(lookup.function());
        c._onSearchChanged(u"abc"_s);
        QTRY_COMPARE(lookup.queries.size(), 1);
        c.close();
        // Attached after close(), so that only changes caused by the late reply are counted.
        QSignalSpy changed(&c, &MafatihSearchController::stateChanged);
        lookup.answer(0, {u"late"_s});
        QTest::qWait(50);
        QCOMPARE(changed.size(), 0);
        QVERIFY(c.results().isEmpty());
    }

    void sectionTopicsSortByDisplayOrder()
    {
        // Equal orders keep the database's order.
        const QList<MafatihTopic> in{
            {3, u"c"_s, 1, 1, 5}, {1, u"a"_s, 1, 2, 1}, {2, u"b"_s, 1, 1, 5}, {4, u"d"_s, 1, 1, -2}};
        QStringList order;
        for (const MafatihTopic &t : MafatihSectionController::sorted(in))
            order << t.Text;
        // The orders are 5, 1, 5 and -2, so d comes first, then a. The tied c and b stay in input
        // order; since c has id 3 and b id 2, breaking ties by id would fail here.
        QCOMPARE(order, (QStringList{u"d"_s, u"a"_s, u"c"_s, u"b"_s}));
    }
};

QTEST_MAIN(TestMafatihSearch)
#include "tst_mafatih_search.moc"
