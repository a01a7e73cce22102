#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/sql.h"
#include "fixture_database.h"
#include "future_wait.h"
#include "helper/phrase_index.h"
#include "helper/text_search_normalizer.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A hit as one line: "first-last|matched text|start-end,start-end".
QString describe(const PhraseSearchResult &hit)
{
    QStringList ranges;
    for (const WordPosition &p : hit.positions)
        ranges.append(QString::number(p.start) + u'-' + QString::number(p.end));
    return QString::number(hit.startWordIndex) + u'-' + QString::number(hit.endWordIndex) + u'|'
        + hit.matchedText + u'|' + ranges.join(u',');
}

QStringList describe(const QList<PhraseSearchResult> &hits)
{
    QStringList out;
    for (const PhraseSearchResult &h : hits)
        out.append(describe(h));
    return out;
}

QString sourcePath(const QString &relative)
{
    return qEnvironmentVariable("VELORIN_SOURCE_DIR") + u'/' + relative;
}

// The Arabic text of one verse as the content's Quranic source gives it.
QString verse(int surah, int number)
{
    QFile file(sourcePath(u"content/quran/quran_en.json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray surahs = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &v : surahs.at(surah - 1).toObject().value(u"verses"_s).toArray()) {
        if (v.toObject().value(u"id"_s).toInt() == number)
            return v.toObject().value(u"text"_s).toString();
    }
    return {};
}

// Checks that a hit's words are the text's units at their positions.
bool positionsPointIntoText(const QString &text, const QList<PhraseSearchResult> &hits)
{
    for (const PhraseSearchResult &h : hits) {
        for (const WordPosition &p : h.positions) {
            if (text.mid(p.start, p.end - p.start) != p.word)
                return false;
        }
    }
    return true;
}

// What a reader highlights of each hit: its first word's start and its
// last word's end.
QList<std::pair<int, int>> rangesOf(const QList<PhraseSearchResult> &hits)
{
    QList<std::pair<int, int>> ranges;
    for (const PhraseSearchResult &hit : hits)
        ranges.append({hit.positions.first().start, hit.positions.last().end});
    return ranges;
}

} // namespace

