#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/database_worker.h"
#include "data/search_index.h"
#include "fixture_database.h"
#include "future_wait.h"
#include "helper/app_error.h"
#include "helper/console_log.h"
#include "models/search_result.h"
#include "services/search_service.h"
#include "test_env.h"

#include <QLockFile>
#include <QSemaphore>
#include <QtTest>
#include <functional>
#include <random>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

// Reaches the worker-side steps of the search.
class DatabaseSearchProbe
{
public:
    static void runSearch(sqlite3 *db, const QString &q, const QString &code,
        const std::function<bool()> &cancelled, const std::function<bool(SearchResult &&)> &each)
    {
        DatabaseHelper::_runSearch(db, q, code, DatabaseHelper::SearchPath::Scan, 0, cancelled, each);
    }
};

namespace {

QList<SearchResult> await(const QFuture<QList<SearchResult>> &future)
{
    if (!waitForFuture(future, 60000))
        qFatal("search did not finish");
    return future.result();
}

QList<SearchResult> search(const QString &typed, const QString &code, DatabaseHelper::SearchPath path)
{
    return await(DatabaseHelper::instance().search(SearchService::_normalizeQuery(typed, code), code, path));
}

// Every field of every hit, or where the two lists first part.
QString firstDifference(const QList<SearchResult> &a, const QList<SearchResult> &b)
{
    for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
        if (!(a.at(i) == b.at(i)))
            return u"hit %1: %2:%3 vs %4:%5"_s.arg(i)
                .arg(a.at(i).entityName)
                .arg(a.at(i).entityId)
                .arg(b.at(i).entityName)
                .arg(b.at(i).entityId);
    if (a.size() != b.size())
        return u"%1 hits vs %2"_s.arg(a.size()).arg(b.size());
    return {};
}

void buildIndex()
{
    SearchIndex &index = SearchIndex::instance();
    // The search asks for the connection first; the index is built from
    // the same file.
    DatabaseHelper::instance().database().waitForFinished();
    index.ensure();
    index.waitForIdle();
    QCoreApplication::processEvents();
}

// Words of the language's index texts with the number of rows holding each.
QHash<QString, int> rowCounts(const QString &code)
{
    return DatabaseHelper::instance()
        .run<QHash<QString, int>>([code](sqlite3 *db) {
            QHash<QString, int> counts;
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db,
                "SELECT nc.Content FROM NormalizedContent nc JOIN Language l ON nc.LanguageId = l.Id"
                " WHERE l.UniqueSeoCode = ?",
                -1, &st, nullptr);
            const QByteArray c = code.toUtf8();
            sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString text = QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
                const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
                for (const QString &w : QSet<QString>(words.cbegin(), words.cend()))
                    ++counts[w];
            }
            sqlite3_finalize(st);
            return counts;
        })
        .result();
}

bool isPlainWord(const QString &w)
{
    for (QChar c : w)
        if (!c.isLetter())
            return false;
    return w.size() >= 4;
}

// A fixture of one English post with 20 index rows; row i holds text(i).
QString twentyIndexRows(const std::function<QString(int)> &text)
{
    QString sql = FixtureDatabase::languages()
        + u"INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder, Deleted,"
          u" Publish, LanguageId, Flags) VALUES (1, 'T', 7, 'B', '2024-03-05', NULL, 1, 0, 1, 3, 0);"
          u"INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn,"
          u" LanguageId) VALUES "_s;
    for (int i = 1; i <= 20; ++i)
        sql += u"(%1, 1, 'Post', '%2', '2024-03-05', NULL, 3)%3"_s.arg(i).arg(text(i)).arg(
            i == 20 ? u";"_s : u","_s);
    return sql;
}

// Nineteen words spread over 30 English rows long enough to be indexed in
// pieces (with the small pieces the damage tests set); every word stands
// in some rows and not in others.
const QStringList kMatrixWords = {u"alpha"_s, u"bravo"_s, u"charlie"_s, u"delta"_s, u"echo"_s,
    u"foxtrot"_s, u"golf"_s, u"hotel"_s, u"india"_s, u"juliet"_s, u"kilo"_s, u"lima"_s, u"mike"_s,
    u"november"_s, u"oscar"_s, u"papa"_s, u"quebec"_s, u"romeo"_s, u"sierra"_s};

QString matrixText(int i)
{
    QStringList words;
    for (int k = 0; k < kMatrixWords.size(); ++k)
        if ((i + k * k) % 4 == 0)
            words << kMatrixWords.at(k) << u"filler%1"_s.arg(i * 100 + k);
    return words.join(u' ');
}

QString matrixRows()
{
    QString sql = FixtureDatabase::languages()
        + u"INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder, Deleted,"
          u" Publish, LanguageId, Flags) VALUES (1, 'T', 7, 'B', '2024-03-05', NULL, 1, 0, 1, 3, 0);"
          u"INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn,"
          u" LanguageId) VALUES "_s;
    for (int i = 1; i <= 30; ++i)
        sql += u"(%1, 1, 'Post', '%2', '2024-03-05', NULL, 3)%3"_s.arg(i).arg(matrixText(i)).arg(
            i == 30 ? u";"_s : u","_s);
    return sql;
}

// The matrix's words, and stretches of its texts longer than the overlap
// the damage tests set (8) that lie across the first cut (64 bytes): a
// match that no single piece holds.
QStringList matrixQueries()
{
    QStringList queries = kMatrixWords;
    for (int i : {4, 7, 8})
        queries << matrixText(i).mid(48, 24);
    return queries;
}

