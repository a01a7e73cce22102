/*
 * Checks the full-text search from the query text to the finished hits, against small SQLite
 * databases written as SQL in the test. SearchService normalizes a query and orders the hits in
 * groups; DatabaseHelper matches the text it is given against the index rows of one language and
 * turns them into SearchResult records. A test that needs rows installs its database under the
 * folder of its own TestEnv before the first search, and cleanup takes it away again. Searches
 * return futures, so a test waits first and then reads the result, where a failed search throws.
 */
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "fixture_database.h"
#include "helper/search_snippet.h"
#include "future_wait.h"
#include "helper/app_error.h"
#include "models/normalized_content.h"
#include "models/search_query.h"
#include "models/search_result.h"
#include "services/search_service.h"
#include "test_env.h"

#include <QtTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

// Reaches the steps of DatabaseHelper::search for checks of their own.
class DatabaseSearchProbe
{
public:
    static QString extractSnippet(const QString &text, const QString &query)
    {
        return DatabaseHelper::_extractSnippet(text, query);
    }
};

namespace {

// "EntityName:entityId" per hit, in order.
QStringList kinds(const QList<SearchResult> &hits)
{
    // The result is compared as a list, so one comparison covers which hits came, their order and
    // their repeats.
    QStringList out;
    for (const SearchResult &h : hits)
        out.append(h.entityName + u':' + QString::number(h.entityId));
    return out;
}

// For searches that should succeed: result() rethrows an exception stored in the future. Tests
// that expect a failure wait with waitForFuture themselves and call result() inside the throw
// check. qFatal is used since the QVERIFY macros return without a value, which this function
// cannot do.
QList<SearchResult> await(const QFuture<QList<SearchResult>> &future)
{
    if (!waitForFuture(future))
        qFatal("search did not finish");
    return future.result();
}

// Ends right after VALUES, so a caller appends its tuples and a closing semicolon. The tuples have
// to follow this column order.
const QString kPostColumns
    = u"INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder,"
      u" Deleted, Publish, LanguageId, Flags) VALUES "_s;
const QString kIndexColumns
    = u"INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn, LanguageId) VALUES "_s;

// Posts 1 and 4 are live and published; 2 is deleted, 3 unpublished.
// Book content 10 belongs to book 5. Index rows point at all of them, at a
// missing post (99) and book content (77), and at an unknown kind.
QString fixtureRows()
{
    // The language rows come first. In the tests below, language 3 answers to "en", 2 to "ar" and
    // 1 to "fa". Index row 9 is in language 1 although its post 1 is in language 3, so the two
    // languages can be told apart.
    return FixtureDatabase::languages() + kPostColumns
        + u"(1, 'Prophet story', 7, 'The life of the Prophet, told simply.', '2024-03-05 10:00:00', NULL, 1, "
          u"0, 1, 3, 0),"
          u"(2, 'Deleted', 7, 'prophet', '2024-03-05T10:00:00', NULL, 2, 1, 1, 3, 0),"
          u"(3, 'Draft', 7, 'prophet', '2024-03-05T10:00:00', NULL, 3, 0, 0, 3, 0),"
          u"(4, 'Zoned', 8, 'A PROPHET with a zoned date', '2024-03-05T10:00:00.250123+03:30', NULL, 4, 0, "
          u"1, 3, 0),"
          u"(5, '\u0643\u062A\u0627\u0628', 9, '\u0643\u062A\u0627\u0628', '2024-01-01', NULL, 1, 0, 1, 2, "
          u"0);"
          u"INSERT INTO BookContent (Id, Name, BookId, CreatedOn, EditedOn, DisplayOrder, Text, Subjects,"
          u" FootNotes, Version) VALUES (10, 'Book one', 5, '2024-01-01', NULL, 1,"
          u" 'A book about the prophet.', '[\"One\"]', NULL, 'v2');"_s
        + kIndexColumns
        + u"(1, 1, 'Post', 'the life of the prophet', '2024-03-05', NULL, 3),"
          u"(2, 2, 'Post', 'prophet deleted', '2024-03-05', NULL, 3),"
          u"(3, 3, 'Post', 'prophet unpublished', '2024-03-05', NULL, 3),"
          u"(4, 99, 'Post', 'prophet missing', '2024-03-05', NULL, 3),"
          u"(5, 10, 'BookContent', 'a book about the prophet', '2024-01-01', '2024-02-01', 3),"
          u"(6, 1, 'Comment', 'prophet of another kind', '2024-03-05', NULL, 3),"
          u"(7, 1, 'Post', 'prophet again, same post', '2024-03-05', NULL, 3),"
          u"(8, 4, 'Post', 'a prophet with a zoned date', '2024-03-05', NULL, 3),"
          u"(9, 1, 'Post', 'prophet in the persian index', '2024-03-05', NULL, 1),"
          u"(10, 77, 'BookContent', 'prophet missing book', '2024-03-05', NULL, 3),"
          u"(11, 5, 'Post', '\u0643\u062A\u0627\u0628', '2024-01-01', NULL, 2);"_s;
}


// Persian posts 21..26 and their index rows (language 1), for the order of
// the groups of a query of several words: 24 holds the title as typed,
// 23 its words without the stop words side by side, 21 and 22 both words
// apart and in either order, 25 one word only; 26 is indexed twice.
QString groupRows()
{
    QString posts;
    QString index;
    const QList<std::pair<int, QString>> rows{{21, u"سفر مدینه و کربلا"_s}, {22, u"کربلا پس از مدینه"_s},
        {23, u"راه مدینه کربلا"_s}, {24, u"از مدینه تا کربلا"_s}, {25, u"فقط مدینه"_s},
        {26, u"کربلا و مدینه"_s}};
    // Index ids are counted apart from the post ids: rows 1 to 6 belong to posts 21 to 26, and row
    // 7 is the second one for post 26.
    int indexId = 1;
    for (const auto &[id, text] : rows) {
        // The first arg() replaces all four %1 with the id, the second puts the text in %2. The
        // body thus starts with a prefix and the number, which the index text lacks, so a snippet
        // shows which of the two it was cut from.
        posts += u"(%1, 'Post %1', 7, 'متن %1: %2', '2024-03-05', NULL, %1, 0, 1, 1, 0),"_s.arg(id).arg(text);
        index += u"(%1, %2, 'Post', '%3', '2024-03-05', NULL, 1),"_s.arg(indexId++).arg(id).arg(text);
    }
    // Post 26 gets the same text again, so a correct list names it twice.
    index += u"(%1, 26, 'Post', 'کربلا و مدینه', '2024-03-05', NULL, 1),"_s.arg(indexId++);
    // Each tuple was added with a trailing comma; the last one has to go before the semicolon or
    // the SQL would not parse.
    posts.chop(1);
    index.chop(1);
    return FixtureDatabase::languages() + kPostColumns + posts + u";"_s + kIndexColumns + index + u";"_s;
}

// A prayer book of two sections: topic 40 holds the word in its title,
// 41 in a line, 42 in a translation only, 43 nowhere.
const QString kPrayerBook = uR"(
INSERT INTO MafatihSection VALUES (1, 'First', 1), (2, 'Second', 1);
INSERT INTO MafatihTopic VALUES
  (40, 'دعای کربلا', 1, 1, 1),
  (41, 'زیارت', 1, 1, 2),
  (42, 'Night', 2, 1, 3),
  (43, 'Morning', 2, 1, 4);
INSERT INTO MafatihContent VALUES
  (1, 41, 'سلام بر تو', NULL, 1, 1),
  (2, 41, 'سلام بر شهیدان کَرْبَلا و یاران', 'peace', 2, 1),
  (3, 42, 'line', 'a night in کربلا', 1, 1),
  (4, 43, 'nothing here', NULL, 1, 1);
)"_s;

} // namespace

