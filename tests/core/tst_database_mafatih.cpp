// The prayer-book catalogue: sections, topics of a section, readable
// neighbours, content rows and the search over titles and rows.
#include "data/database_helper.h"
#include "data/mafatih_search_index.h"
#include "data/mafatih_search_keeper.h"
#include "data/sql.h"
#include "fixture_database.h"
#include "future_result.h"
#include "helper/app_error.h"
#include "test_env.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Section 1: (DisplayOrder, Type) = (1,2) heading, (2,1), (3,2) heading,
// (4,1), (6,3) other kind. Section 2 holds topic 20 at order 5 (never a
// neighbour of section 1); section 3 two readable topics of equal order.
const QString kBook = QStringLiteral(R"(
INSERT INTO MafatihSection VALUES (2, 'Second', 1), (1, 'First', 1), (3, 'English section', 3);
INSERT INTO MafatihTopic VALUES
  (10, 'Heading one', 1, 2, 1),
  (11, 'Morning prayer', 1, 1, 2),
  (12, 'Heading two', 1, 2, 3),
  (13, 'Evening prayer', 1, 1, 4),
  (30, 'Twin one', 3, 1, 7),
  (31, 'Twin two', 3, 1, 7),
  (15, 'Other kind', 1, 3, 6),
  (20, 'Far away', 2, 1, 5);
INSERT INTO MafatihContent VALUES
  (1, 11, 'Line three', 'Translation three', 3, 1),
  (2, 11, 'Line one', NULL, 1, 2),
  (3, 11, 'Line two', 'Translation two', 2, 1),
  (4, 13, 'light of the heavens', 'light', 1, 1),
  (5, 13, 'light upon light', 'light again', 2, 1),
  (6, 20, 'مَعَ', 'با', 1, 1);
)");

// Titles in list order with repeats kept, so one QCOMPARE checks membership, order and duplicates
// together.
QStringList texts(const QList<MafatihTopic> &list)
{
    QStringList n;
    for (const auto &t : list)
        n << t.Text;
    return n;
}

// The Id of a topic is itself optional, so a missing topic and a topic without an id both come out
// as nullopt.
std::optional<qint64> idOf(const std::optional<MafatihTopic> &t)
{
    return t ? t->Id : std::nullopt;
}
} // namespace

