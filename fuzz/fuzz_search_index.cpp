// The search index over a damaged file: a sound index of a small content
// database is built once; each input overwrites, flips or cuts bytes of a
// copy of its file, which is then either opened as at a start (checked
// first) or met by the search behind the back of an index found sound.
// Whatever the damage: the search never crashes and never gives a hit the
// scan does not give; once the index is opened again (at the next start, or
// rebuilt after the search found the damage) every query gets exactly the
// scan's hits.
#include "data/content_schema.h"
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/search_index.h"
#include "data/sql.h"
#include "fuzz_input.h"
#include "helper/console_log.h"
#include "models/search_query.h"
#include "models/search_result.h"
#include "services/search_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

// Reaches the worker-side steps of the search.
class DatabaseSearchProbe
{
public:
    static void run(sqlite3 *db, const QString &typed, const QString &code, bool everything,
        DatabaseHelper::SearchPath path, const std::function<bool(SearchResult &&)> &each)
    {
        if (everything)
            DatabaseHelper::_runEverything(
                db, SearchQuery::fold(typed, code), code, path, false, 0, {}, each);
        else
            DatabaseHelper::_runSearch(
                db, SearchService::_normalizeQuery(typed, code), code, path, 0, {}, each);
    }
};

namespace {

// Small pieces, so that texts of a few dozen bytes are indexed in several.
constexpr int kPieceBytes = 40;
constexpr int kOverlap = 8;

const QStringList kWords
    = {QStringLiteral("alpha"), QStringLiteral("bravo"), QStringLiteral("charlie"), QStringLiteral("delta"),
        QStringLiteral("echo"), QStringLiteral("foxtrot"), QStringLiteral("golf"), QStringLiteral("hotel"),
        QStringLiteral("india"), QStringLiteral("juliet"), QStringLiteral("kilo"), QStringLiteral("lima")};
const QStringList kPersianWords
    = {QStringLiteral("\u06A9\u062A\u0627\u0628"), QStringLiteral("\u0646\u0645\u0627\u0632"),
        QStringLiteral("\u062F\u0639\u0627\u06CC"), QStringLiteral("\u0631\u0648\u0632\u0647")};

// Row i of a language: the words whose turn it is (each in about a fifth
// of the rows), each with two fillers that no other row holds.
QString rowText(const QStringList &words, int i)
{
    QStringList parts;
    for (qsizetype k = 0; k < words.size(); ++k)
        if ((i + 2 * k) % 5 == 0 || (i * k) % 11 == 1)
            parts << words.at(k) << QStringLiteral("f%1").arg(i * 100 + k)
                  << QStringLiteral("g%1").arg(i * 100 + k);
    return parts.join(u' ');
}

struct Query
{
    QString typed;
    QString code;
    bool everything; // the search screen's groups, else the classic search
};

struct Fixture
{
    QTemporaryDir dir;
    QByteArray pristine; // the sound index file
    QList<Query> queries;
    QList<QList<SearchResult>> scan; // the scan's hits, query by query
};

Fixture *g_fixture = nullptr;
sqlite3 *g_content = nullptr;

[[noreturn]] void fail(const char *what, const Query &q)
{
    std::fprintf(stderr, "fuzz_search_index: %s for \"%s\" (%s)\n", what, q.typed.toUtf8().constData(),
        q.code.toUtf8().constData());
    std::abort();
}

// The search's own steps, run here on the fuzzer's thread with the
// search's connection (the worker is idle meanwhile): a hop to the worker
// per query would cost more than the query.
QList<SearchResult> run(const Query &q, DatabaseHelper::SearchPath path, bool *failed)
{
    QList<SearchResult> hits;
    *failed = false;
    try {
        DatabaseSearchProbe::run(g_content, q.typed, q.code, q.everything, path, [&hits](SearchResult &&hit) {
            hits.append(std::move(hit));
            return true;
        });
    } catch (...) {
        *failed = true;
        hits.clear();
    }
    return hits;
}

// `part` in order inside `whole`.
bool inOrderWithin(const QList<SearchResult> &part, const QList<SearchResult> &whole)
{
    qsizetype at = 0;
    for (const SearchResult &hit : part) {
        while (at < whole.size() && !(whole.at(at) == hit))
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

void settle()
{
    // A damage found by a search asks for the rebuild on this thread.
    QCoreApplication::processEvents();
    SearchIndex::instance().waitForIdle();
    QCoreApplication::processEvents();
}

// Opens the index as the program does at a start: checked, rebuilt on
// any doubt, then ready.
void start()
{
    settle();
    SearchIndex::instance().resetForTesting();
    SearchIndex::instance().ensure();
    settle();
    if (SearchIndex::instance().state() != SearchIndex::Ready) {
        std::fprintf(stderr, "fuzz_search_index: the index is not ready after a start\n");
        std::abort();
    }
}

void writeIndex(const QByteArray &bytes)
{
    const QString path = SearchIndex::indexPath();
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz_search_index: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

// The pristine file with the input's changes.
QByteArray damaged(FuzzInput &in)
{
    QByteArray bytes = g_fixture->pristine;
    while (!in.empty() && !bytes.isEmpty()) {
        const uint8_t op = in.byte() % 5;
        const qsizetype at = qsizetype(
            (uint32_t(in.byte()) << 16 | uint32_t(in.byte()) << 8 | in.byte()) % uint32_t(bytes.size()));
        switch (op) {
        case 0: // one byte flipped
            bytes[at] = char(bytes.at(at) ^ char(in.byte() | 1));
            break;
        case 1: { // a run of bytes overwritten
            const QByteArray run = in.bytes(64);
            for (qsizetype i = 0; i < run.size() && at + i < bytes.size(); ++i)
                bytes[at + i] = run.at(i);
            break;
        }
        case 2: { // a big-endian number, as SQLite stores page numbers and counts
            const uint8_t width = 1 + in.byte() % 4;
            const int64_t value = in.offset(64);
            for (int i = 0; i < width && at + i < bytes.size(); ++i)
                bytes[at + i] = char(value >> (8 * (width - 1 - i)));
            break;
        }
        case 3: // a stretch of zeros
            for (qsizetype i = at; i < qMin(bytes.size(), at + 1 + in.byte() * 4); ++i)
                bytes[i] = 0;
            break;
        default: // cut short
            bytes.truncate(at);
            break;
        }
    }
    return bytes;
}

QString createContent(const QString &path)
{
    QString sql = QStringLiteral(
        "INSERT INTO Language (Id, UniqueSeoCode) VALUES (1, 'fa'), (2, 'ar'), (3, 'en');"
        "INSERT INTO Post (Id, Title, CategoryId, Body, CreatedOn, EditedOn, DisplayOrder, Deleted,"
        " Publish, LanguageId, Flags) VALUES (1, 'T', 7, 'B', '2024-03-05', NULL, 1, 0, 1, 3, 0),"
        " (2, 'P', 7, 'B', '2024-03-05', NULL, 2, 0, 1, 1, 0);"
        "INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn,"
        " LanguageId) VALUES ");
    QStringList rows;
    int id = 0;
    for (int i = 1; i <= 24; ++i)
        rows << QStringLiteral("(%1, 1, 'Post', '%2', '2024-03-05', NULL, 3)")
                    .arg(++id)
                    .arg(rowText(kWords, i));
    for (int i = 1; i <= 8; ++i)
        rows << QStringLiteral("(%1, 2, 'Post', '%2', '2024-03-05', NULL, 1)")
                    .arg(++id)
                    .arg(rowText(kPersianWords, i));
    sql += rows.join(u',') + u';';

    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return QStringLiteral("cannot create the content database");
    try {
        Sql::execute(db, QStringLiteral("PRAGMA journal_mode = OFF; BEGIN"));
        Sql::execute(db, ContentSchema::createStatements(false));
        Sql::execute(db, sql);
        Sql::execute(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_close(db);
        return QStringLiteral("cannot fill the content database");
    }
    sqlite3_close(db);
    return {};
}

void setUp()
{
    g_fixture = new Fixture;
    const QString databases = g_fixture->dir.filePath(QStringLiteral("databases"));
    if (const QString error = createContent(databases + QStringLiteral("/qelna.db")); !error.isEmpty()) {
        std::fprintf(stderr, "fuzz_search_index: %s\n", qPrintable(error));
        std::abort();
    }
    DatabaseHelper::resetForTesting();
    DatabaseInitializerSqlite3::setDatabasesDirectory(databases);
    DatabaseInitializerSqlite3::setAssetPath(g_fixture->dir.filePath(QStringLiteral("no-asset.db")));
    SearchIndex::setDirectory(g_fixture->dir.filePath(QStringLiteral("search")));
    SearchIndex::setPiecesForTesting(kPieceBytes, kOverlap);
    // The build's thread keeps the fuzzer's own priority.
    SearchIndex::setBuildPriorityForTesting(QThread::NormalPriority);
    g_content = DatabaseHelper::instance().database().result();
    start();
    QFile f(SearchIndex::indexPath());
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fuzz_search_index: no index was built\n");
        std::abort();
    }
    g_fixture->pristine = f.readAll();

    QList<Query> &q = g_fixture->queries;
    for (const QString &w : kWords)
        q.append({w, QStringLiteral("en"), false});
    for (const QString &w : kPersianWords)
        q.append({w, QStringLiteral("fa"), false});
    // Stretches longer than the overlap, across the first cut between two
    // pieces (matches that lie whole inside no piece).
    for (int i : {1, 8, 15}) {
        const QString text = rowText(kWords, i);
        q.append({text.mid(kPieceBytes - 12, 16), QStringLiteral("en"), false});
        q.append({text.mid(kPieceBytes - 20, 24), QStringLiteral("en"), false});
    }
    q.append({rowText(kPersianWords, 3).mid(10, 12), QStringLiteral("fa"), false});
    q.append({QStringLiteral("fox_rot"), QStringLiteral("en"), false});
    q.append({QStringLiteral("alpha%f"), QStringLiteral("en"), false});
    q.append({QStringLiteral("g1"), QStringLiteral("en"), false}); // no trigram: scanned
    q.append({QStringLiteral(" f1"), QStringLiteral("en"), false}); // too many candidates: scanned
    q.append({QStringLiteral("golf hotel"), QStringLiteral("en"), true});
    q.append({QStringLiteral("india f"), QStringLiteral("en"), true});
    for (const Query &query : q) {
        bool failed = false;
        g_fixture->scan.append(run(query, DatabaseHelper::SearchPath::Scan, &failed));
        if (failed)
            fail("the scan failed", query);
    }
}

// Every query: the index path gives the scan's hits, or (`exact` false)
// only hits of the scan, in its order.
void check(const Query *extra, const QList<SearchResult> &extraScan, bool exact)
{
    for (qsizetype i = 0; i <= g_fixture->queries.size(); ++i) {
        const bool last = i == g_fixture->queries.size();
        if (last && !extra)
            break;
        const Query &q = last ? *extra : g_fixture->queries.at(i);
        const QList<SearchResult> &scan = last ? extraScan : g_fixture->scan.at(i);
        bool failed = false;
        const QList<SearchResult> best = run(q, DatabaseHelper::SearchPath::Best, &failed);
        if (failed)
            fail("the search failed", q);
        if (exact ? best != scan : !inOrderWithin(best, scan))
            fail(exact ? "hits other than the scan's" : "a hit the scan does not give", q);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_fixture)
        setUp();
    FuzzInput in(data, size);
    ConsoleLog::Capture log;
    const bool behindTheBack = in.byte() & 1;
    // One more query, of the fixture's letters and the wildcards.
    static const QString letters
        = QStringLiteral("abcdefghijklmnoprt f0123456789_%") + kPersianWords.join(QString());
    Query extra{QString(), QStringLiteral("en"), false};
    const QByteArray drawn = in.bytes(16);
    for (const char c : drawn)
        extra.typed += letters.at(uchar(c) % letters.size());
    if (!drawn.isEmpty() && (uchar(drawn.at(0)) & 0x80))
        extra.code = QStringLiteral("fa");
    bool failed = false;
    const QList<SearchResult> extraScan = run(extra, DatabaseHelper::SearchPath::Scan, &failed);
    const Query *extraQuery = failed ? nullptr : &extra;
    const QByteArray bytes = damaged(in);

    settle();
    SearchIndex::instance().resetForTesting();
    if (behindTheBack) {
        // Found sound at the start; damaged before the first search.
        writeIndex(g_fixture->pristine);
        start();
        writeIndex(bytes);
        check(extraQuery, extraScan, false);
        // The search may have found the damage and asked for a rebuild.
        settle();
    } else {
        writeIndex(bytes);
    }
    // Opened again: checked, and rebuilt on any doubt.
    start();
    check(extraQuery, extraScan, true);
    return 0;
}