class TestDatabaseSearch : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    // Runs after failed tests as well. The database lies in the folder of env, so it is
    // uninstalled before env is destroyed.
    void cleanup()
    {
        FixtureDatabase::uninstall();
        env.reset();
    }

    void normalizeQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("languageCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en case and stop word") << u"The Prophet"_s << u"en"_s << u"prophet"_s;
        // Nothing is left of the query. An empty query matches all rows of the language, so
        // searching only for stop words lists everything that can be shown.
        QTest::newRow("en only stop words") << u"the and"_s << u"en"_s << QString();
        // Blanks at the ends survive, and they matter later: DatabaseHelper::search treats a
        // trailing space as part of the text to find.
        QTest::newRow("en ends not trimmed") << u" Prophet "_s << u"en"_s << u" prophet "_s;
        // For "tr" no stop words are dropped, but the text is still lower-cased.
        QTest::newRow("other language keeps words") << u"The Prophet"_s << u"tr"_s << u"the prophet"_s;
        // The marks go before the words are compared with the stop words. The first word only
        // equals a stop word once its vowel signs are gone, leaving the second word alone.
        QTest::newRow("ar marks removed, then a stop word")
            << u"\u0639\u064E\u0644\u0650\u064A\u0651 \u062D\u064E\u0642\u0651"_s << u"ar"_s
            << u"\u062D\u0642"_s;
        // The same word written with U+06CC in place of U+064A is a different text and stays in
        // the query.
        QTest::newRow("ar farsi yeh is not a stop word")
            << u"\u0639\u0644\u06CC \u062D\u0642"_s << u"ar"_s << u"\u0639\u0644\u06CC \u062D\u0642"_s;
        QTest::newRow("ar no letter folding")
            << u"\u0643\u062A\u0627\u0628"_s << u"ar"_s << u"\u0643\u062A\u0627\u0628"_s;
        // The zero-width non-joiner U+200C belongs to the stop word. The next row has the same
        // letters without it, and there the word is kept.
        QTest::newRow("fa stop word with non-joiner")
            << u"\u0645\u06CC\u200C\u0634\u0648\u062F \u06A9\u062A\u0627\u0628"_s << u"fa"_s
            << u"\u06A9\u062A\u0627\u0628"_s;
        QTest::newRow("fa without non-joiner stays")
            << u"\u0645\u06CC\u0634\u0648\u062F \u06A9\u062A\u0627\u0628"_s << u"fa"_s
            << u"\u0645\u06CC\u0634\u0648\u062F \u06A9\u062A\u0627\u0628"_s;
    }
    void normalizeQuery()
    {
        QFETCH(QString, query);
        QFETCH(QString, languageCode);
        QTEST(SearchService::_normalizeQuery(query, languageCode), "expected");
    }

    void snippet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // Fills the text with the letters a to g in turn and, when at is not negative, overwrites
        // three units with "XYZ", so the length stays as asked. The capitals make the rows also
        // prove that the lower-case query finds them.
        auto textWith = [](int length, int at) {
            QString t;
            for (int i = 0; i < length; ++i)
                t.append(QChar(u'a' + i % 7)); // never holds "xyz"
            if (at >= 0)
                t.replace(at, 3, u"XYZ"_s);
            return t;
        };
        // The snippet is at most 400 units long and starts 200 units before the hit, or at 0 if
        // the hit is nearer to the start. Dots mark a side where text was left out; here the start
        // would be -50, so the window is 0 to 400 with dots only behind.
        const QString at150 = textWith(1000, 150);
        QTest::newRow("at 150 of 1000") << at150 << u"xyz"_s << at150.first(400) + u"..."_s;
        const QString at200 = textWith(1000, 200);
        QTest::newRow("at 200 of 1000") << at200 << u"xyz"_s << at200.first(400) + u"..."_s;
        // The first position whose window leaves the start: 201 - 200 = 1, so one unit is cut off
        // and dots appear in front. At 200 the window still begins at 0.
        const QString at201 = textWith(1000, 201);
        QTest::newRow("at 201 of 1000") << at201 << u"xyz"_s << u"..."_s + at201.mid(1, 400) + u"..."_s;
        const QString at500 = textWith(1000, 500);
        QTest::newRow("at 500 of 1000") << at500 << u"xyz"_s << u"..."_s + at500.mid(300, 400) + u"..."_s;
        // The window begins at 700 and only 300 units remain, so the snippet is shorter than 400
        // and has no dots at its end.
        const QString at900 = textWith(1000, 900);
        QTest::newRow("at 900 of 1000") << at900 << u"xyz"_s << u"..."_s + at900.mid(700);
        const QString short300 = textWith(300, -1);
        QTest::newRow("300 units without the query") << short300 << u"xyz"_s << short300;
        // When the query is not found, the first 400 units are given without dots, although text
        // was cut off.
        const QString long1000 = textWith(1000, -1);
        QTest::newRow("1000 units without the query") << long1000 << u"xyz"_s << long1000.first(400);
        // An empty query counts as found at position 0. It gives the same 400 units as the row
        // above, but with the dots of an ordinary hit.
        QTest::newRow("empty query: the start") << long1000 << QString() << long1000.first(400) + u"..."_s;
        QTest::newRow("empty text") << QString() << u"xyz"_s << QString();
        // Only lower-cased, not normalized: marks in the text hide the word.
        QTest::newRow("marks not removed")
            << u"\u0643\u064E\u062A\u064E\u0628\u064E"_s << u"\u0643\u062A\u0628"_s
            << u"\u0643\u064E\u062A\u064E\u0628\u064E"_s;
        // "\u0130" lower-cases to two units: the place found in the
        // lower-cased text is brought back to the text's own units.
        const QString dotted = QString(300, QChar(0x0130)) + u"xyz"_s + QString(97, u'b');
        // The text is 300 + 3 + 97 = 400 units. Lower-cased, the word stands at 600; in the text
        // itself it stands at 300, so the window starts at 100. It reaches the end of the text,
        // hence dots only in front. Using 600 directly would point past the end.
        QTest::newRow("letters that lengthen when lower-cased")
            << dotted << u"xyz"_s << u"..."_s + dotted.mid(100);
    }
    void snippet()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QTEST(DatabaseSearchProbe::extractSnippet(text, query), "expected");
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("languageCode");
        QTest::addColumn<QStringList>("expected");
        // These are index rows 1, 5, 7 and 8, in index order. Rows 2 and 3 point at a deleted and
        // an unpublished post, 4 and 10 at missing records, 6 at an unknown kind, while 9 and 11
        // are in other languages.
        const QStringList prophet{u"Post:1"_s, u"BookContent:10"_s, u"Post:1"_s, u"Post:4"_s};
        QTest::newRow("word; skips deleted, draft, missing and unknown kinds")
            << u"prophet"_s << u"en"_s << prophet;
        QTest::newRow("ascii letters regardless of case") << u"PROPHET"_s << u"en"_s << prophet;
        // Rows 1 and 5 end with the word, so no space follows it there. Row 7 ("prophet again")
        // and row 8 ("prophet with") remain, giving posts 1 and 4.
        QTest::newRow("trailing space takes part")
            << u"prophet "_s << u"en"_s << QStringList{u"Post:1"_s, u"Post:4"_s};
        QTest::newRow("empty query matches every row of the language") << QString() << u"en"_s << prophet;
        // The query is not escaped for LIKE, so "_" stands for one character and "l_fe" finds
        // "life" in row 1. The percent sign below likewise spans the text between two words.
        QTest::newRow("underscore is a wildcard") << u"l_fe"_s << u"en"_s << QStringList{u"Post:1"_s};
        QTest::newRow("percent is a wildcard") << u"prophet%zoned"_s << u"en"_s << QStringList{u"Post:4"_s};
        // Finds post 1 through index row 9. The language of the index row decides, not that of the
        // post, which is 3.
        QTest::newRow("other language") << u"prophet"_s << u"fa"_s << QStringList{u"Post:1"_s};
        QTest::newRow("unknown language") << u"prophet"_s << u"de"_s << QStringList{};
        QTest::newRow("other letters exactly")
            << u"\u0643\u062A\u0627\u0628"_s << u"ar"_s << QStringList{u"Post:5"_s};
        // U+06A9 and U+0643 are compared as different letters; neither the query nor the index
        // text is folded on this path.
        QTest::newRow("keheh does not find kaf") << u"\u06A9\u062A\u0627\u0628"_s << u"ar"_s << QStringList{};
        QTest::newRow("quote in the query is only a value") << u"x' OR '1'='1"_s << u"en"_s << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, languageCode);
        // The query goes to DatabaseHelper directly, so nothing is normalized on the way.
        // "PROPHET" is found only because SQLite's LIKE ignores case for ASCII letters.
        FixtureDatabase::install(env->path(), fixtureRows());
        QTEST(kinds(await(DatabaseHelper::instance().search(query, languageCode))), "expected");
    }

    void hitFields()
    {
        FixtureDatabase::install(env->path(), fixtureRows());
        const QList<SearchResult> hits = await(DatabaseHelper::instance().search(u"prophet"_s, u"en"_s));
        // A failed comparison leaves the test here, which keeps the indexes 0 to 3 below within
        // the list.
        QCOMPARE(hits.size(), 4);

        QCOMPARE(hits[0].title, u"Prophet story"_s);
        // The snippet is cut from the body of the post, with its capitals and comma, not from the
        // lower-case index text that matched.
        QCOMPARE(hits[0].snippet, u"The life of the Prophet, told simply."_s);
        // The stored "2024-03-05 10:00:00" has no zone, so it comes out in ISO form with
        // milliseconds but without a Z.
        QCOMPARE(hits[0].additionalData, uR"({"categoryId":7,"createdOn":"2024-03-05T10:00:00.000"})"_s);
        QCOMPARE(hits[0], hits[2]); // two index rows of one post: two equal hits

        QCOMPARE(hits[1].title, u"Book one"_s);
        QCOMPARE(hits[1].snippet, u"A book about the prophet."_s);
        QCOMPARE(hits[1].additionalData, uR"({"bookId":5,"version":"v2"})"_s);
        // Read back out of additionalData. The hit's entityId is 10, the content's own id, while 5
        // is the book it belongs to.
        QCOMPARE(hits[1].bookId(), 5);

        // A zoned time is given in UTC, with its microseconds.
        QCOMPARE(hits[3].additionalData, uR"({"categoryId":8,"createdOn":"2024-03-05T06:30:00.250123Z"})"_s);
        const QVariantMap data = hits[3].getAdditionalData();
        // A whole number in the JSON text has to arrive as a 64-bit integer, not as a double.
        QCOMPARE(data.value(u"categoryId"_s).typeId(), QMetaType::LongLong);
        QCOMPARE(data.value(u"categoryId"_s).toLongLong(), 8);
        QCOMPARE(data.value(u"createdOn"_s).toString(), u"2024-03-05T06:30:00.250123Z"_s);
    }

    void serviceNormalizesThenSearches()
    {
        FixtureDatabase::install(env->path(), fixtureRows());
        SearchService service(DatabaseHelper::instance(), u"en"_s);
        // Rows 1 and 5 hold "the prophet" as typed, rows 7 and 8 only "prophet". Both groups
        // together are already in index order, so the list equals that of the single word.
        QCOMPARE(kinds(await(service.search(u"The PROPHET"_s))),
            (QStringList{u"Post:1"_s, u"BookContent:10"_s, u"Post:1"_s, u"Post:4"_s}));
        // Compared with the result of an empty query, which is what remains once the three stop
        // words are dropped.
        QCOMPARE(kinds(await(service.search(u"the and of"_s))), kinds(await(service.search(QString()))));
        // Stop words leave the query but not the index text: the title as
        // typed finds the row that holds it whole.
        QCOMPARE(kinds(await(service.search(u"life of the prophet"_s))), QStringList{u"Post:1"_s});
        QCOMPARE(kinds(await(service.search(u"the life"_s))), QStringList{u"Post:1"_s});
    }


    // A query of several words lists the rows holding it as typed, then
    // the classic rule's rows, then those holding every remaining word; each
    // group in index order, every index row once; one word: the classic list.
    void groupsOfSeveralWords_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Row 24 holds the typed text. Without stop words the query is its two place names, which
        // stand side by side only in 23. The rows 21, 22 and both of 26 hold the two words apart
        // and follow in index order; 25 lacks one of them and is left out.
        QTest::newRow("title with stop words") << u"از مدینه تا کربلا"_s
                                               << QStringList{u"Post:24"_s, u"Post:23"_s, u"Post:21"_s,
                                                      u"Post:22"_s, u"Post:26"_s, u"Post:26"_s};
        // Typed and normalized text are the same here, so 23 leads, and 24 falls back among the
        // rows that merely hold both words.
        QTest::newRow("two words, no stop word")
            << u"مدینه کربلا"_s
            << QStringList{u"Post:23"_s, u"Post:21"_s, u"Post:22"_s, u"Post:24"_s, u"Post:26"_s, u"Post:26"_s};
        // No row has the words side by side in this order, as 26 has another word between them.
        // The first two groups are empty and the rest is in plain index order.
        QTest::newRow("the other order") << u"کربلا مدینه"_s
                                         << QStringList{u"Post:21"_s, u"Post:22"_s, u"Post:23"_s,
                                                u"Post:24"_s, u"Post:26"_s, u"Post:26"_s};
        QTest::newRow("one word: the classic list")
            << u"مدینه"_s
            << QStringList{u"Post:21"_s, u"Post:22"_s, u"Post:23"_s, u"Post:24"_s, u"Post:25"_s, u"Post:26"_s,
                   u"Post:26"_s};
        QTest::newRow("only stop words: every row") << u"از تا"_s
                                                    << QStringList{u"Post:21"_s, u"Post:22"_s, u"Post:23"_s,
                                                           u"Post:24"_s, u"Post:25"_s, u"Post:26"_s,
                                                           u"Post:26"_s};
        // Row 25 and others hold the first word, but a row has to hold each remaining word, so
        // there are no hits.
        QTest::newRow("a word no row holds") << u"مدینه نجف"_s << QStringList{};
        // The mark is removed before the typed text is matched too: without it the query is found
        // whole within row 24, which therefore still comes first.
        QTest::newRow("vowel marks typed") << u"مَدینه تا کربلا"_s
                                           << QStringList{u"Post:24"_s, u"Post:23"_s, u"Post:21"_s,
                                                  u"Post:22"_s, u"Post:26"_s, u"Post:26"_s};
    }
    void groupsOfSeveralWords()
    {
        QFETCH(QString, query);
        FixtureDatabase::install(env->path(), groupRows());
        SearchService service(DatabaseHelper::instance(), u"fa"_s);
        const QStringList got = kinds(await(service.search(query)));
        QTEST(got, "expected");
        // Every hit of the classic rule is there, in its order.
        const QStringList classic = kinds(
            await(DatabaseHelper::instance().search(SearchService::_normalizeQuery(query, u"fa"_s), u"fa"_s)));
        // Checks that classic is a subsequence of got. Each search starts behind the previous
        // match, so a repeated hit such as post 26 needs a second place of its own, and a hit out
        // of order gives -1.
        qsizetype at = 0;
        for (const QString &hit : classic) {
            at = got.indexOf(hit, at);
            QVERIFY2(at >= 0, qPrintable(hit));
            ++at;
        }
    }

    // The first hits carry snippets centred on the query, as the streamed
    // ones made later do.
    void groupSnippets()
    {
        FixtureDatabase::install(env->path(), groupRows());
        SearchService service(DatabaseHelper::instance(), u"fa"_s);
        const QList<SearchResult> hits = await(service.search(u"از مدینه تا کربلا"_s));
        QVERIFY(!hits.isEmpty());
        QCOMPARE(hits.first().snippet, u"متن 24: از مدینه تا کربلا"_s);
        // The copy has its snippets cleared, so the service has to make them again from the
        // records and cannot hand back the ones it was given.
        QList<SearchResult> bare = hits;
        for (SearchResult &h : bare)
            h.snippet.clear();
        const auto later = service.snippets(bare, u"از مدینه تا کربلا"_s);
        QVERIFY(waitForFuture(later));
        QStringList expected;
        for (const SearchResult &h : hits)
            expected.append(h.snippet);
        // One snippet per hit, in the order of the hits, and equal to those the search itself
        // supplied.
        QCOMPARE(later.result(), expected);
    }

    // The prayer book's topics come after the index's hits, as the prayer
    // book's own search finds them (title, line or translation; the text as
    // typed), each with the line that holds it.
    void prayerBookHits()
    {
        FixtureDatabase::install(env->path(), groupRows() + kPrayerBook);
        SearchService service(DatabaseHelper::instance(), u"fa"_s);
        const QList<SearchResult> hits = await(service.search(u"کربلا"_s));
        // Topic 40 matches by its title and 42 by its translation. Topic 41 has the word only with
        // vowel marks and 43 lacks it, so neither is listed.
        QCOMPARE(kinds(hits),
            (QStringList{u"Post:21"_s, u"Post:22"_s, u"Post:23"_s, u"Post:24"_s, u"Post:26"_s, u"Post:26"_s,
                u"MafatihTopic:40"_s, u"MafatihTopic:42"_s}));
        // Six index hits come first, so position 6 is the first prayer book topic.
        const SearchResult &title = hits.at(6);
        QCOMPARE(title.title, u"دعای کربلا"_s);
        QCOMPARE(title.getAdditionalData().value(u"sectionId"_s).toLongLong(), 1);
        QCOMPARE(hits.at(7).snippet, u"a night in کربلا"_s); // the translation that holds it
        // The line with vowel marks is not found as typed (the prayer book's
        // own rule), but is by the marked form; its snippet is that line.
        const QList<SearchResult> marked = await(service.search(u"کَرْبَلا"_s));
        // Filtered to the topics, since the marked query may bring index hits as well and only the
        // prayer book's part is of interest here.
        QCOMPARE(kinds(marked).filter(u"MafatihTopic"_s), QStringList{u"MafatihTopic:41"_s});
        QCOMPARE(marked.last().snippet, u"سلام بر شهیدان کَرْبَلا و یاران"_s);
        // Ranges count UTF-16 units and exclude their end. The three words and blanks before the
        // match take 15 units; the word is 5 letters plus 3 marks, 8 units, so it runs from 15 to
        // 23. The folded query has no marks, yet the range covers them.
        QCOMPARE(SearchSnippet::marks(marked.last().snippet, SearchQuery::fold(u"کربلا"_s, u"fa"_s)),
            (QList<SearchSnippet::Range>{{15, 23}}));
        // Only the index: no prayer book.
        const auto indexOnly = DatabaseHelper::instance().searchEverything(
            u"کربلا"_s, u"fa"_s, DatabaseHelper::SearchPath::Best, false);
        QVERIFY(waitForFuture(indexOnly));
        // Results arrive in batches, so their sizes are added up. The 6 are the 8 hits from before
        // less the two topics.
        qsizetype n = 0;
        for (const auto &batch : indexOnly.results())
            n += batch.size();
        QCOMPARE(n, 6);
    }

    // On the development library, an article's exact title, stop words and
    // all, lists that article first.
    void titleWithStopWordsOnTheDevelopmentLibrary()
    {
        const QString built = qEnvironmentVariable("VELORIN_BINARY_DIR") + u"/content/qelna.db"_s;
        if (!QFile::exists(built))
            QSKIP("the development database is not built");
        // The shared helper is reset before the paths are set, so the search works on the database
        // named here and not on one opened earlier. The databases directory lies in the test's own
        // folder.
        DatabaseHelper::resetForTesting();
        DatabaseInitializerSqlite3::setAssetPath(built);
        DatabaseInitializerSqlite3::setDatabasesDirectory(env->filePath(u"databases"_s));
        SearchService service(DatabaseHelper::instance(), u"fa"_s);
        const QList<SearchResult> hits = await(service.search(u"از مدینه تا کربلا"_s));
        QVERIFY(!hits.isEmpty());
        // Only the first hit is compared, since the rest depends on the contents of the built
        // library.
        QCOMPARE(kinds(hits).first(), u"Post:54"_s);
    }

    // The query is cut to its longest before it is folded or matched; one
    // that SQLite still cannot take fails as the query's own failure.
    void boundedQuery()
    {
        FixtureDatabase::install(env->path(), groupRows());
        SearchService service(DatabaseHelper::instance(), u"fa"_s);
        // A megabyte pasted: searched as its first characters, no failure.
        const QString huge = u"مدینه "_s.repeated(200000);
        // Six units repeated 200000 times make 1200000, so the cut is certain to apply and the
        // length is exactly the limit.
        QCOMPARE(SearchQuery::bounded(huge).size(), SearchQuery::kMaxLength);
        // The same seven rows as for the word typed once. No row repeats the word, so this holds
        // only if the repetitions in the query are not all demanded of a row.
        QCOMPARE(kinds(await(service.search(huge))),
            (QStringList{u"Post:21"_s, u"Post:22"_s, u"Post:23"_s, u"Post:24"_s, u"Post:25"_s, u"Post:26"_s,
                u"Post:26"_s}));
        // Never cut inside a surrogate pair.
        const QString emoji = QString(SearchQuery::kMaxLength - 1, u'a') + u"\U0001F600"_s;
        // The text is kMaxLength + 1 units long, and a cut at the limit would keep the first half
        // of the emoji's pair. The cut therefore moves back by one unit.
        QCOMPARE(SearchQuery::bounded(emoji).size(), SearchQuery::kMaxLength - 1);

        // A connection that takes shorter patterns: the query itself fails.
        await(DatabaseHelper::instance().run<QList<SearchResult>>([](sqlite3 *db) {
            // The limit is counted in bytes and belongs to this one connection, so it affects the
            // searches that follow in this test. The returned empty list only satisfies the type
            // that run asks for.
            sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 40);
            return QList<SearchResult>();
        }));
        // Thirty letters of two UTF-8 bytes each make 60 bytes, over the limit of 40. The query
        // below has five such letters, 10 bytes, and fits.
        const auto failing = service.search(QString(30, u'م'));
        QVERIFY(waitForFuture(failing));
        QVERIFY_THROWS_EXCEPTION(SearchQueryError, failing.result());
        // The failed query must leave the connection usable: the next search gives its seven hits
        // as usual.
        const auto fine = service.search(u"مدینه"_s);
        QVERIFY(waitForFuture(fine));
        QCOMPARE(fine.result().size(), 7);
    }

    void failingRowFailsTheWholeSearch_data()
    {
        QTest::addColumn<QString>("rows");
        // There is no post 1 in this database. A missing post alone would just be skipped, so the
        // error has to come from reading the index row itself.
        QTest::newRow("index row without CreatedOn")
            << kIndexColumns + u"(1, 1, 'Post', 'word', NULL, NULL, 3);"_s;
        // The first index row leads to a good hit, which must not be returned as a partial result
        // when the second one fails.
        QTest::newRow("post without a title after a good hit") << kPostColumns
                + u"(1, 'Good', 7, 'word', '2024-03-05', NULL, 1, 0, 1, 3, 0),"
                  u"(2, NULL, 7, 'word', '2024-03-05', NULL, 2, 0, 1, 3, 0);"_s
                + kIndexColumns
                + u"(1, 1, 'Post', 'word', '2024-03-05', NULL, 3), (2, 2, 'Post', 'word', '2024-03-05', NULL, 3);"_s;
        QTest::newRow("post with a date that does not parse") << kPostColumns
                + u"(1, 'T', 7, 'word', 'yesterday', NULL, 1, 0, 1, 3, 0);"_s + kIndexColumns
                + u"(1, 1, 'Post', 'word', '2024-03-05', NULL, 3);"_s;
    }
    void failingRowFailsTheWholeSearch()
    {
        QFETCH(QString, rows);
        FixtureDatabase::install(env->path(), FixtureDatabase::languages() + rows);
        const auto future = DatabaseHelper::instance().search(u"word"_s, u"en"_s);
        // Waiting does not throw by itself; the stored error comes out at result() in the next
        // line.
        QVERIFY(waitForFuture(future));
        QVERIFY_THROWS_EXCEPTION(AppError, future.result());
    }

    void normalizedContentForms()
    {
        Row row{{u"Id"_s, qint64(3)}, {u"EntityId"_s, qint64(9)}, {u"EntityName"_s, u"Post"_s},
            {u"Content"_s, QString(60, u'x')}, {u"CreatedOn"_s, u"2024-03-05"_s}, {u"EditedOn"_s, QVariant()},
            {u"LanguageId"_s, qint64(1)}};
        NormalizedContent c = NormalizedContent::fromMap(row);
        // EditedOn is null, so its key is left out of the map, while toString below still writes
        // it as null.
        QCOMPARE(c.toMap().keys(),
            (QStringList{
                u"id"_s, u"entityId"_s, u"entityName"_s, u"content"_s, u"createdOn"_s, u"languageId"_s}));
        // Content of 60 characters is cut to 50 and gets dots. The second form further down has
        // exactly 50 and is shown whole, which fixes the border.
        QCOMPARE(c.toString(),
            u"NormalizedContent(id: 3, entityId: 9, entityName: Post, content: "_s + QString(50, u'x')
                + u"..., createdOn: 2024-03-05, editedOn: null, languageId: 1)"_s);
        // Id may be null, unlike EntityId. Its key then disappears from the map and the text form
        // says null.
        row[u"Id"_s] = QVariant();
        row[u"EditedOn"_s] = u"2024-04-01"_s;
        row[u"Content"_s] = QString(50, u'y');
        c = NormalizedContent::fromMap(row);
        QCOMPARE(c.toMap().keys(),
            (QStringList{u"entityId"_s, u"entityName"_s, u"content"_s, u"createdOn"_s, u"editedOn"_s,
                u"languageId"_s}));
        QCOMPARE(c.toMap().value(u"editedOn"_s).toString(), u"2024-04-01"_s);
        QCOMPARE(c.toString(),
            u"NormalizedContent(id: null, entityId: 9, entityName: Post, content: "_s + QString(50, u'y')
                + u", createdOn: 2024-03-05, editedOn: 2024-04-01, languageId: 1)"_s);
        // A text is refused for an integer column even when it reads as a number.
        row[u"EntityId"_s] = u"9"_s;
        QVERIFY_THROWS_EXCEPTION(AppError, NormalizedContent::fromMap(row));
    }

    void bookIdMustBeAnInteger_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("valid");
        QTest::newRow("integer") << uR"({"bookId":12,"version":"1"})"_s << true;
        // JSON does not separate integers from reals, so 12.0 counts as 12; only a real fraction
        // such as 12.5 is refused.
        QTest::newRow("integral number") << uR"({"bookId":12.0})"_s << true;
        QTest::newRow("fraction") << uR"({"bookId":12.5})"_s << false;
        QTest::newRow("text") << uR"({"bookId":"12"})"_s << false;
        QTest::newRow("missing") << uR"({"categoryId":12})"_s << false;
        // A bare number holds no bookId key to read, so the call has to throw here as well.
        QTest::newRow("not json") << u"12"_s << false;
    }
    void bookIdMustBeAnInteger()
    {
        QFETCH(QString, data);
        QFETCH(bool, valid);
        // Only additionalData is filled in, so the outcome cannot depend on the kind of hit or on
        // its other fields.
        SearchResult r;
        r.additionalData = data;
        if (valid)
            QCOMPARE(r.bookId(), 12);
        else
            QVERIFY_THROWS_EXCEPTION(AppError, r.bookId());
    }
};

QTEST_GUILESS_MAIN(TestDatabaseSearch)
#include "tst_database_search.moc"
