#include "reader/reader_search.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The search inside a reader's text: what every reader's counter, marks and
// previous/next buttons stand on.
class TestReaderSearch : public QObject
{
    Q_OBJECT

private slots:
    // Steps from the first match, as "+1,-1,…"; the current match after
    // each ("x" where the step was refused).
    void stepping_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("currents");
        QTest::newRow("wrapping: on and round") << true << u"+1,+1,+1"_s << u"1,2,0"_s;
        QTest::newRow("wrapping: back from the first") << true << u"-1,-1"_s << u"2,1"_s;
        QTest::newRow("stopping at the last") << false << u"+1,+1,+1"_s << u"1,2,x"_s;
        QTest::newRow("stopping at the first") << false << u"-1,+1"_s << u"x,1"_s;
        QTest::newRow("a long step") << true << u"+5"_s << u"2"_s;
    }
    void stepping()
    {
        QFETCH(bool, wrap);
        QFETCH(QString, steps);
        QFETCH(QString, currents);
        ReaderSearch search;
        QVERIFY(search.search(u"a word, a word, a word"_s, u"word"_s));
        QCOMPARE(search.count(), 3);
        QCOMPARE(search.current(), 0);
        QStringList got;
        for (const QString &step : steps.split(u',')) {
            const bool moved = search.step(step.toInt(), wrap);
            got << (moved ? QString::number(search.current()) : u"x"_s);
        }
        QCOMPARE(got.join(u','), currents);
    }

    void matchesAreRangesOfTheText()
    {
        ReaderSearch search;
        const QString text = u"پس از مرگ معاویه و معاویه"_s;
        search.search(text, u"معاویه"_s);
        QCOMPARE(search.count(), 2);
        for (const auto &[start, end] : search.ranges())
            QCOMPARE(text.mid(start, end - start), u"معاویه"_s);
        QVERIFY(search.ranges()[0].first < search.ranges()[1].first);
        QVERIFY(search.key(0) != search.key(1));
        QVERIFY(search.key(2).isEmpty());
        QVERIFY(search.key(-1).isEmpty());
    }

    // What a screen needs to know: whether anything it shows changed.
    void saysWhatChanged()
    {
        ReaderSearch search;
        QVERIFY(!search.clear()); // nothing to clear
        QVERIFY(search.search(u"one two one"_s, u"one"_s));
        QVERIFY(!search.search(u"one two one"_s, u"one"_s)); // the same again
        search.step(1, true);
        QVERIFY(search.search(u"one two one"_s, u"one"_s)); // back to the first
        QCOMPARE(search.current(), 0);
        // A query without matches still counts as the query shown.
        QVERIFY(search.search(u"one two one"_s, u"three"_s));
        QCOMPARE(search.query(), u"three"_s);
        QVERIFY(search.isEmpty());
        QCOMPARE(search.current(), -1);
        QVERIFY(!search.step(1, true));
        QVERIFY(search.clear());
        QVERIFY(search.query().isEmpty());
    }
};

QTEST_MAIN(TestReaderSearch)
#include "tst_reader_search.moc"