class TestTextSearchNormalizer : public QObject
{
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        const QString ketabPersian = u"\u06A9\u062A\u0627\u0628"_s; // keheh
        const QString ketabArabic = u"\u0643\u062A\u0627\u0628"_s; // kaf
        QTest::newRow("arabic kaf finds keheh")
            << ketabPersian << ketabArabic << QStringList{u"0-0|" + ketabPersian + u"|0-4"};
        QTest::newRow("keheh finds arabic kaf")
            << ketabArabic << ketabPersian << QStringList{u"0-0|" + ketabArabic + u"|0-4"};
        QTest::newRow("arabic yeh finds farsi yeh") << u"\u0639\u0644\u06CC"_s << u"\u0639\u0644\u064A"_s
                                                    << QStringList{u"0-0|\u0639\u0644\u06CC|0-3"_s};
        QTest::newRow("farsi yeh finds alef maksura") << u"\u0639\u0644\u0649"_s << u"\u0639\u0644\u06CC"_s
                                                      << QStringList{u"0-0|\u0639\u0644\u0649|0-3"_s};
        QTest::newRow("hamza alef finds bare alef")
            << u"\u0627\u06CC\u0645\u0627\u0646"_s << u"\u0625\u064A\u0645\u0627\u0646"_s
            << QStringList{u"0-0|\u0627\u06CC\u0645\u0627\u0646|0-5"_s};
        const QString vowelled = u"\u0643\u0650\u062A\u064E\u0627\u0628\u064C"_s;
        QTest::newRow("marks in the text")
            << u"x "_s + vowelled << ketabPersian << QStringList{u"1-1|" + vowelled + u"|2-9"};
        QTest::newRow("marks in the query")
            << ketabPersian << vowelled << QStringList{u"0-0|" + ketabPersian + u"|0-4"};
        QTest::newRow("letter case") << u"Hello World"_s << u"hello WORLD"_s
                                     << QStringList{u"0-1|Hello World|0-5,6-11"_s};
        QTest::newRow("whole words only")
            << u"\u06A9\u062A\u0627\u0628\u0647\u0627"_s << ketabPersian << QStringList{};
        QTest::newRow("separators inside the range")
            << u"a, b"_s << u"A B"_s << QStringList{u"0-1|a b|0-1,3-4"_s};
        QTest::newRow("overlapping hits")
            << u"a a a"_s << u"a a"_s << QStringList{u"0-1|a a|0-1,2-3"_s, u"1-2|a a|2-3,4-5"_s};
        const QString miShavad = u"\u0645\u06CC\u200C\u0634\u0648\u062F"_s;
        QTest::newRow("non-joiner splits text words")
            << miShavad << u"\u0645\u06CC\u0634\u0648\u062F"_s << QStringList{};
        QTest::newRow("query with a space finds them")
            << miShavad << u"\u0645\u06CC \u0634\u0648\u062F"_s
            << QStringList{u"0-1|\u0645\u06CC \u0634\u0648\u062F|0-2,3-6"_s};
        QTest::newRow("query non-joiner is removed")
            << u"\u0645\u06CC\u0634\u0648\u062F"_s << miShavad
            << QStringList{u"0-0|\u0645\u06CC\u0634\u0648\u062F|0-5"_s};
        QTest::newRow("query of spaces") << u"a b"_s << u"   "_s << QStringList{};
        QTest::newRow("empty text") << QString() << u"a"_s << QStringList{};
        QTest::newRow("empty query") << u"a"_s << QString() << QStringList{};
        QTest::newRow("query longer than text") << u"a b"_s << u"a b c"_s << QStringList{};
        QTest::newRow("extra spaces in the query")
            << u"a b"_s << u"  a   b "_s << QStringList{u"0-1|a b|0-1,2-3"_s};
        const QString salam = u"\u0633\u0644\u0627\u0645"_s;
        QTest::newRow("arabic comma belongs to its word")
            << salam + u"\u060C \u062F\u0646\u06CC\u0627"_s << salam << QStringList{};
        QTest::newRow("query with the arabic comma")
            << salam + u"\u060C x"_s << salam + u"\u060C"_s << QStringList{u"0-0|" + salam + u"\u060C|0-5"};
        QTest::newRow("ascii punctuation stays in query words") << u"a, b"_s << u"a, b"_s << QStringList{};
        QTest::newRow("text starting with a line break")
            << u"\n"_s + salam << salam << QStringList{u"0-0|" + salam + u"|1-5"};
        QTest::newRow("accented letter separates")
            << u"caf\u00E9 x"_s << u"caf x"_s << QStringList{u"0-1|caf x|0-3,5-6"_s};
        QTest::newRow("accented letter separates 2")
            << u"caf\u00E9"_s << u"caf"_s << QStringList{u"0-0|caf|0-3"_s};
        QTest::newRow("persian digits are word units") << u"\u06F1\u06F2\u06F3 a"_s << u"\u06F1\u06F2\u06F3"_s
                                                       << QStringList{u"0-0|\u06F1\u06F2\u06F3|0-3"_s};
        // Quranic writing: the tatweel, the superscript alef and the
        // annotation signs are ignored and alef wasla reads as alef, on both
        // sides; the highlight still covers the whole word as written.
        QTest::newRow("tatweel is ignored") << u"\u06A9\u0640\u062A\u0627\u0628"_s << ketabPersian
                                            << QStringList{u"0-0|\u06A9\u0640\u062A\u0627\u0628|0-5"_s};
        QTest::newRow("superscript alef is ignored")
            << u"\u0631\u062D\u0645\u0670\u0646"_s << u"\u0631\u062D\u0645\u0646"_s
            << QStringList{u"0-0|\u0631\u062D\u0645\u0670\u0646|0-5"_s};
        const QString allahQuranic = u"\u0671\u0644\u0644\u0651\u064E\u0647\u064F"_s;
        const QString allah = u"\u0627\u0644\u0644\u0647"_s;
        QTest::newRow("alef wasla with marks, plain query") << u"\u0628\u0650\u0633\u0652\u0645\u0650 "_s
                + allahQuranic << allah << QStringList{u"1-1|"_s + allahQuranic + u"|7-14"_s};
        QTest::newRow("quranic query, plain text")
            << u"x "_s + allah << allahQuranic << QStringList{u"1-1|"_s + allah + u"|2-6"_s};
        QTest::newRow("small high signs inside a word")
            << u"\u0639\u0644\u06DA\u06E1\u06CC\u0655"_s << u"\u0639\u0644\u06CC\u0655"_s
            << QStringList{u"0-0|\u0639\u0644\u06DA\u06E1\u06CC\u0655|0-6"_s};
        QTest::newRow("honorific sign and small waw")
            << u"\u0645\u062D\u0645\u062F\u0610\u06E5"_s << u"\u0645\u062D\u0645\u062F"_s
            << QStringList{u"0-0|\u0645\u062D\u0645\u062F\u0610\u06E5|0-6"_s};
        QTest::newRow("other letters stay") << u"\u0672\u0644"_s << u"\u0627\u0644"_s << QStringList{};
        QTest::newRow("kelvin sign lower-cases to k")
            << u"1 k"_s << u"\u212A"_s << QStringList{u"1-1|k|2-3"_s};
        QTest::newRow("dotted capital I never matches i") << u"i"_s << u"\u0130"_s << QStringList{};
        QTest::newRow("surrogate pair separates")
            << u"a\U0001F600b"_s << u"a b"_s << QStringList{u"0-1|a b|0-1,3-4"_s};
        QTest::newRow("digits and letters together")
            << u"A1b2, a1B2"_s << u"a1b2"_s << QStringList{u"0-0|A1b2|0-4"_s, u"1-1|a1B2|6-10"_s};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        TextSearchNormalizer locator;
        const QList<PhraseSearchResult> hits = locator.searchNormalized(text, query);
        QCOMPARE(describe(hits), expected);
        QVERIFY(positionsPointIntoText(text, hits));
        // The step-by-step path gives the same.
        QCOMPARE(describe(locator.searchNormalizedDirect(text, query)), expected);
        // And so does a second call on the kept words.
        QCOMPARE(describe(locator.searchNormalized(text, query)), expected);
        // The ranges alone: the same hits in the same order.
        QCOMPARE(locator.searchRanges(text, query), rangesOf(hits));
    }

    // A lone surrogate separates words on both paths, with the same ranges.
    void loneSurrogateSeparates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("high, then words")
            << u"a"_s + QChar(0xD800) + u"b a"_s << u"b a"_s << QStringList{u"1-2|b a|2-3,4-5"_s};
        QTest::newRow("between two words")
            << u"x"_s + QChar(0xD800) + u"y"_s << u"x y"_s << QStringList{u"0-1|x y|0-1,2-3"_s};
        QTest::newRow("low, in arabic")
            << u"\u0643\u062A\u0627\u0628"_s + QChar(0xDC00) << u"\u06A9\u062A\u0627\u0628"_s
            << QStringList{u"0-0|\u0643\u062A\u0627\u0628|0-4"_s};
    }
    void loneSurrogateSeparates()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        TextSearchNormalizer locator;
        QCOMPARE(describe(locator.searchNormalized(text, query)), expected);
        QCOMPARE(describe(locator.searchNormalizedDirect(text, query)), expected);
    }

    // The fold the kept words use, one unit at a time, is the locator's
    // fold of whole words, for every unit of the word class.
    void unitFoldIsTheWordFold()
    {
        TextSearchNormalizer locator;
        int checked = 0;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            const char16_t u = char16_t(c);
            const QString one(QChar{u});
            const bool inClass = !TextSearchNormalizer::_splitTextWithPositions(one).isEmpty();
            QCOMPARE(PhraseIndex::isWordUnit(u), inClass);
            if (!inClass)
                continue;
            const char16_t f = PhraseIndex::foldWordUnit(u);
            QCOMPARE(f == 0 ? QString() : QString(QChar{f}), locator._normalizeText(one));
            ++checked;
        }
        // The Arabic blocks (256 + 48 + 96 + 688 + 144 units) and 62 ASCII.
        QCOMPARE(checked, 256 + 48 + 96 + 688 + 144 + 62);
    }

    // Random texts and queries: the kept words give what the step-by-step
    // algorithm gives, hit for hit.
    void agreesWithStepByStep()
    {
        const QList<char16_t> alphabet{u'a', u'A', u'b', u'B', u'1', u' ', u' ', u' ', u',', u'\n', 0x200C,
            0x0643, 0x06A9, 0x064A, 0x06CC, 0x0649, 0x0627, 0x0623, 0x0625, 0x0622, 0x064E, 0x0651, 0x0652,
            0x064B, 0x060C, 0x0640, 0x0670, 0x05FF, 0x0700, 0x074F, 0x0780, 0x08A0, 0x0900, 0xFB50, 0xFDFF,
            0xFE00, 0xFE70, 0xFEFF, 0xFF00, u'@', u'[', u'`', u'{', 0x00E9, 0x212A};
        QRandomGenerator rng(20240501);
        auto randomText = [&](int length) {
            QString s;
            for (int i = 0; i < length; ++i)
                s.append(QChar(alphabet.at(int(rng.bounded(alphabet.size())))));
            return s;
        };
        TextSearchNormalizer reused;
        int nonEmpty = 0;
        for (int round = 0; round < 300; ++round) {
            const QString text = randomText(int(rng.bounded(1, 400)));
            for (int q = 0; q < 20; ++q) {
                QString query;
                const int pick = int(rng.bounded(3));
                if (pick == 0) { // words cut from the text, so that hits occur
                    const int from = int(rng.bounded(text.size()));
                    query = text.mid(from, int(rng.bounded(1, 12)));
                } else if (pick == 1) {
                    query = randomText(int(rng.bounded(1, 6)));
                } else {
                    const auto words = TextSearchNormalizer::_splitTextWithPositions(text);
                    if (!words.isEmpty()) {
                        const int w = int(rng.bounded(words.size()));
                        query = words.at(w).text;
                        if (w + 1 < words.size())
                            query += u' ' + words.at(w + 1).text;
                    }
                }
                const auto direct = TextSearchNormalizer().searchNormalizedDirect(text, query);
                const auto kept = reused.searchNormalized(text, query);
                if (kept != direct) {
                    qWarning() << "text" << text << "query" << query;
                    QCOMPARE(describe(kept), describe(direct));
                }
                if (reused.searchRanges(text, query) != rangesOf(direct)) {
                    qWarning() << "text" << text << "query" << query;
                    QCOMPARE(reused.searchRanges(text, query), rangesOf(direct));
                }
                nonEmpty += direct.isEmpty() ? 0 : 1;
            }
        }
        QVERIFY(nonEmpty > 1000); // the rounds did exercise hits
    }

    void followsTheTextGiven()
    {
        TextSearchNormalizer locator;
        QString text = u"one two"_s;
        QVERIFY(!locator.hasIndexFor(text));
        QCOMPARE(locator.searchNormalized(text, u"two"_s).size(), 1);
        QVERIFY(locator.hasIndexFor(text));
        // A changed copy of the same text: the kept words must not be reused.
        text[4] = u'x';
        QVERIFY(!locator.hasIndexFor(text));
        QCOMPARE(locator.searchNormalized(text, u"two"_s).size(), 0);
        QCOMPARE(locator.searchNormalized(text, u"xwo"_s).size(), 1);
        // An equal text in another buffer.
        const QString other = QStringList{u"one"_s, u"xwo"_s}.join(u' ');
        QCOMPARE(
            describe(locator.searchNormalized(other, u"one xwo"_s)), QStringList{u"0-1|one xwo|0-3,4-7"_s});
        QCOMPARE(locator.searchNormalized(u"three"_s, u"one"_s).size(), 0);
    }

    void indexBuiltInBackground()
    {
        const QString text
            = u"\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650 "
              u"\u0627\u0644\u0631\u0651\u064E\u062D\u0652\u0645\u064E\u0670\u0646\u0650"_s;
        auto future = PhraseIndex::buildInBackground(text);
        future.waitForFinished();
        TextSearchNormalizer locator;
        locator.setIndex(future.result());
        const QString query = u"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647"_s;
        QCOMPARE(describe(locator.searchNormalized(text, query)),
            describe(locator.searchNormalizedDirect(text, query)));
        QCOMPARE(locator.searchNormalized(text, query).size(), 1);
    }

    // A fully vowelled Quranic passage of the development content, found by
    // unvowelled queries typed with Persian letters (keheh, Farsi yeh, bare
    // alef). The expected ranges come from the verse as the source writes
    // it, split at its spaces, placed where the verse stands in the text.
    void quranicPassage_data()
    {
        QTest::addColumn<bool>("fromDatabase");
        QTest::addColumn<int>("verseNumber");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("firstWord"); // index among the verse's own words
        QTest::addColumn<int>("wordCount");
        for (const bool db : {false, true}) {
            const char *where = db ? "post in the database: " : "source verses: ";
            QTest::addRow("%skeheh and farsi yeh", where)
                << db << 24 << u"\u06A9\u0645\u0627 \u0631\u0628\u06CC\u0627\u0646\u06CC"_s << 9 << 2;
            QTest::addRow("%skeheh, two words", where)
                << db << 23 << u"\u06A9\u0644\u0627\u0647\u0645\u0627 \u0641\u0644\u0627"_s << 14 << 2;
            QTest::addRow("%shamza-below alef and yeh", where)
                << db << 23 << u"\u0627\u06CC\u0627\u0647"_s << 5 << 1;
        }
    }
    void quranicPassage()
    {
        QFETCH(bool, fromDatabase);
        QFETCH(int, verseNumber);
        QFETCH(QString, query);
        QFETCH(int, firstWord);
        QFETCH(int, wordCount);

        const QString verse23 = verse(17, 23);
        const QString verse24 = verse(17, 24);
        QVERIFY(!verse23.isEmpty() && !verse24.isEmpty());
        QString text = verse23 + u'\n' + verse24;
        if (fromDatabase) {
            const QString database = qEnvironmentVariable("VELORIN_BINARY_DIR") + u"/content/qelna.db"_s;
            if (!QFile::exists(database))
                QSKIP("the development database is not built (target velorin_content_db)");
            TestEnv env;
            DatabaseInitializerSqlite3::setAssetPath(database);
            DatabaseInitializerSqlite3::setDatabasesDirectory(env.filePath(u"databases"_s));
            DatabaseHelper::resetForTesting();
            // The post of the Persian content that quotes 17:23-24.
            QFile source(sourcePath(u"content/fa/posts/family-elderly/01-nikoo-be-valedein.txt"_s));
            QVERIFY(source.open(QIODevice::ReadOnly));
            const QString title = QString::fromUtf8(source.readLine()).trimmed().mid(7);
            auto id = DatabaseHelper::instance().run<qint64>([title](sqlite3 *db) {
                const auto rows = Sql::query(db, u"SELECT Id FROM Post WHERE Title = ?"_s, {title});
                return rows.isEmpty() ? qint64(-1) : rows.first().value(u"Id"_s).toLongLong();
            });
            QVERIFY(waitForFuture(id));
            auto post = DatabaseHelper::instance().getPostDetailsById(id.result());
            QVERIFY(waitForFuture(post));
            FixtureDatabase::uninstall();
            QVERIFY(post.result().has_value());
            text = post.result()->Body;
        }

        const QString verseText = verseNumber == 23 ? verse23 : verse24;
        const qsizetype verseAt = text.indexOf(verseText);
        QVERIFY(verseAt >= 0);
        const QStringList verseWords = verseText.split(u' ');
        int offset = int(verseAt);
        for (int w = 0; w < firstWord; ++w)
            offset += int(verseWords.at(w).size()) + 1;
        QStringList expectedRanges;
        QStringList matched;
        for (int w = firstWord; w < firstWord + wordCount; ++w) {
            expectedRanges.append(
                QString::number(offset) + u'-' + QString::number(offset + verseWords.at(w).size()));
            matched.append(verseWords.at(w));
            offset += int(verseWords.at(w).size()) + 1;
        }

        TextSearchNormalizer locator;
        const QList<PhraseSearchResult> hits = locator.searchNormalized(text, query);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().matchedText, matched.join(u' '));
        QStringList ranges;
        for (const WordPosition &p : hits.first().positions)
            ranges.append(QString::number(p.start) + u'-' + QString::number(p.end));
        QCOMPARE(ranges, expectedRanges);
        // The vowelled words really carry marks, and the query none.
        QVERIFY(matched.join(QString()).contains(QChar(0x064E)));
        QCOMPARE(locator.searchNormalizedDirect(text, query), hits);
    }

    void textForms()
    {
        const WordPosition p{u"\u06A9\u062A\u0627\u0628"_s, 3, 7};
        QCOMPARE(p.toString(), u"\"\u06A9\u062A\u0627\u0628\" (\u0645\u0648\u0642\u0639\u06CC\u062A: 3-7)"_s);
        PhraseSearchResult r;
        r.matchedText = u"a b"_s;
        r.positions = {WordPosition{u"a"_s, 0, 1}, WordPosition{u"b"_s, 3, 4}};
        r.startWordIndex = 4;
        r.endWordIndex = 5;
        QCOMPARE(r.toString(),
            u"\u0639\u0628\u0627\u0631\u062A: \"a b\", \u0645\u0648\u0642\u0639\u06CC\u062A: 4-5"_s);
    }
};

QTEST_GUILESS_MAIN(TestTextSearchNormalizer)
#include "tst_text_search_normalizer.moc"