// Qt Test runs init() and cleanup() around every test function and every row of its data table, so
// a test may replace the database without affecting the next one. The operations return futures;
// result() blocks until the value is there and rethrows a failure, which lets the tests read as
// sequential code.
class TestDatabaseMafatih : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Directory handed to install(). It is removed together with this object, so it has to outlive
    // the installed database.
    std::unique_ptr<QTemporaryDir> tmp;
    // The shared instance, not one per test. Tests change what it reads by installing another
    // database under it.
    DatabaseHelper &db = DatabaseHelper::instance();

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        tmp = std::make_unique<QTemporaryDir>();
        FixtureDatabase::install(tmp->path(), FixtureDatabase::languages() + kBook);
    }
    // Undoes init() in reverse: the database is uninstalled before its directory is deleted.
    void cleanup()
    {
        FixtureDatabase::uninstall();
        tmp.reset();
        env.reset();
    }

    void sectionsOfAllLanguagesInStorageOrder()
    {
        // The rows were inserted as 2, 1, 3, so "First" in front shows that the result does not
        // follow insertion order.
        const QList<MafatihSection> sections = db.getAllMafatihSections().result();
        QStringList n;
        for (const auto &s : sections)
            n << s.Text;
        // Rowid order of an integer-keyed table: by Id.
        QCOMPARE(n,
            (QStringList{
                QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("English section")}));
        QCOMPARE(sections.at(2).LanguageId, 3);
    }

    // Unlike the neighbour lookups, the list of a section keeps headings and the other kind: topic
    // 10 at order 1 opens it and topic 15 at order 6 closes it. An unknown section gives an empty
    // list, not a failure.
    void topicsOfASection()
    {
        const QList<MafatihTopic> topics = db.getTopicsBySectionId(1).result();
        QCOMPARE(topics.size(), 5);
        QCOMPARE(topics.at(0).Type, MafatihTopic::kHeading);
        QCOMPARE(topics.at(0).Text, QStringLiteral("Heading one"));
        QCOMPARE(topics.at(4).Type, 3);
        QVERIFY(db.getTopicsBySectionId(9).result().isEmpty());
    }

    // An unknown id is an ordinary outcome: the future succeeds with an empty optional.
    void topicById()
    {
        const std::optional<MafatihTopic> t = db.getMafatihTopicById(13).result();
        QVERIFY(t.has_value());
        QCOMPARE(t->MafatihSectionId, 1);
        QCOMPARE(t->DisplayOrder, 4);
        QCOMPARE(db.getMafatihTopicById(99).result(), std::nullopt);
    }

    void neighbours_data()
    {
        // An empty optional in the two expected columns means that there must be no neighbour on
        // that side.
        QTest::addColumn<qint64>("topic");
        QTest::addColumn<std::optional<qint64>>("next");
        QTest::addColumn<std::optional<qint64>>("previous");
        // Headings and other kinds are skipped; the same DisplayOrder is
        // neither next nor previous; the section is never left.
        QTest::newRow("at 2") << qint64(11) << std::optional<qint64>(13) << std::optional<qint64>();
        // From order 4 upwards section 1 has only topic 15 at order 6, which is of another kind,
        // so there is no next. Downwards the heading at 3 is passed over and topic 11 at 2 is
        // found.
        QTest::newRow("at 4") << qint64(13) << std::optional<qint64>() << std::optional<qint64>(11);
        // Topics 30 and 31 both have order 7. The comparison is strict, so neither is reachable
        // from the other.
        QTest::newRow("equal order") << qint64(30) << std::optional<qint64>() << std::optional<qint64>();
        // The kind restricts which topics can be found, not where the search starts: a heading has
        // readable neighbours too.
        QTest::newRow("heading at 3") << qint64(12) << std::optional<qint64>(13) << std::optional<qint64>(11);
        // Topic 20 at order 5 would be nearer than topic 13 at order 4, but it belongs to section
        // 2.
        QTest::newRow("other kind at 6")
            << qint64(15) << std::optional<qint64>() << std::optional<qint64>(13);
        QTest::newRow("alone in section 2")
            << qint64(20) << std::optional<qint64>() << std::optional<qint64>();
    }
    void neighbours()
    {
        QFETCH(qint64, topic);
        // The optional is dereferenced directly, so each row of the table has to name a topic that
        // exists in the book.
        const MafatihTopic t = *db.getMafatihTopicById(topic).result();
        const std::optional<MafatihTopic> next = db.getNextTopic(t).result();
        const std::optional<MafatihTopic> previous = db.getPreviousTopic(t).result();
        QTEST(idOf(next), "next");
        QTEST(idOf(previous), "previous");
    }

    // Rows 1, 2 and 3 of topic 11 have DisplayOrder 3, 1 and 2, so the expected sequence of ids is
    // 2, 3, 1 and differs from storage order.
    void contentsInOrder()
    {
        const QList<MafatihContent> rows = db.getContentsByTopicId(11).result();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).Text, QStringLiteral("Line one"));
        QCOMPARE(rows.at(0).Type, MafatihContent::kHighlighted);
        // A NULL translation stays distinguishable from an empty one: it is nullopt, not an empty
        // string.
        QCOMPARE(rows.at(0).Translate, std::nullopt);
        QCOMPARE(rows.at(2).Translate, std::optional(QStringLiteral("Translation three")));
        QVERIFY(db.getContentsByTopicId(10).result().isEmpty()); // a heading
        QVERIFY(db.getContentsByTopicId(999).result().isEmpty());
    }

    // The topic's rows are read straight from the statement: the same
    // records, or the same failure, as the general row reader gives.
    void contentsAsTheRowReaderReadsThem_data()
    {
        QTest::addColumn<QString>("row");
        // True where the added row must make the whole read fail instead of being skipped or
        // converted.
        QTest::addColumn<bool>("fails");
        QTest::newRow("plain, empty translation") << u"(7, 11, 'Line four', '', 4, 1)"_s << false;
        QTest::newRow("Persian with marks") << u"(7, 11, 'بِسْمِ اللَّهِ', 'به نام', 0, 2)"_s << false;
        QTest::newRow("null id") << u"(NULL, 11, 'No id', NULL, 5, 1)"_s << false;
        // A Type outside the known kinds is still an integer, and the reader accepts it.
        QTest::newRow("other type value") << u"(7, 11, 'Kind 9', NULL, 5, 9)"_s << false;
        QTest::newRow("null text") << u"(7, 11, NULL, NULL, 4, 1)"_s << true;
        // Numbers are not turned into text: 12 in the Text column is an error, not the string
        // "12".
        QTest::newRow("integer text") << u"(7, 11, 12, NULL, 4, 1)"_s << true;
        // Translate may be NULL, but a value that is present must be text; a blob or a real fails.
        QTest::newRow("blob translation") << u"(7, 11, 'x', X'4142', 4, 1)"_s << true;
        QTest::newRow("real translation") << u"(7, 11, 'x', 2.5, 4, 1)"_s << true;
        // A fractional order is refused, not rounded to 4 or 5.
        QTest::newRow("real order") << u"(7, 11, 'x', NULL, 4.5, 1)"_s << true;
        QTest::newRow("text type") << u"(7, 11, 'x', NULL, 4, 'two')"_s << true;
        QTest::newRow("null type") << u"(7, 11, 'x', NULL, 4, NULL)"_s << true;
    }
    // The general reader, queryTable() followed by fromMapList(), is the reference. Both direct
    // reads, the list and the topic page, must agree with it in rows and in the wording of the
    // error, so a change to one reader's checks has to be made in the other as well.
    void contentsAsTheRowReaderReadsThem()
    {
        QFETCH(QString, row);
        QFETCH(bool, fails);
        // Replaces the database from init(); the row under test becomes the fourth row of topic
        // 11.
        FixtureDatabase::install(tmp->path(),
            FixtureDatabase::languages() + kBook + u"INSERT INTO MafatihContent VALUES "_s + row + u';');
        const auto general = db.run<QList<MafatihContent>>([](sqlite3 *c) {
            return MafatihContent::fromMapList(
                Sql::queryTable(c, u"MafatihContent"_s, u"MafatihTopicId = ?"_s, {11}, u"DisplayOrder"_s));
        });
        // Either the error text or nullopt for success, so the comparisons below cover both
        // outcomes with the same lines.
        const std::optional<QString> expected = FutureResult::failure(general);
        QCOMPARE(expected.has_value(), fails);
        QCOMPARE(FutureResult::failure(db.getContentsByTopicId(11)), expected);
        QCOMPARE(FutureResult::failure(db.getMafatihTopicPage(11)), expected);
        if (!fails) {
            const QList<MafatihContent> rows = db.getContentsByTopicId(11).result();
            // Three rows come from the book and one from the table. This also shows that an
            // accepted row is really in the result.
            QCOMPARE(rows.size(), 4);
            QCOMPARE(rows, general.result());
            QCOMPARE(db.getMafatihTopicPage(11).result().rows, rows);
        }
    }

    // A long topic in two results: its first rows with the topic and its
    // neighbours, then the rest; together the same rows as one read.
    void topicPageInSteps_data()
    {
        // Topic 11 has three rows. The limit in firstRows decides whether they arrive in one
        // result or two.
        QTest::addColumn<int>("firstRows");
        QTest::addColumn<int>("results");
        QTest::newRow("one, then two") << 1 << 2;
        QTest::newRow("two, then one") << 2 << 2;
        // When the limit equals the number of rows, the first result is not yet marked complete; a
        // second one without rows follows to say so.
        QTest::newRow("exactly all, then none") << 3 << 2;
        // With a limit of 4 the rows run out first, so the single result is already complete.
        QTest::newRow("more than there are: one result") << 4 << 1;
    }
    void topicPageInSteps()
    {
        QFETCH(int, firstRows);
        QFETCH(int, results);
        const QList<MafatihContent> all = db.getContentsByTopicId(11).result();
        QCOMPARE(all.size(), 3);
        // One future that can deliver several results; results() waits for the end and returns
        // them in order.
        QFuture<MafatihTopicPage> steps = db.getMafatihTopicPageInSteps(11, firstRows);
        const QList<MafatihTopicPage> pages = steps.results();
        QCOMPARE(pages.size(), results);
        QCOMPARE(idOf(pages.first().topic), std::optional<qint64>(11));
        QCOMPARE(idOf(pages.first().next), std::optional<qint64>(13));
        QCOMPARE(idOf(pages.first().previous), std::nullopt);
        // Only the last result is marked complete, so the first one is complete exactly when it is
        // the only one.
        QCOMPARE(pages.first().complete, results == 1);
        QCOMPARE(pages.last().complete, true);
        QList<MafatihContent> rows;
        for (const MafatihTopicPage &page : pages)
            rows += page.rows;
        // Joining the steps must give the plain read again: no row lost, repeated or moved where
        // the two steps meet.
        QCOMPARE(rows, all);
        if (results == 2) {
            QCOMPARE(pages.first().rows.size(), firstRows);
            // The second result carries rows only. A receiver must keep the topic from the first
            // and not overwrite it with this nullopt.
            QCOMPARE(pages.last().topic, std::nullopt);
        }
    }
    void topicPageInStepsFailures()
    {
        // No such topic: one result without one.
        const QList<MafatihTopicPage> none = db.getMafatihTopicPageInSteps(99, 1).results();
        // An unknown topic still produces a result, so a receiver can tell "no such topic" from a
        // failed read.
        QCOMPARE(none.size(), 1);
        QCOMPARE(none.first().topic, std::nullopt);
        // A bad row after the first step fails the read as a whole.
        FixtureDatabase::install(tmp->path(),
            FixtureDatabase::languages() + kBook
                + u"INSERT INTO MafatihContent VALUES (7, 11, NULL, NULL, 4, 1);"_s);
        // The first step covers orders 1 and 2, which are good. The row with the NULL text has
        // order 4 and is met only in the second step.
        QFuture<MafatihTopicPage> steps = db.getMafatihTopicPageInSteps(11, 2);
        const std::optional<QString> error = FutureResult::failure(steps);
        QVERIFY(error && error->contains(u"'Text'"_s));
        // The message must not depend on whether the rows were read in steps or at once.
        QCOMPARE(error, FutureResult::failure(db.getContentsByTopicId(11)));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("topics");
        // Topic 12 has no content rows, so it can be found through its title alone. The final "t"
        // keeps "Heading one" out.
        QTest::newRow("title without rows") << "Heading t" << QStringList{u"Heading two"_s};
        // Both rows of topic 13 contain the word, yet the result lists topics, not hits.
        QTest::newRow("many matching rows, listed once") << "light" << QStringList{u"Evening prayer"_s};
        QTest::newRow("translation") << "Translation two" << QStringList{u"Morning prayer"_s};
        QTest::newRow("ASCII case ignored") << "MORNING" << QStringList{u"Morning prayer"_s};
        QTest::newRow("all sections, by DisplayOrder")
            << "a"
            << QStringList{u"Heading one"_s, u"Morning prayer"_s, u"Heading two"_s, u"Evening prayer"_s,
                   u"Far away"_s};
        // The pattern matches "Line three" and "Line two", with the underscore standing for the
        // space.
        QTest::newRow("underscore is a wildcard") << "Line_t" << QStringList{u"Morning prayer"_s};
        // The stored word carries marks between its letters, so the bare letters are not a
        // substring of it.
        QTest::newRow("vowel marks are kept") << "مع" << QStringList{};
        QTest::newRow("with its marks") << "مَعَ" << QStringList{u"Far away"_s};
        QTest::newRow("no match") << "zzz" << QStringList{};
        QTest::newRow("equal order, by Id") << "Twin" << QStringList{u"Twin one"_s, u"Twin two"_s};
        QTest::newRow("a row's text, no title match") << "heavens" << QStringList{u"Evening prayer"_s};
    }
    void search()
    {
        QFETCH(QString, text);
        QTEST(texts(db.searchMafatihTopics(text).result()), "topics");
    }

    // The text in memory finds exactly what the statement finds: every
    // piece of three letters of the book's texts, as written and in capitals,
    // and the cases the table names.
    void indexFindsWhatTheStatementFinds_data()
    {
        QTest::addColumn<QString>("extraRows");
        QTest::addColumn<QStringList>("texts");
        // Odd data for the comparison: letters outside ASCII in both cases, numbers where text is
        // expected, a content row whose topic 999 does not exist, and a topic id stored as the
        // text '41'.
        const QString cases = QStringLiteral(
            "INSERT INTO MafatihTopic VALUES (40, 'Élan ДОБРО', 3, 1, 8), (41, 'Numbers', 3, 1, 9);"
            "INSERT INTO MafatihContent VALUES (8, 41, 1234, 5678, 1, 1), (9, 999, 'orphan row', NULL, 1, 1),"
            " (10, '41', 'text key', NULL, 2, 1);");
        QTest::newRow("the book") << QString() << QStringList{};
        // "threeTrans" and "prayerLine" would match only if a text were joined to its translation
        // or a title to a row, and "e\ntr" only if a line break stood between them. "234" lies
        // inside the number 1234. The empty string, "_" and "%" are the extremes for a pattern
        // search.
        QTest::newRow("case, boundaries, odd values")
            << cases
            << QStringList{u"élan"_s, u"ÉLAN"_s, u"Élan"_s, u"добро"_s, u"ДОБРО"_s, u"threeTrans"_s,
                   u"three"_s, u"prayerLine"_s, u"234"_s, u"orphan"_s, u"text key"_s, u"Line%one"_s, u"_"_s,
                   u"%"_s, u"e\ntr"_s, QString(), u"a"_s};
        QTest::newRow("a topic that cannot be read")
            << QStringLiteral("INSERT INTO MafatihTopic VALUES (42, NULL, 1, 1, 9);")
            << QStringList{u"Morning"_s, u"light"_s};
    }
    // The scan by statement gives the expected titles for each query. The default search path must
    // return the same, and so must an index built directly here, for the queries it accepts.
    void indexFindsWhatTheStatementFinds()
    {
        QFETCH(QString, extraRows);
        QFETCH(QStringList, texts);
        FixtureDatabase::install(tmp->path(), FixtureDatabase::languages() + kBook + extraRows);
        const QList<Row> all
            = db.run<QList<Row>>([](sqlite3 *c) {
                    // A UNION takes its column names from the first SELECT, so translations are
                    // read below under the name Text as well.
                    return Sql::query(c,
                        u"SELECT Text FROM MafatihTopic UNION ALL SELECT Text FROM MafatihContent"
                        " UNION ALL SELECT Translate FROM MafatihContent"_s);
                }).result();
        for (const Row &row : all) {
            const QString text = row.value(u"Text"_s).toString();
            // A text of 8 units gives 6 pieces, each added twice, while one shorter than 3 units
            // gives none because the condition fails at once.
            for (qsizetype i = 0; i + 3 <= text.size(); ++i)
                texts << text.mid(i, 3) << text.mid(i, 3).toUpper();
        }
        QVERIFY(texts.size() > 20);
        // Stays empty if building fails; the loop then compares only the two search paths.
        std::optional<MafatihSearchIndex> index;
        try {
            index = db.run<MafatihSearchIndex>([](sqlite3 *c) {
                          return MafatihSearchIndex::build(c);
                      }).result();
        } catch (const AppError &) {
            QVERIFY(extraRows.contains(u"NULL, 1, 1, 9"_s)); // only the unreadable topic may stop it
        }
        int found = 0;
        for (const QString &text : std::as_const(texts)) {
            // The leading :: is needed because the fetched list named texts hides the helper
            // function.
            const QStringList expected
                = ::texts(db.searchMafatihTopics(text, DatabaseHelper::SearchPath::Scan).result());
            found += expected.isEmpty() ? 0 : 1;
            QCOMPARE(::texts(db.searchMafatihTopics(text).result()), expected);
            // The index may decline a query, and find() is called only for those it accepts.
            if (index && MafatihSearchIndex::accepts(text))
                QCOMPARE(::texts(index->find(text)), expected);
        }
        // Guards against an empty success: if no query matched anything, all the comparisons above
        // would hold trivially.
        QVERIFY(found > 0);
    }

    // Replacing the database drops the text in memory with the connection.
    void newDatabaseNewIndex()
    {
        // This first search runs on the old book, so text kept beyond the replacement would show
        // up below as "Evening prayer".
        QCOMPARE(texts(db.searchMafatihTopics(u"Evening"_s).result()), QStringList{u"Evening prayer"_s});
        FixtureDatabase::install(tmp->path(),
            FixtureDatabase::languages()
                + u"INSERT INTO MafatihTopic VALUES (50, 'Evening star', 1, 1, 1);"_s);
        QCOMPARE(texts(db.searchMafatihTopics(u"Evening"_s).result()), QStringList{u"Evening star"_s});
    }

    // The text in memory is let go a grace period after the last screen
    // holding it closes, not while one is open; holding again within the
    // grace keeps it. A search afterwards reads it again and finds the same.
    void searchTextLetGoAfterTheLastHolder()
    {
        MafatihSearchKeeper &keeper = MafatihSearchKeeper::instance();
        // Short enough to wait out: each pause of 300 ms below lasts three grace periods.
        keeper.setGraceMs(100);
        const QStringList queries{u"light"_s, u"Prayer"_s, u"مَعَ"_s, u"Line t"_s};
        QList<QStringList> before;
        {
            // Counts as a holder for as long as the object lives; the inner block adds a second
            // one and drops it again.
            const MafatihSearchHold page;
            db.prepareMafatihSearch().waitForFinished();
            QVERIFY(db.isMafatihSearchLoaded().result());
            for (const QString &query : queries)
                before << texts(db.searchMafatihTopics(query).result());
            {
                const MafatihSearchHold sheet;
                QCOMPARE(keeper.holders(), 2);
            }
            QVERIFY(!keeper.releasePending());
            // Three grace periods pass while the page still holds the text, and it must remain
            // loaded.
            QTest::qWait(300);
            QVERIFY(db.isMafatihSearchLoaded().result());
        }
        QCOMPARE(keeper.holders(), 0);
        QVERIFY(keeper.releasePending());
        QVERIFY(db.isMafatihSearchLoaded().result()); // not at once

        // Back within the grace: kept.
        keeper.hold();
        // Holding again cancels the pending release, so the wait that follows must not unload
        // anything.
        QVERIFY(!keeper.releasePending());
        QTest::qWait(300);
        QVERIFY(db.isMafatihSearchLoaded().result());
        keeper.letGo();
        keeper.letGo(); // one too many changes nothing
        QCOMPARE(keeper.holders(), 0);

        // The release comes from a delay, so the condition is polled with the event loop running
        // instead of being checked once.
        QTRY_VERIFY(!db.isMafatihSearchLoaded().result());
        QVERIFY(!keeper.releasePending());
        QList<QStringList> after;
        for (const QString &query : queries)
            after << texts(db.searchMafatihTopics(query).result());
        QCOMPARE(after, before);
        for (qsizetype i = 0; i < queries.size(); ++i) {
            // Without this, results that were empty both before and after the release would count
            // as equal.
            QVERIFY(!before.at(i).isEmpty());
            QCOMPARE(before.at(i),
                texts(db.searchMafatihTopics(queries.at(i), DatabaseHelper::SearchPath::Scan).result()));
        }
        // The searches loaded the text again although nobody holds it at this point.
        QVERIFY(db.isMafatihSearchLoaded().result());
        // The keeper is shared, so the short grace would otherwise carry over into later tests.
        keeper.setGraceMs(MafatihSearchKeeper::kDefaultGraceMs);
    }

    // Installed without the language rows, which reading contents does not need. The NULL text
    // fails topic 11 as a whole and the error names the column, while topic 13 still yields its
    // two rows.
    void badRowFailsTheList()
    {
        FixtureDatabase::install(tmp->path(),
            kBook + QStringLiteral("INSERT INTO MafatihContent VALUES (7, 11, NULL, NULL, 4, 1);"));
        const std::optional<QString> error = FutureResult::failure(db.getContentsByTopicId(11));
        QVERIFY(error && error->contains(QStringLiteral("'Text'")));
        QCOMPARE(db.getContentsByTopicId(13).result().size(), 2);
    }
};

// Runs the tests with a core application and no GUI; its event loop is what the delayed release
// above relies on.
QTEST_GUILESS_MAIN(TestDatabaseMafatih)
#include "tst_database_mafatih.moc"