// Runs `sql` on the side database behind the search's back.
void onIndexFile(const QString &sql)
{
    sqlite3 *side = nullptr;
    QCOMPARE(sqlite3_open_v2(SearchIndex::indexPath().toUtf8().constData(), &side, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(side, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(side);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// Flips `count` bytes, chosen by `seed`, inside the English table's posting
// lists (the segment pages), where SQLite's own check does not look.
void flipIndexBytes(int count, int seed)
{
    sqlite3 *side = nullptr;
    QCOMPARE(sqlite3_open_v2(SearchIndex::indexPath().toUtf8().constData(), &side, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    auto close = qScopeGuard([side] { sqlite3_close(side); });
    QList<std::pair<qint64, QByteArray>> blocks;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(side, "SELECT id, block FROM tri_3_data WHERE id > 10 AND length(block) > 0", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        blocks.append({sqlite3_column_int64(st, 0),
            QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1))});
    sqlite3_finalize(st);
    QVERIFY(!blocks.isEmpty());
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        auto &[id, block] = blocks[qsizetype(random() % blocks.size())];
        block[qsizetype(random() % block.size())] ^= char(1 + random() % 255);
    }
    for (const auto &[id, block] : blocks) {
        sqlite3_prepare_v2(side, "UPDATE tri_3_data SET block = ? WHERE id = ?", -1, &st, nullptr);
        sqlite3_bind_blob(st, 1, block.constData(), int(block.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, id);
        QCOMPARE(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
}

} // namespace

class TestSearchIndex : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    // False when the build has no development database (a build of the core
    // tests alone); the caller skips then.
    bool useDevelopmentDatabase()
    {
        const QString built = qEnvironmentVariable("VELORIN_BINARY_DIR") + u"/content/qelna.db"_s;
        if (!QFile::exists(built))
            return false;
        DatabaseHelper::resetForTesting();
        DatabaseInitializerSqlite3::setAssetPath(built);
        DatabaseInitializerSqlite3::setDatabasesDirectory(env->filePath(u"databases"_s));
        return true;
    }

private slots:
    // The program builds at idle priority; here the build is waited for, and
    // on a loaded machine (or in a sanitizer build beside other work) an
    // idle thread may get no time at all before the test's limit.
    void initTestCase() { SearchIndex::setBuildPriorityForTesting(QThread::NormalPriority); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        SearchIndex::instance().resetForTesting();
        SearchIndex::setDirectory(env->filePath(u"search"_s));
    }
    void cleanup()
    {
        SearchIndex::pauseBuildForTesting(false);
        SearchIndex::instance().resetForTesting();
        SearchIndex::setDirectory(QString());
        FixtureDatabase::uninstall();
        env.reset();
    }

    void literalRuns_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("plain") << u"prophet"_s << QStringList{u"prophet"_s};
        QTest::newRow("wildcards split") << u"ab%cde_f"_s << QStringList{u"ab"_s, u"cde"_s, u"f"_s};
        QTest::newRow("only wildcards") << u"%_%"_s << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("spaces are literal") << u" a b "_s << QStringList{u" a b "_s};
    }
    void literalRuns()
    {
        QFETCH(QString, query);
        QTEST(SearchIndex::literalRuns(query), "runs");
    }

    // For queries of every class, the index path gives the very hits of
    // the scan on the development database: same rows, same order, same
    // titles, snippets and data.
    void sameHitsAsTheScan_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("kind");
        for (const QString &code : {u"fa"_s, u"ar"_s, u"en"_s})
            for (const QString &kind : {u"rare word"_s, u"common word"_s, u"one character"_s,
                     u"two characters"_s, u"three characters"_s, u"stop words only"_s, u"three-word phrase"_s,
                     u"phrase with % inside"_s, u"phrase with _ inside"_s, u"spaces at the ends"_s,
                     u"upper-case ASCII"_s, u"vowel marks"_s, u"no hit"_s, u"quote"_s})
                QTest::newRow(qPrintable(code + u' ' + kind)) << code << kind;
    }
    void sameHitsAsTheScan()
    {
        QFETCH(QString, code);
        QFETCH(QString, kind);
        if (!useDevelopmentDatabase())
            QSKIP("the development database is not built");
        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);

        // The queries come from the database's own words.
        const QHash<QString, int> counts = rowCounts(code);
        QString rare, common;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (!isPlainWord(it.key()) || SearchService::_normalizeQuery(it.key(), code) != it.key())
                continue;
            if (it.value() == 1 && (rare.isEmpty() || it.key() < rare))
                rare = it.key();
            if (it.value() > most || (it.value() == most && it.key() < common)) {
                most = it.value();
                common = it.key();
            }
        }
        QVERIFY(!rare.isEmpty() && !common.isEmpty());
        const QString phraseText
            = DatabaseHelper::instance()
                  .run<QString>([code, rare](sqlite3 *db) {
                      sqlite3_stmt *st = nullptr;
                      sqlite3_prepare_v2(db,
                          "SELECT nc.Content FROM NormalizedContent nc JOIN Language l"
                          " ON nc.LanguageId = l.Id WHERE l.UniqueSeoCode = ?"
                          " AND nc.Content LIKE ?",
                          -1, &st, nullptr);
                      const QByteArray c = code.toUtf8();
                      const QByteArray p = (u'%' + rare + u'%').toUtf8();
                      sqlite3_bind_text(st, 1, c.constData(), -1, SQLITE_TRANSIENT);
                      sqlite3_bind_text(st, 2, p.constData(), -1, SQLITE_TRANSIENT);
                      QString text;
                      if (sqlite3_step(st) == SQLITE_ROW)
                          text
                              = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                      sqlite3_finalize(st);
                      return text;
                  })
                  .result();
        // Three words around the rare one, as they stand in the text.
        const QStringList words = phraseText.split(u' ');
        const qsizetype at = words.indexOf(rare);
        const qsizetype from = qBound<qsizetype>(0, at - 1, qMax<qsizetype>(0, words.size() - 3));
        const QString phrase = words.mid(from, 3).join(u' ');

        QString typed;
        if (kind == u"rare word")
            typed = rare;
        else if (kind == u"common word")
            typed = common;
        else if (kind == u"one character")
            typed = common.first(1);
        else if (kind == u"two characters")
            typed = common.first(2);
        else if (kind == u"three characters")
            typed = common.first(3);
        else if (kind == u"stop words only")
            typed = code == u"fa" ? u"از به"_s : code == u"ar" ? u"في من"_s : u"the of"_s;
        else if (kind == u"three-word phrase")
            typed = phrase;
        else if (kind == u"phrase with % inside")
            typed = phrase.first(phrase.size() / 2) + u'%' + phrase.mid(phrase.size() / 2 + 1);
        else if (kind == u"phrase with _ inside")
            typed = phrase.first(phrase.size() / 2) + u'_' + phrase.mid(phrase.size() / 2 + 1);
        else if (kind == u"spaces at the ends")
            typed = u' ' + common + u' ';
        else if (kind == u"upper-case ASCII")
            typed = code == u"en" ? common.toUpper() : common + u"X"_s;
        else if (kind == u"vowel marks") {
            for (QChar c : rare)
                typed += QString(c) + QChar(0x064E); // a fatha after every letter
        } else if (kind == u"no hit")
            typed = rare + rare + u"qzq"_s;
        else if (kind == u"quote")
            typed = common.first(2) + u"'\""_s + common.mid(2);

        const QList<SearchResult> scan = search(typed, code, DatabaseHelper::SearchPath::Scan);
        const int before = SearchIndex::answeredByIndex();
        const QList<SearchResult> best = search(typed, code, DatabaseHelper::SearchPath::Best);
        QCOMPARE(firstDifference(best, scan), QString());
        QCOMPARE(best, scan);

        // Patterns with three literal characters in a row and few candidates
        // come from the index; shorter ones never can.
        const QString normalized = SearchService::_normalizeQuery(typed, code);
        bool threeInARow = false;
        for (const QString &run : SearchIndex::literalRuns(normalized))
            threeInARow = threeInARow || run.toUcs4().size() >= 3;
        if (!threeInARow)
            QCOMPARE(SearchIndex::answeredByIndex(), before);
        else if (kind == u"rare word" || kind == u"no hit" || kind == u"vowel marks")
            QCOMPARE(SearchIndex::answeredByIndex(), before + 1);
        if (kind == u"rare word")
            QVERIFY(!scan.isEmpty());
    }

    // Deleted, unpublished and missing records, other kinds of rows and
    // other languages: what the scan skips, the index path skips too.
    void sameHitsOnRecordsThatGiveNoHit_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("word") << u"prophet"_s;
        QTest::newRow("wildcard inside") << u"pro_het"_s;
        QTest::newRow("trailing space") << u"prophet "_s;
        QTest::newRow("case") << u"PROPHET"_s;
    }
    void sameHitsOnRecordsThatGiveNoHit()
    {
        QFETCH(QString, query);
        const QString posts
            = u"INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder,"
              u" Deleted, Publish, LanguageId, Flags) VALUES "
              u"(1, 'Live', 7, 'The Prophet.', '2024-03-05 10:00:00', NULL, 1, 0, 1, 3, 0),"
              u"(2, 'Deleted', 7, 'prophet', '2024-03-05', NULL, 2, 1, 1, 3, 0),"
              u"(3, 'Draft', 7, 'prophet', '2024-03-05', NULL, 3, 0, 0, 3, 0);"
              u"INSERT INTO BookContent (Id, Name, BookId, CreatedOn, EditedOn, DisplayOrder, Text,"
              u" Subjects, FootNotes, Version) VALUES (10, 'Book', 5, '2024-01-01', NULL, 1,"
              u" 'About the prophet.', NULL, NULL, 'v1');"
              u"INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn,"
              u" EditedOn, LanguageId) VALUES "
              u"(1, 2, 'Post', 'prophet deleted', '2024-03-05', NULL, 3),"
              u"(2, 10, 'BookContent', 'about the prophet', '2024-01-01', NULL, 3),"
              u"(3, 1, 'Comment', 'prophet of another kind', '2024-03-05', NULL, 3),"
              u"(4, 1, 'Post', 'the prophet ', '2024-03-05', NULL, 3),"
              u"(5, 3, 'Post', 'prophet unpublished', '2024-03-05', NULL, 3),"
              u"(6, 99, 'Post', 'prophet missing', '2024-03-05', NULL, 3),"
              u"(7, 1, 'Post', 'prophet in persian', '2024-03-05', NULL, 1),"
              u"(8, 77, 'BookContent', 'prophet missing book', '2024-03-05', NULL, 3),"
              u"(9, 1, 'Post', 'prophet again', '2024-03-05', NULL, 3);"_s;
        // Filler rows, so that the candidates are a small share of the rows.
        QString filler
            = u"INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn,"
              u" LanguageId) VALUES "_s;
        for (int i = 0; i < 40; ++i)
            filler += u"(%1, 1, 'Post', 'filler text %1', '2024-03-05', NULL, 3)%2"_s.arg(100 + i).arg(
                i == 39 ? u";"_s : u","_s);
        FixtureDatabase::install(env->path(), FixtureDatabase::languages() + posts + filler);
        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);
        const QList<SearchResult> scan = search(query, u"en"_s, DatabaseHelper::SearchPath::Scan);
        const int before = SearchIndex::answeredByIndex();
        QCOMPARE(search(query, u"en"_s, DatabaseHelper::SearchPath::Best), scan);
        QCOMPARE(SearchIndex::answeredByIndex(), before + 1);
        QVERIFY(!scan.isEmpty());
    }

    // The search screen's groups (the whole query, the classic rule, every
    // word in any order) through the index are the scan's, words far apart
    // in a long text (other pieces) included; a word too short or too
    // common to narrow anything leaves the others to narrow the rows.
    void groupsThroughTheIndexAreTheScans_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("hits");
        QTest::newRow("two words, either order") << u"bravo alpha"_s << 72;
        QTest::newRow("the whole query first") << u"alpha bravo"_s << 72;
        QTest::newRow("three words") << u"charlie alpha bravo"_s << 12;
        QTest::newRow("a word in no row") << u"alpha zulu"_s << 0;
        QTest::newRow("a stop word among them") << u"alpha of bravo"_s << 72;
        QTest::newRow("a word of two letters") << u"al bravo"_s << 72;
        QTest::newRow("a word in most rows") << u"delta charlie"_s << 12;
        QTest::newRow("a wildcard in a word") << u"br_vo alpha"_s << 72;
        QTest::newRow("a word longer than the pieces share") << u"alphabetically bravo"_s << 12;
        QTest::newRow("a word in another case") << u"bravo écho"_s << 0;
    }
    void groupsThroughTheIndexAreTheScans()
    {
        QFETCH(QString, typed);
        QFETCH(int, hits);
        SearchIndex::setPiecesForTesting(64, 8);
        auto restore = qScopeGuard([] { SearchIndex::setPiecesForTesting(0, 0); });
        // 600 posts; rows by i % 50: "alpha … bravo" far apart (1, 2),
        // "bravo charlie alpha" (3), "alpha bravo" (4, 5), "delta" in most,
        // a word the index finds but LIKE does not (7: LIKE folds the case
        // of ASCII letters only), a word longer than the pieces' overlap
        // far from "bravo" (8).
        const QString sql = FixtureDatabase::languages()
            + uR"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
              INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder, Deleted,
              Publish, LanguageId, Flags) SELECT i, 'Post ' || i, 7, 'Body ' || i, '2024-03-05', NULL, i, 0, 1,
              3, 0 FROM n;
              WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
              INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn, LanguageId)
              SELECT i, i, 'Post', CASE i % 50
                  WHEN 1 THEN 'alpha ' || replace(hex(zeroblob(40)), '00', 'x y ') || ' bravo end'
                  WHEN 2 THEN 'bravo ' || replace(hex(zeroblob(40)), '00', 'x y ') || ' alpha end'
                  WHEN 3 THEN 'bravo charlie alpha'
                  WHEN 4 THEN 'the alpha bravo'
                  WHEN 5 THEN 'alpha of bravo delta'
                  WHEN 6 THEN 'charlie and delta'
                  WHEN 7 THEN 'bravo ÉCHO end'
                  WHEN 8 THEN 'bravo ' || replace(hex(zeroblob(40)), '00', 'x y ') || ' alphabetically end'
                  ELSE 'delta filler ' || i END,
                  '2024-03-05', NULL, 3 FROM n;)"_s;
        FixtureDatabase::install(env->path(), sql);
        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);
        auto everything = [&](DatabaseHelper::SearchPath path) {
            const auto future = DatabaseHelper::instance().searchEverything(typed, u"en"_s, path, false);
            if (!waitForFuture(future, 60000))
                qFatal("search did not finish");
            QList<SearchResult> all;
            for (const QList<SearchResult> &batch : future.results())
                all += batch;
            return all;
        };
        const QList<SearchResult> scan = everything(DatabaseHelper::SearchPath::Scan);
        const QList<SearchResult> best = everything(DatabaseHelper::SearchPath::Best);
        QCOMPARE(firstDifference(best, scan), QString());
        QCOMPARE(best, scan);
        QCOMPARE(scan.size(), hits);
    }

    // How a text is cut: whole pieces of at most the given bytes, from the
    // first byte to the last, cut between characters, each sharing exactly
    // `overlap` characters with the one before; texts that cannot be cut
    // safely stay whole.
    void pieces_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("ASCII") << QByteArray(200, 'a') << true;
        QTest::newRow("two-byte letters") << u"بپ"_s.repeated(60).toUtf8() << true;
        QTest::newRow("mixed widths")
            << QString(u"a\u20ACب"_s + QChar(0xD83D) + QChar(0xDE00)).repeated(20).toUtf8() << true;
        QTest::newRow("fits in one piece") << QByteArray(64, 'a') << false;
        QTest::newRow("a NUL") << QByteArray(100, 'a') + '\0' + QByteArray(100, 'b') << false;
        QTest::newRow("ill-formed") << QByteArray(100, 'a') + "\xC0\x80" + QByteArray(100, 'b') << false;
        QTest::newRow("a surrogate") << QByteArray(100, 'a') + "\xED\xA0\x80" + QByteArray(100, 'b') << false;
        QTest::newRow("cut off at the end") << QByteArray(100, 'a') + "\xD8" << false;
    }
    void pieces()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, cut);
        constexpr int bytes = 64;
        constexpr int overlap = 8;
        const QList<std::pair<int, int>> pieces = SearchIndex::pieces(text, bytes, overlap);
        QCOMPARE(!pieces.isEmpty(), cut);
        if (!cut)
            return;
        auto startsCharacter
            = [&](int at) { return at == text.size() || (uchar(text.at(at)) & 0xC0) != 0x80; };
        QCOMPARE(pieces.first().first, 0);
        QCOMPARE(pieces.last().first + pieces.last().second, int(text.size()));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const auto [start, length] = pieces.at(i);
            QVERIFY(length > 0 && length <= bytes);
            QVERIFY(startsCharacter(start) && startsCharacter(start + length));
            if (i == 0)
                continue;
            const auto [before, beforeLength] = pieces.at(i - 1);
            QVERIFY(start > before);
            const QString shared = QString::fromUtf8(text.mid(start, before + beforeLength - start));
            QCOMPARE(shared.toUcs4().size(), overlap);
        }
    }

    // Long texts are indexed in overlapping pieces: a match across a
    // border, at the very end, longer than the overlap, with wildcards, in
    // two-byte letters, and trigrams of the query spread over a text
    // without the query give the scan's hits. Pieces here are 64 bytes
    // sharing 8 characters; each query meets its match at every offset.
    void piecesGiveTheScansHits_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pattern"); // as the query reaches the database
        QTest::addColumn<int>("hits");
        QTest::newRow("word across every border") << u"en"_s << u"needle"_s << 152;
        QTest::newRow("as long as the overlap") << u"en"_s << u"needle a"_s << 151;
        QTest::newRow("longer than the overlap") << u"en"_s << u"needle and more"_s << 151;
        QTest::newRow("at the very end") << u"en"_s << u"more end"_s << 150;
        QTest::newRow("at the very start") << u"en"_s << u"start x"_s << 149;
        QTest::newRow("_ inside") << u"en"_s << u"nee_le"_s << 152;
        QTest::newRow("% inside, far apart") << u"en"_s << u"start%more end"_s << 150;
        QTest::newRow("% at the ends") << u"en"_s << u"%needle%"_s << 152;
        QTest::newRow("upper-case ASCII") << u"en"_s << u"NEEDLE AND"_s << 151;
        QTest::newRow("trigrams apart, never together") << u"en"_s << u"needled"_s << 0;
        QTest::newRow("after a NUL") << u"en"_s << u"hidden tail"_s << 0;
        QTest::newRow("two-byte letters") << u"fa"_s << u"کتاب خوب"_s << 150;
        QTest::newRow("two-byte, longer than the overlap") << u"fa"_s << u"کتاب خوب دانش نور"_s << 150;
    }
    void piecesGiveTheScansHits()
    {
        QFETCH(QString, code);
        QFETCH(QString, pattern);
        QFETCH(int, hits);
        SearchIndex::setPiecesForTesting(64, 8);
        auto restore = qScopeGuard([] { SearchIndex::setPiecesForTesting(0, 0); });
        // 150 texts in two languages with the words at offsets 0..149, one
        // post each, among 2,400 short texts that match nothing.
        const QString sql = FixtureDatabase::languages()
            + uR"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
              INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder, Deleted,
              Publish, LanguageId, Flags) SELECT i, 'Post ' || i, 7, 'Body ' || i, '2024-03-05', NULL, i, 0, 1,
              3, 0 FROM n;
              WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 149)
              INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn, LanguageId)
              SELECT i + 1, i + 1, 'Post', 'start ' || replace(hex(zeroblob(i)), '00', 'x')
                  || ' needle and more ' || replace(hex(zeroblob(150 - i)), '00', 'y') || ' more end',
                  '2024-03-05', NULL, 3 FROM n
              UNION ALL SELECT 200 + i, 200 + i, 'Post', replace(hex(zeroblob(i)), '00', 'ب')
                  || ' کتاب خوب دانش نور ' || replace(hex(zeroblob(150 - i)), '00', 'پ'),
                  '2024-03-05', NULL, 1 FROM n;
              WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2400)
              INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn, LanguageId)
              SELECT 1000 + i, 1, 'Post', 'filler text ' || i, '2024-03-05', NULL, 1 + i % 3 FROM n;
              INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn, LanguageId)
              VALUES (350, 350, 'Post', replace(hex(zeroblob(30)), '00', 'neede edled dlede ') || 'needle',
                  '2024-03-05', NULL, 3),
              (351, 351, 'Post', replace(hex(zeroblob(90)), '00', 'z') || char(0) || ' hidden tail needle',
                  '2024-03-05', NULL, 3),
              (352, 352, 'Post', CAST(X'ff6e6565646c6520616e64206d6f7265' AS TEXT)
                  || replace(hex(zeroblob(90)), '00', 'z') || ' needle and more', '2024-03-05', NULL, 3);)"_s;
        FixtureDatabase::install(env->path(), sql);
        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);
        // The long texts were cut; the one with a NUL and the ill-formed one
        // were kept whole.
        {
            sqlite3 *side = nullptr;
            QCOMPARE(sqlite3_open_v2(
                         SearchIndex::indexPath().toUtf8().constData(), &side, SQLITE_OPEN_READONLY, nullptr),
                SQLITE_OK);
            auto close = qScopeGuard([side] { sqlite3_close(side); });
            auto count = [side](const char *sql) {
                sqlite3_stmt *st = nullptr;
                sqlite3_prepare_v2(side, sql, -1, &st, nullptr);
                const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
                sqlite3_finalize(st);
                return n;
            };
            QVERIFY(count("SELECT count(DISTINCT id) FROM piece_3 WHERE start IS NOT NULL") >= 150);
            QVERIFY(count("SELECT count(DISTINCT id) FROM piece_1 WHERE start IS NOT NULL") >= 150);
            QCOMPARE(count("SELECT count(*) FROM piece_3 WHERE id IN (351, 352) AND start IS NULL"), 2);
        }
        const QList<SearchResult> scan
            = await(DatabaseHelper::instance().search(pattern, code, DatabaseHelper::SearchPath::Scan));
        const int before = SearchIndex::answeredByIndex();
        const QList<SearchResult> best
            = await(DatabaseHelper::instance().search(pattern, code, DatabaseHelper::SearchPath::Best));
        QCOMPARE(SearchIndex::answeredByIndex(), before + 1);
        QCOMPARE(firstDifference(best, scan), QString());
        QCOMPARE(best, scan);
        QCOMPARE(scan.size(), hits);
    }

    // Rows the scan fails on (a number where a text belongs) fail the
    // search on both paths: the index does not answer over them.
    void rowsTheScanFailsOnFailBothPaths()
    {
        QString sql = FixtureDatabase::languages()
            + u"INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder, Deleted,"
              u" Publish, LanguageId, Flags) VALUES (1, 'T', 7, 'B', '2024-03-05', NULL, 1, 0, 1, 3, 0);"
              u"INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn,"
              u" LanguageId) VALUES (1, 1, 'Post', 'x 12345 y', '2024-03-05', NULL, 3),"
              u" (2, 1, 'Post', 12345, '2024-03-05', NULL, 3);"_s;
        FixtureDatabase::install(env->path(), sql);
        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);
        for (const auto path : {DatabaseHelper::SearchPath::Scan, DatabaseHelper::SearchPath::Best}) {
            const auto future = DatabaseHelper::instance().search(u"234"_s, u"en"_s, path);
            QVERIFY(waitForFuture(future));
            QVERIFY_THROWS_EXCEPTION(AppError, future.result());
        }
    }

    // An index made for other content is never asked; a new check builds
    // it again for the content there is now.
    void indexOfAnOlderContentIsNotUsed()
    {
        auto rows = [](const QString &word) {
            return twentyIndexRows(
                [&](int i) -> QString { return (i == 7 ? word : u"x"_s) + u' ' + QString::number(i); });
        };
        FixtureDatabase::install(env->path(), rows(u"older"_s));
        buildIndex();
        QCOMPARE(search(u"older"_s, u"en"_s, DatabaseHelper::SearchPath::Best).size(), 1);

        // Other content at the same place: the index no longer answers.
        FixtureDatabase::install(env->path(), rows(u"newer"_s));
        const int before = SearchIndex::answeredByIndex();
        QCOMPARE(search(u"older"_s, u"en"_s, DatabaseHelper::SearchPath::Best),
            search(u"older"_s, u"en"_s, DatabaseHelper::SearchPath::Scan));
        QCOMPARE(search(u"newer"_s, u"en"_s, DatabaseHelper::SearchPath::Best).size(), 1);
        QCOMPARE(SearchIndex::answeredByIndex(), before);

        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);
        QCOMPARE(search(u"newer"_s, u"en"_s, DatabaseHelper::SearchPath::Best).size(), 1);
        QCOMPARE(SearchIndex::answeredByIndex(), before + 1);
    }

    // The benchmark of the interface's frames pauses the build: it waits
    // between two pieces, says so, and goes on (or stops) when told.
    void pausedBuildWaits_data()
    {
        QTest::addColumn<bool>("stopWhilePaused");
        QTest::newRow("resumed") << false;
        QTest::newRow("stopped while paused") << true;
    }

    void pausedBuildWaits()
    {
        QFETCH(bool, stopWhilePaused);
        FixtureDatabase::install(env->path(), twentyIndexRows([](int i) -> QString {
            return (i == 7 ? u"paused"_s : u"x"_s) + u' ' + QString::number(i);
        }));
        DatabaseHelper::instance().database().waitForFinished();
        SearchIndex &index = SearchIndex::instance();
        SearchIndex::pauseBuildForTesting(true);
        index.ensure();
        QTRY_VERIFY(SearchIndex::buildWaitingForTesting());
        QTest::qWait(50);
        QCOMPARE(index.state(), SearchIndex::Building);
        QVERIFY(SearchIndex::buildWaitingForTesting());
        QVERIFY(!QFile::exists(SearchIndex::indexPath()));
        if (stopWhilePaused) {
            index.resetForTesting(); // returns: the waiting build sees the stop
            QVERIFY(index.state() != SearchIndex::Ready);
            QVERIFY(!QFile::exists(SearchIndex::indexPath()));
        } else {
            SearchIndex::pauseBuildForTesting(false);
            index.waitForIdle();
            QCoreApplication::processEvents();
            QCOMPARE(index.state(), SearchIndex::Ready);
            const int before = SearchIndex::answeredByIndex();
            QCOMPARE(search(u"paused"_s, u"en"_s, DatabaseHelper::SearchPath::Best).size(), 1);
            QCOMPARE(SearchIndex::answeredByIndex(), before + 1);
        }
        QVERIFY(!SearchIndex::buildWaitingForTesting());
    }

    // A side database that is damaged (on disk, or found so by a search)
    // lets the scan answer and is built again.
    void damagedIndexFallsBackAndIsRebuilt_data()
    {
        QTest::addColumn<bool>("foundBySearch");
        QTest::newRow("found when checked") << false;
        QTest::newRow("found by a search") << true;
    }
    void damagedIndexFallsBackAndIsRebuilt()
    {
        QFETCH(bool, foundBySearch);
        FixtureDatabase::install(
            env->path(), twentyIndexRows([](int i) { return i % 5 == 0 ? u"needle"_s : u"hay"_s; }));
        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);

        // Garbage over the whole file.
        const QString path = SearchIndex::indexPath();
        const qint64 size = QFileInfo(path).size();
        QVERIFY(size > 0);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(size, '\x5a'));
        }
        ConsoleLog::Capture log;
        const QList<SearchResult> scan = search(u"needle"_s, u"en"_s, DatabaseHelper::SearchPath::Scan);
        QCOMPARE(scan.size(), 4);
        if (foundBySearch) {
            const int before = SearchIndex::answeredByIndex();
            QCOMPARE(search(u"needle"_s, u"en"_s, DatabaseHelper::SearchPath::Best), scan);
            QCOMPARE(SearchIndex::answeredByIndex(), before);
            QVERIFY(log.countStartingWith(u"Search index: "_s) >= 1);
            // The rebuild was asked for on the interface thread. It may be
            // over between two looks, and a rebuilt file has the old size:
            // what tells is that the garbage is gone.
            const auto garbageReady = [&path] {
                QFile f(path);
                return SearchIndex::instance().state() == SearchIndex::Ready && f.open(QIODevice::ReadOnly)
                    && f.read(16) == QByteArray(16, '\x5a');
            };
            QTRY_VERIFY_WITH_TIMEOUT(!garbageReady(), 10000);
        } else {
            SearchIndex::instance().resetForTesting();
        }
        // Built again, and answering.
        QTRY_VERIFY_WITH_TIMEOUT(
            [] {
                SearchIndex::instance().waitForIdle();
                if (SearchIndex::instance().state() != SearchIndex::Ready)
                    SearchIndex::instance().ensure();
                SearchIndex::instance().waitForIdle();
                return SearchIndex::instance().state() == SearchIndex::Ready;
            }(),
            20000);
        const int before = SearchIndex::answeredByIndex();
        QCOMPARE(search(u"needle"_s, u"en"_s, DatabaseHelper::SearchPath::Best), scan);
        QCOMPARE(SearchIndex::answeredByIndex(), before + 1);
    }

    // Damage that SQLite's own check passes, found when the index is
    // opened again (the next start): it is built again, and every query
    // gets the scan's hits.
    void damagedIndexMatrix_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("seed");
        for (int seed : {1, 2, 3, 4, 5})
            QTest::addRow("20 bytes flipped, seed %d", seed) << u"flip"_s << seed;
        QTest::newRow("piece rows deleted") << u"DELETE FROM piece_3 WHERE c % 3 = 0"_s << 0;
        QTest::newRow("row count zeroed") << u"UPDATE meta SET value = 0 WHERE key = 'rows_3'"_s << 0;
        QTest::newRow("FTS table emptied") << u"INSERT INTO tri_3 (tri_3) VALUES ('delete-all')"_s << 0;
        QTest::newRow("negative lengths") << u"UPDATE piece_3 SET length = -7 WHERE start IS NOT NULL"_s << 0;
        // The settings the search reads beside the tables: a larger overlap
        // has a long match looked for inside one piece.
        QTest::newRow("overlap raised") << u"UPDATE meta SET value = 64 WHERE key = 'overlap'"_s << 0;
        QTest::newRow("usable cleared") << u"UPDATE meta SET value = 0 WHERE key = 'usable'"_s << 0;
    }
    void damagedIndexMatrix()
    {
        QFETCH(QString, damage);
        QFETCH(int, seed);
        SearchIndex::setPiecesForTesting(64, 8);
        auto restore = qScopeGuard([] { SearchIndex::setPiecesForTesting(0, 0); });
        FixtureDatabase::install(env->path(), matrixRows());
        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);
        QHash<QString, QList<SearchResult>> scan;
        const QStringList queries = matrixQueries();
        for (const QString &query : queries) {
            scan.insert(query, search(query, u"en"_s, DatabaseHelper::SearchPath::Scan));
            QVERIFY2(!scan.value(query).isEmpty() && scan.value(query).size() < 30, qPrintable(query));
        }

        // As if the program had ended and started again over a damaged file.
        SearchIndex::instance().resetForTesting();
        if (damage == u"flip")
            flipIndexBytes(20, seed);
        else
            onIndexFile(damage);
        if (QTest::currentTestFailed())
            return;
        ConsoleLog::Capture log;
        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);
        QVERIFY2(log.countStartingWith(u"Search index: "_s) >= 1, "the damage went unnoticed");
        const int before = SearchIndex::answeredByIndex();
        for (const QString &query : queries) {
            const QList<SearchResult> best = search(query, u"en"_s, DatabaseHelper::SearchPath::Best);
            const QString difference = firstDifference(best, scan.value(query));
            QVERIFY2(difference.isEmpty(), qPrintable(query + u": "_s + difference));
        }
        QCOMPARE(SearchIndex::answeredByIndex(), before + int(queries.size()));
    }

    // Pieces the build cannot have written, found while answering (the file
    // was damaged after it was checked): that query is answered by the scan
    // (no exception escapes, no hit out of the scan's order or given twice),
    // and the index is built again.
    void pieceDamageFoundBySearch_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("damaged"); // counts what the damage left
        QTest::newRow("negative lengths") << u"UPDATE piece_3 SET length = -7 WHERE start IS NOT NULL"_s
                                          << u"SELECT count(*) FROM piece_3 WHERE length < 0"_s;
        // The build writes the pieces in the order of the rows.
        QTest::newRow("rows out of order") << u"UPDATE piece_3 SET id = 31 - id"_s
                                           << u"SELECT count(*) FROM piece_3 a JOIN piece_3 b ON b.c = a.c + 1"
                                              u" WHERE b.id < a.id"_s;
    }
    void pieceDamageFoundBySearch()
    {
        QFETCH(QString, damage);
        QFETCH(QString, damaged);
        SearchIndex::setPiecesForTesting(64, 8);
        auto restore = qScopeGuard([] { SearchIndex::setPiecesForTesting(0, 0); });
        FixtureDatabase::install(env->path(), matrixRows());
        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);
        const QList<SearchResult> scan = search(u"golf"_s, u"en"_s, DatabaseHelper::SearchPath::Scan);
        QVERIFY(scan.size() > 1);
        onIndexFile(damage);
        if (QTest::currentTestFailed())
            return;
        ConsoleLog::Capture log;
        const int before = SearchIndex::answeredByIndex();
        QCOMPARE(firstDifference(search(u"golf"_s, u"en"_s, DatabaseHelper::SearchPath::Best), scan), QString());
        QCOMPARE(SearchIndex::answeredByIndex(), before);
        QVERIFY(log.countStartingWith(u"Search index: "_s) >= 1);
        // Built again (the rebuild was asked for on this thread, and may be
        // over between two looks: what tells is that the damaged pieces
        // are gone), and answering.
        const auto rebuilt = [&damaged] {
            SearchIndex::instance().waitForIdle();
            if (SearchIndex::instance().state() != SearchIndex::Ready)
                return false;
            sqlite3 *side = nullptr;
            if (sqlite3_open_v2(SearchIndex::indexPath().toUtf8().constData(), &side, SQLITE_OPEN_READONLY, nullptr)
                != SQLITE_OK) {
                sqlite3_close(side);
                return false;
            }
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(side, damaged.toUtf8().constData(), -1, &st, nullptr);
            const bool clean = st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 0;
            sqlite3_finalize(st);
            sqlite3_close(side);
            return clean;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rebuilt(), 20000);
        QCOMPARE(firstDifference(search(u"golf"_s, u"en"_s, DatabaseHelper::SearchPath::Best), scan), QString());
        QCOMPARE(SearchIndex::answeredByIndex(), before + 1);
    }

    // A NUL pasted into a query is the query's own: the index stays, and
    // both paths give the same hits.
    void nulInAQueryIsNoDamage()
    {
        FixtureDatabase::install(
            env->path(), twentyIndexRows([](int i) { return i % 5 == 0 ? u"needle"_s : u"hay"_s; }));
        buildIndex();
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);
        ConsoleLog::Capture log;
        const QString query = u"needle"_s + QChar(0) + u"needle"_s;
        const QList<SearchResult> scan
            = await(DatabaseHelper::instance().search(query, u"en"_s, DatabaseHelper::SearchPath::Scan));
        QCOMPARE(await(DatabaseHelper::instance().search(query, u"en"_s, DatabaseHelper::SearchPath::Best)), scan);
        QCoreApplication::processEvents();
        QCOMPARE(log.countStartingWith(u"Search index: "_s), 0);
        QCOMPARE(SearchIndex::instance().state(), SearchIndex::Ready);
        QVERIFY(QFile::exists(SearchIndex::indexPath()));
        const int before = SearchIndex::answeredByIndex();
        QCOMPARE(search(u"needle"_s, u"en"_s, DatabaseHelper::SearchPath::Best).size(), 4);
        QCOMPARE(SearchIndex::answeredByIndex(), before + 1);
    }

    // While another process builds in the same folder, a build waits for
    // it (writing nothing), then checks what it finds.
    void oneBuilderPerFolder()
    {
        FixtureDatabase::install(
            env->path(), twentyIndexRows([](int i) { return i % 5 == 0 ? u"needle"_s : u"hay"_s; }));
        DatabaseHelper::instance().database().waitForFinished();
        QVERIFY(QDir().mkpath(SearchIndex::directory()));
        QLockFile other(SearchIndex::lockPath());
        QVERIFY(other.tryLock(0));
        SearchIndex &index = SearchIndex::instance();
        index.ensure();
        QTRY_COMPARE(index.state(), SearchIndex::Building);
        // The behaviour under test is the waiting itself.
        QTest::qWait(300);
        QCOMPARE(index.state(), SearchIndex::Building);
        QVERIFY(!QFile::exists(SearchIndex::indexPath() + u".part"_s));
        QVERIFY(!QFile::exists(SearchIndex::indexPath()));
        other.unlock();
        index.waitForIdle();
        QCoreApplication::processEvents();
        QCOMPARE(index.state(), SearchIndex::Ready);
        const int before = SearchIndex::answeredByIndex();
        QCOMPARE(search(u"needle"_s, u"en"_s, DatabaseHelper::SearchPath::Best).size(), 4);
        QCOMPARE(SearchIndex::answeredByIndex(), before + 1);
    }

    // Where an index row's Id is not its rowid, or is NULL (the table may
    // be declared so), the scan's order and rows are not the index's: the
    // scan answers.
    void idThatIsNotTheRowidIsScanned_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::newRow("Ids against the rowid order")
            << u"(1, 30, 'needle one'), (2, 20, 'needle two'), (3, 10, 'needle three'), (4, 40, 'hay')"_s;
        QTest::newRow("a NULL Id") << u"(1, 1, 'needle one'), (2, NULL, 'needle two'), (3, 3, 'hay')"_s;
    }
    void idThatIsNotTheRowidIsScanned()
    {
        QFETCH(QString, rows);
        QString values = rows;
        values.replace(u"')"_s, u"', '2024-03-05', NULL, 3, 1, 'Post')"_s);
        FixtureDatabase::install(env->path(),
            FixtureDatabase::languages()
                + u"INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder, Deleted,"
                  u" Publish, LanguageId, Flags) VALUES (1, 'T', 7, 'B', '2024-03-05', NULL, 1, 0, 1, 3, 0);"
                  u"DROP TABLE NormalizedContent;"
                  u"CREATE TABLE NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn,"
                  u" LanguageId);"
                  u"INSERT INTO NormalizedContent (rowid, Id, Content, CreatedOn, EditedOn, LanguageId, EntityId,"
                  u" EntityName) VALUES "_s
                + values
                + u";WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 140)"
                  u" INSERT INTO NormalizedContent (rowid, Id, Content, CreatedOn, EditedOn, LanguageId, EntityId,"
                  u" EntityName) SELECT i, i, 'hay ' || i, '2024-03-05', NULL, 3, 1, 'Post' FROM n;"_s);
        buildIndex();
        const QList<SearchResult> scan = search(u"needle"_s, u"en"_s, DatabaseHelper::SearchPath::Scan);
        QVERIFY(scan.size() >= 2);
        const int before = SearchIndex::answeredByIndex();
        QCOMPARE(firstDifference(search(u"needle"_s, u"en"_s, DatabaseHelper::SearchPath::Best), scan), QString());
        QCOMPARE(SearchIndex::answeredByIndex(), before);
    }

    // A dropped search stops: inside a running statement, between rows,
    // and before it starts when it was dropped in the queue.
    void droppedSearchStops()
    {
        QString sql = FixtureDatabase::languages()
            + u"INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder, Deleted,"
              u" Publish, LanguageId, Flags) VALUES (1, 'T', 7, 'B', '2024-03-05', NULL, 1, 0, 1, 3, 0);"
              u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
              u" INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn,"
              u" LanguageId) SELECT i, 1, 'Post', 'word number ' || i, '2024-03-05', NULL, 3 FROM n;"_s;
        FixtureDatabase::install(env->path(), sql);
        sqlite3 *db = DatabaseHelper::instance().database().result();

        // Nothing matches, so only the statement runs: told to stop, it is cut.
        bool asked = false;
        QVERIFY_THROWS_EXCEPTION(AppError,
            DatabaseHelper::instance()
                .run<int>([&](sqlite3 *d) {
                    DatabaseSearchProbe::runSearch(
                        d, u"absent"_s, u"en"_s, [&] { return asked = true; },
                        [](SearchResult &&) { return true; });
                    return 0;
                })
                .result());
        QVERIFY(asked);
        // Not told: the same statement runs through.
        int hits = 0;
        DatabaseHelper::instance()
            .run<int>([&](sqlite3 *d) {
                DatabaseSearchProbe::runSearch(
                    d, u"word"_s, u"en"_s, [] { return false; },
                    [&](SearchResult &&) { return ++hits, true; });
                return 0;
            })
            .waitForFinished();
        QCOMPARE(hits, 3000);
        // Told after the third hit: no fourth.
        hits = 0;
        try {
            DatabaseHelper::instance()
                .run<int>([&](sqlite3 *d) {
                    DatabaseSearchProbe::runSearch(
                        d, u"word"_s, u"en"_s, [&] { return hits >= 3; },
                        [&](SearchResult &&) { return ++hits, true; });
                    return 0;
                })
                .waitForFinished();
        } catch (const AppError &) {
            // cut inside the statement: the same outcome
        }
        QCOMPARE(hits, 3);
        Q_UNUSED(db);

        // Dropped while it waited behind other work: it never runs.
        QSemaphore release;
        DatabaseWorker::run([&] { release.acquire(); });
        QFuture<QList<SearchResult>> dropped = DatabaseHelper::instance().searchStream(u"word"_s, u"en"_s);
        dropped.cancel();
        QFuture<QList<SearchResult>> next = DatabaseHelper::instance().searchStream(u"number 7"_s, u"en"_s);
        release.release();
        QVERIFY(waitForFuture(next));
        QVERIFY(waitForFuture(dropped));
        QCOMPARE(dropped.resultCount(), 0);
        QList<SearchResult> all;
        for (const QList<SearchResult> &batch : next.results())
            all += batch;
        QCOMPARE(all.size(), 111); // 7, 70..79, 700..799
    }

    // The batches of the stream are the full list, in order, with the
    // snippets of the first hits made and the others made on request.
    void streamGivesTheFullListInBatches()
    {
        QString sql = FixtureDatabase::languages()
            + u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
              u" INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder, Deleted,"
              u" Publish, LanguageId, Flags) SELECT i, 'Title ' || i, 7, 'Body of post ' || i || ' with a "
              u"word',"
              u" '2024-03-05', NULL, i, 0, 1, 3, 0 FROM n;"
              u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
              u" INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn,"
              u" LanguageId) SELECT i, i, 'Post', 'body of post ' || i || ' with a word', '2024-03-05', "
              u"NULL, 3"
              u" FROM n;"_s;
        FixtureDatabase::install(env->path(), sql);
        const QList<SearchResult> whole = await(DatabaseHelper::instance().search(u"word"_s, u"en"_s));
        QCOMPARE(whole.size(), 60);
        const auto stream = DatabaseHelper::instance().searchStream(u"word"_s, u"en"_s);
        QVERIFY(waitForFuture(stream));
        QList<SearchResult> streamed;
        for (const QList<SearchResult> &batch : stream.results())
            streamed += batch;
        QCOMPARE(streamed.size(), whole.size());
        QList<SearchResult> later;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            QCOMPARE(streamed.at(i).entityId, whole.at(i).entityId);
            QCOMPARE(streamed.at(i).title, whole.at(i).title);
            QCOMPARE(streamed.at(i).additionalData, whole.at(i).additionalData);
            if (i < DatabaseHelper::kInlineSnippets)
                QCOMPARE(streamed.at(i).snippet, whole.at(i).snippet);
            else
                later.append(streamed.at(i));
        }
        const auto snippets = DatabaseHelper::instance().searchSnippets(later, u"word"_s);
        QVERIFY(waitForFuture(snippets));
        for (qsizetype i = 0; i < later.size(); ++i)
            QCOMPARE(snippets.result().at(i), whole.at(DatabaseHelper::kInlineSnippets + i).snippet);
    }
};

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_search_index.moc"
