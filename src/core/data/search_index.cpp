#include "search_index.h"

#include "data/database_initializer.h"
#include "data/database_worker.h"
#include "data/sql.h"
#include "helper/app_error.h"
#include "helper/console_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

QMutex g_directoryMutex;
QString g_directory;

// Candidates above this share of the language's rows: the scan reads
// about as much and needs no lookups, so it answers instead.
constexpr double kMaxCandidateShare = 0.3;
// The rarest trigrams looked up. The trigrams of one word narrow little
// beyond its rarest few (they stand together), but those of the next word
// do, and a list costs far less to read than the candidates it removes.
constexpr int kTrigramsLooked = 6;
constexpr int kRowsPerTransaction = 1000;
// The layout of the side database; an index of another layout is rebuilt.
constexpr int kFormat = 5;
// Pages of the index merged in one step after the texts are in: small
// enough that progress moves and a stop is seen between two steps.
constexpr int kMergePages = 200;
// Share of the progress given to reading the texts; the merge has the rest.
constexpr int kFillPercent = 90;
// How often (in SQLite's virtual machine steps) a running statement of the
// build looks whether it is asked to stop.
constexpr int kStopCheckSteps = 10000;
// The build's niceness: it gets a small, steady share of a busy machine
// (an idle-priority thread gets none at all there, and reads no stop flag
// either), and the interface keeps the rest.
constexpr int kBuildNiceness = 10;

// Long texts are indexed in pieces of about this many bytes, each sharing
// its first `overlap` characters with the end of the one before, so that a
// match of at most that many characters lies whole inside one piece and
// only that piece has to be read to confirm it.
constexpr int kPieceBytes = 16384;
constexpr int kPieceOverlap = 256;
std::atomic<int> g_pieceBytes{kPieceBytes};
std::atomic<int> g_pieceOverlap{kPieceOverlap};

// Text that SQLite's LIKE and a byte offset see alike: well-formed UTF-8
// (so that a character is at most four bytes and every byte below 0x80 or
// from 0xC0 starts one) with no NUL (LIKE stops at the first).
bool splittable(const unsigned char *s, int n)
{
    int i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= n)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += more + 1;
    }
    return true;
}

bool startsCharacter(unsigned char c)
{
    return (c & 0xC0) != 0x80;
}

struct Piece
{
    int start;
    int length;
};

// The pieces of a text of `n` bytes: [start, start + length), each ending
// on a character boundary, each after the first starting `overlap`
// characters before the end of the one before it; none when the text is
// indexed whole (it fits in one piece, or cannot be cut safely).
std::vector<Piece> piecesOf(const unsigned char *s, int n, int pieceBytes, int overlap)
{
    std::vector<Piece> pieces;
    if (n <= pieceBytes || !splittable(s, n))
        return pieces;
    int start = 0;
    for (;;) {
        if (n - start <= pieceBytes) {
            pieces.push_back({start, n - start});
            return pieces;
        }
        int end = start + pieceBytes;
        while (end > start && !startsCharacter(s[end]))
            --end;
        pieces.push_back({start, end - start});
        int next = end;
        for (int k = 0; k < overlap && next > start; ++k) {
            --next;
            while (next > start && !startsCharacter(s[next]))
                --next;
        }
        // A piece holds at least four bytes per overlapping character
        // more than the overlap (see setPiecesForTesting), so this always
        // moves on.
        start = next;
    }
}

struct Connection
{
    sqlite3 *db = nullptr;
    ~Connection() { close(); }
    void close()
    {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
};

void openOrThrow(Connection &c, const QString &path, int flags)
{
    const QByteArray p = QFile::encodeName(path);
    if (sqlite3_open_v2(p.constData(), &c.db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(c.db ? sqlite3_errmsg(c.db) : "out of memory");
        c.close();
        throw AppError(message);
    }
}

QString single(sqlite3 *db, const QString &sql, const QVariantList &params = {})
{
    const QList<Row> rows = Sql::query(db, sql, params);
    return rows.isEmpty() ? QString() : rows.first().constBegin().value().toString();
}

// File identity (path, size, modification time to the nanosecond).
QString fileKey(const QString &path)
{
    std::error_code error;
    const std::filesystem::path p(QFile::encodeName(path).toStdString());
    const auto size = std::filesystem::file_size(p, error);
    if (error)
        return {};
    const auto time = std::filesystem::last_write_time(p, error);
    if (error)
        return {};
    return QFileInfo(path).absoluteFilePath() + u'|' + QString::number(qulonglong(size)) + u'|'
        + QString::number(qlonglong(time.time_since_epoch().count()));
}

QMutex g_versionCacheMutex;
QHash<QString, QString> g_versionCache; // file key -> version

// The version of the content database open as `db`: its file's identity
// and the extent of its index rows.
QString versionOf(sqlite3 *db)
{
    const char *file = sqlite3_db_filename(db, "main");
    const QString key = fileKey(QString::fromUtf8(file ? file : ""));
    if (key.isEmpty())
        return {};
    {
        QMutexLocker lock(&g_versionCacheMutex);
        const auto it = g_versionCache.constFind(key);
        if (it != g_versionCache.constEnd())
            return *it;
    }
    const QList<Row> rows = Sql::query(db,
        QStringLiteral("SELECT count(*) AS n, coalesce(min(Id), 0) AS lo, coalesce(max(Id), 0) AS hi"
                       " FROM NormalizedContent"));
    const Row &r = rows.first();
    const QString version = key + u'|' + r.value(QStringLiteral("n")).toString() + u'|'
        + r.value(QStringLiteral("lo")).toString() + u'|' + r.value(QStringLiteral("hi")).toString();
    QMutexLocker lock(&g_versionCacheMutex);
    g_versionCache.insert(key, version);
    return version;
}

// The search's own connection to the side database, on the database
// worker; opened again after every completed build.
struct SearchSide
{
    Connection connection;
    quint64 generation = 0;
    bool usable = false;
    int overlap = 0; // characters shared by neighbouring pieces of a text
    QSet<qint64> vocabularies; // temp.terms_<language> made on this connection
};
SearchSide &searchSide()
{
    static SearchSide side; // only the database worker touches it
    return side;
}
std::atomic<quint64> g_generation{1};
std::atomic<int> g_answered{0};
std::atomic<int> g_holdAt{-1};
std::atomic<bool> g_pause{false};
std::atomic<bool> g_waiting{false};
// LowPriority: a normal thread made nicer (see kBuildNiceness).
std::atomic<QThread::Priority> g_priority{QThread::LowPriority};

void lowerThisThreadsPriority()
{
#if defined(Q_OS_LINUX)
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), kBuildNiceness);
#endif
}

// FNV-1a over what the index holds, value by value.
struct Checksum
{
    quint64 value = 1469598103934665603ULL;
    void add(const void *data, size_t size)
    {
        const auto *bytes = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < size; ++i) {
            value ^= bytes[i];
            value *= 1099511628211ULL;
        }
    }
    void add(qint64 v) { add(&v, sizeof v); }
    void addColumn(sqlite3_stmt *statement, int column)
    {
        const int type = sqlite3_column_type(statement, column);
        add(qint64(type));
        if (type == SQLITE_INTEGER)
            add(qint64(sqlite3_column_int64(statement, column)));
        else if (type != SQLITE_NULL) {
            const void *text = sqlite3_column_blob(statement, column);
            const int bytes = sqlite3_column_bytes(statement, column);
            add(qint64(bytes));
            add(text, size_t(bytes));
        }
    }
};

// Each row of `sql` on `db`, column by column, into `sum`.
void addRows(Checksum &sum, sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    const auto finalize = qScopeGuard([statement] { sqlite3_finalize(statement); });
    const int columns = sqlite3_column_count(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            sum.addColumn(statement, c);
    if (rc != SQLITE_DONE)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
}

// The languages an index holds tables for, from its meta rows.
QList<qint64> languagesOf(sqlite3 *side)
{
    QList<qint64> languages;
    for (const Row &r : Sql::query(side,
             QStringLiteral("SELECT substr(key, 6) AS l FROM meta WHERE key LIKE 'rows\\_%' ESCAPE '\\'"
                            " ORDER BY key")))
        languages.append(r.value(QStringLiteral("l")).toLongLong());
    return languages;
}

// A checksum of everything a search reads from the index: the meta rows
// (but the checksum itself and the mark of a complete build), every piece
// row and every (trigram, entry) pair of every language. Stored when built
// and compared when the index is opened again, it catches damage that
// SQLite's and FTS5's own checks pass (a changed entry number in a posting
// list, a removed piece row, a larger overlap that has a long match looked
// for inside one piece).
QString checksumOf(sqlite3 *side)
{
    Checksum sum;
    addRows(sum, side,
        QStringLiteral("SELECT key, value FROM meta WHERE key NOT IN ('checksum', 'complete') ORDER BY key"));
    for (const qint64 language : languagesOf(side)) {
        sum.add(language);
        addRows(sum, side, QStringLiteral("SELECT c, id, start, length FROM piece_%1 ORDER BY c").arg(language));
        Sql::execute(side,
            QStringLiteral("DROP TABLE IF EXISTS temp.check_%1;"
                           "CREATE VIRTUAL TABLE temp.check_%1 USING fts5vocab(main, tri_%1, 'instance')")
                .arg(language));
        addRows(sum, side, QStringLiteral("SELECT term, doc FROM temp.check_%1").arg(language));
        Sql::execute(side, QStringLiteral("DROP TABLE temp.check_%1").arg(language));
    }
    return QString::number(sum.value);
}

// A trigram as an FTS5 phrase: in double quotes, inner quotes doubled.
QString phrase(const QString &trigram)
{
    QString p = trigram;
    p.replace(u'"', QStringLiteral("\"\""));
    return u'"' + p + u'"';
}

} // namespace

SearchIndex &SearchIndex::instance()
{
    static SearchIndex index;
    return index;
}

SearchIndex::SearchIndex()
{
    // Its signals and the rebuild it asks for are queued to the interface
    // thread, whichever thread asked for it first.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

SearchIndex::~SearchIndex()
{
    m_stop = true;
    QMutexLocker lock(&m_threadMutex);
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void SearchIndex::setDirectory(const QString &path)
{
    QMutexLocker lock(&g_directoryMutex);
    g_directory = path;
}

QString SearchIndex::directory()
{
    QMutexLocker lock(&g_directoryMutex);
    if (!g_directory.isEmpty())
        return g_directory;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/search");
}

QString SearchIndex::indexPath()
{
    return directory() + QStringLiteral("/search-index.db");
}

QString SearchIndex::lockPath()
{
    return directory() + QStringLiteral("/search-index.lock");
}

QString SearchIndex::contentVersion(const QString &path)
{
    Connection c;
    openOrThrow(c, path, SQLITE_OPEN_READONLY);
    return versionOf(c.db);
}

void SearchIndex::setState(State state)
{
    if (m_state.exchange(state) != state)
        QMetaObject::invokeMethod(
            this, [this] { emit stateChanged(); }, Qt::QueuedConnection);
}

void SearchIndex::ensure()
{
    QMutexLocker lock(&m_threadMutex);
    if (m_thread && m_thread->isRunning())
        return;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_stop = false;
    // The content database first exists once its first opening is done;
    // its path is taken now, on this thread.
    const QString contentPath = DatabaseInitializerSqlite3::databasePath();
    const QThread::Priority priority = g_priority.load();
    m_thread = QThread::create([this, contentPath, priority] { build(contentPath, priority); });
    m_thread->setObjectName(QStringLiteral("SearchIndexBuilder"));
    // LowPriority: started as a normal thread that lowers its own
    // niceness (Qt maps the priorities of normal threads to nothing here).
    m_thread->start(priority == QThread::LowPriority ? QThread::InheritPriority : priority);
}

void SearchIndex::waitForIdle()
{
    QMutexLocker lock(&m_threadMutex);
    if (m_thread)
        m_thread->wait();
}

void SearchIndex::resetForTesting()
{
    m_stop = true;
    waitForIdle();
    DatabaseWorker::run([] { searchSide().connection.close(); }).waitForFinished();
    {
        QMutexLocker lock(&m_versionMutex);
        m_readyVersion.clear();
    }
    {
        QMutexLocker lock(&g_versionCacheMutex);
        g_versionCache.clear();
    }
    m_progress = 0;
    setState(Absent);
}

void SearchIndex::markDamaged()
{
    ConsoleLog::write(QStringLiteral("Search index: damaged, searching by scan until it is rebuilt"));
    {
        QMutexLocker lock(&m_versionMutex);
        m_readyVersion.clear();
    }
    setState(Failed);
    QFile::remove(indexPath());
    QMetaObject::invokeMethod(
        this, [this] { ensure(); }, Qt::QueuedConnection);
}

void SearchIndex::holdBuildForTesting(int percent)
{
    g_holdAt = percent;
}

void SearchIndex::pauseBuildForTesting(bool pause)
{
    g_pause = pause;
}

bool SearchIndex::buildWaitingForTesting()
{
    return g_waiting.load();
}

void SearchIndex::setBuildPriorityForTesting(QThread::Priority priority)
{
    g_priority = priority;
}

QList<std::pair<int, int>> SearchIndex::pieces(QByteArrayView utf8, int pieceBytes, int overlap)
{
    QList<std::pair<int, int>> out;
    if (overlap < 3 || pieceBytes < 4 * overlap + 4 || utf8.size() > std::numeric_limits<int>::max())
        return out;
    for (const Piece &p :
        piecesOf(reinterpret_cast<const unsigned char *>(utf8.data()), int(utf8.size()), pieceBytes, overlap))
        out.append({p.start, p.length});
    return out;
}

void SearchIndex::setPiecesForTesting(int bytes, int overlap)
{
    if (bytes <= 0 || overlap <= 0) {
        bytes = kPieceBytes;
        overlap = kPieceOverlap;
    }
    // A trigram fits in the overlap, and a piece is longer than the bytes
    // its overlap can take (four a character).
    overlap = qMax(overlap, 3);
    g_pieceOverlap = overlap;
    g_pieceBytes = qMax(bytes, 4 * overlap + 4);
}

namespace {

// Why the index at `target` cannot answer for the content of `version`, or
// nothing when it can: it must be complete, of this layout and this content,
// and pass SQLite's and FTS5's checks, its row counts must agree with its
// pieces, and what it holds must be what was indexed (its checksum).
QString doubtAbout(const QString &target, const QString &version, const std::atomic<bool> &stop)
{
    Connection side;
    // Read and write: FTS5's check is asked for with an INSERT (it writes
    // nothing).
    openOrThrow(side, target, SQLITE_OPEN_READWRITE);
    // The checks read the whole index: a stop cuts them short.
    sqlite3_progress_handler(
        side.db, kStopCheckSteps,
        [](void *flag) -> int { return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool> *>(&stop));
    auto meta = [&](const QString &key) {
        return single(side.db, QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key});
    };
    if (meta(QStringLiteral("format")) != QString::number(kFormat))
        return QStringLiteral("of another layout");
    if (meta(QStringLiteral("version")) != version)
        return QStringLiteral("of other content");
    if (meta(QStringLiteral("complete")) != u"1")
        return QStringLiteral("incomplete");
    if (single(side.db, QStringLiteral("PRAGMA quick_check")) != u"ok")
        return QStringLiteral("damaged (quick_check)");
    for (const qint64 language : languagesOf(side.db)) {
        const qint64 rows = meta(QStringLiteral("rows_%1").arg(language)).toLongLong();
        const qint64 pieced = single(side.db, QStringLiteral("SELECT count(DISTINCT id) FROM piece_%1").arg(language))
                                  .toLongLong();
        if (rows != pieced)
            return QStringLiteral("damaged (%1 rows counted, %2 held)").arg(rows).arg(pieced);
        try {
            Sql::execute(side.db, QStringLiteral("INSERT INTO tri_%1 (tri_%1) VALUES ('integrity-check')").arg(language));
        } catch (const AppError &e) {
            return QStringLiteral("damaged (") + e.message() + u')';
        }
    }
    if (meta(QStringLiteral("checksum")) != checksumOf(side.db))
        return QStringLiteral("damaged (checksum)");
    return {};
}

} // namespace

void SearchIndex::stop()
{
    m_stop = true;
    waitForIdle();
}

void SearchIndex::build(const QString &contentPath, QThread::Priority priority)
{
    if (priority == QThread::LowPriority)
        lowerThisThreadsPriority();
    const QString target = indexPath();
    const QString part = target + QStringLiteral(".part");
    // A statement of the build that runs long (reading a big text, a merge
    // step) is cut as soon as a stop is asked for.
    auto stopHandler = [](void *self) -> int { return static_cast<SearchIndex *>(self)->m_stop.load() ? 1 : 0; };
    try {
        QDir().mkpath(directory());
        // One builder per folder: two instances of the program would each
        // build, and the second would remove what the first moved into
        // place. The other waits, then checks what the first built. A lock
        // left by a process that died is taken over.
        QLockFile lock(lockPath());
        lock.setStaleLockTime(0);
        while (!lock.tryLock(100)) {
            if (lock.error() != QLockFile::LockFailedError)
                throw AppError(QStringLiteral("cannot lock ") + directory());
            if (m_stop)
                throw AppError(QStringLiteral("stopped"));
            setState(Building);
        }

        Connection content;
        openOrThrow(content, contentPath, SQLITE_OPEN_READONLY);
        sqlite3_progress_handler(content.db, kStopCheckSteps, stopHandler, this);
        const QString version = versionOf(content.db);

        // A complete index of this very content, and sound: use it. Any
        // doubt builds it again: it only ever makes a search faster.
        if (QFile::exists(target)) {
            QString doubt;
            try {
                doubt = doubtAbout(target, version, m_stop);
            } catch (const AppError &e) {
                doubt = QStringLiteral("damaged (") + e.message() + u')';
            }
            if (m_stop)
                throw AppError(QStringLiteral("stopped"));
            if (doubt.isEmpty()) {
                {
                    QMutexLocker lock(&m_versionMutex);
                    m_readyVersion = version;
                }
                g_generation.fetch_add(1);
                m_progress = 100;
                setState(Ready);
                return;
            }
            ConsoleLog::write(QStringLiteral("Search index: ") + doubt + QStringLiteral(", built again"));
        }

        {
            QMutexLocker lock(&m_versionMutex);
            m_readyVersion.clear();
        }
        m_progress = 0;
        setState(Building);
        // Screenshots of the preparing screen: wait here, at the given
        // progress, until released or stopped.
        if (const int hold = g_holdAt.load(); hold >= 0) {
            m_progress = hold;
            QMetaObject::invokeMethod(
                this, [this] { emit progressChanged(); }, Qt::QueuedConnection);
            while (g_holdAt.load() >= 0 && !m_stop)
                QThread::msleep(10);
            m_progress = 0;
        }
        QFile::remove(part);
        Connection side;
        openOrThrow(side, part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_progress_handler(side.db, kStopCheckSteps, stopHandler, this);
        // A half-built file is never used (it is renamed only when whole),
        // so it needs no journal.
        Sql::execute(side.db,
            QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                           "CREATE TABLE meta (key TEXT PRIMARY KEY, value);"));
        const Filled filled = fill(content.db, side.db);
        merge(side.db, filled.languages);
        // The settings first: the checksum covers them too.
        Sql::query(side.db,
            QStringLiteral("INSERT INTO meta (key, value) VALUES ('version', ?), ('usable', ?), ('format', ?),"
                           " ('overlap', ?)"),
            {version, filled.usable ? 1 : 0, kFormat, filled.overlap});
        Sql::query(side.db,
            QStringLiteral("INSERT INTO meta (key, value) VALUES ('checksum', ?), ('complete', '1')"),
            {checksumOf(side.db)});
        side.close();
        if (m_stop)
            throw AppError(QStringLiteral("stopped"));
        QFile::remove(target);
        if (!QFile::rename(part, target))
            throw AppError(QStringLiteral("cannot move the index into place at ") + target);
        {
            QMutexLocker lock(&m_versionMutex);
            m_readyVersion = version;
        }
        g_generation.fetch_add(1);
        m_progress = 100;
        QMetaObject::invokeMethod(
            this, [this] { emit progressChanged(); }, Qt::QueuedConnection);
        setState(Ready);
    } catch (const AppError &e) {
        QFile::remove(part);
        if (!m_stop)
            ConsoleLog::write(QStringLiteral("Search index: ") + e.message());
        setState(Failed);
    }
}

void SearchIndex::reportProgress(int percent)
{
    if (m_progress.exchange(percent) != percent)
        QMetaObject::invokeMethod(
            this, [this] { emit progressChanged(); }, Qt::QueuedConnection);
}

SearchIndex::Filled SearchIndex::fill(sqlite3 *contentDb, sqlite3 *sideDb)
{
    Filled filled;
    const qint64 total = single(contentDb, QStringLiteral("SELECT count(*) FROM NormalizedContent")).toLongLong();
    // Rows of other kinds than the search reads (a text matched as a
    // number, a language id that is no integer) make the scan fail or
    // match in ways an index of texts cannot follow; and the scan goes in
    // rowid order while the index is read by Id, so an Id that is not the
    // rowid (or is NULL) gives another order or misses rows. Then it only
    // scans.
    filled.usable = single(contentDb,
                        QStringLiteral("SELECT count(*) FROM NormalizedContent"
                                       " WHERE typeof(Content) NOT IN ('text', 'null')"
                                       " OR typeof(LanguageId) NOT IN ('integer', 'null')"
                                       " OR Id IS NULL OR Id IS NOT rowid"))
        == QStringLiteral("0");

    // Pieces are read back as bytes of the stored text, which are UTF-8
    // only in a UTF-8 database; other texts are indexed whole.
    const bool utf8 = single(contentDb, QStringLiteral("PRAGMA encoding")) == u"UTF-8";
    const int pieceBytes = g_pieceBytes.load();
    filled.overlap = g_pieceOverlap.load();

    // One table per language, so that a search only meets rows of its
    // own language and counts trigrams among them. Index only: the
    // texts stay in the content database; no positions, no sizes. A
    // long text has one index entry per piece; piece_<language> says
    // which row and which bytes of it (none: the whole text).
    using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;
    struct Tables
    {
        StatementPtr text;
        StatementPtr piece;
        qint64 next = 1;
    };
    std::map<qint64, Tables> inserts;
    std::map<qint64, qint64> rowsOf;
    auto prepare = [&](sqlite3 *db, const QString &sql) {
        sqlite3_stmt *statement = nullptr;
        const QByteArray utf8Sql = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8Sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
        return StatementPtr(statement, sqlite3_finalize);
    };
    auto tablesFor = [&](qint64 language) -> Tables & {
        auto it = inserts.find(language);
        if (it != inserts.end())
            return it->second;
        const QString table = QStringLiteral("tri_%1").arg(language);
        Sql::execute(sideDb,
            QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Content, tokenize = 'trigram',"
                           " detail = none, content = '', columnsize = 0);"
                           "CREATE TABLE piece_%2 (c INTEGER PRIMARY KEY, id INTEGER NOT NULL,"
                           " start INTEGER, length INTEGER)")
                .arg(table)
                .arg(language));
        Tables t{prepare(sideDb, QStringLiteral("INSERT INTO %1 (rowid, Content) VALUES (?, ?)").arg(table)),
            prepare(sideDb,
                QStringLiteral("INSERT INTO piece_%1 (c, id, start, length) VALUES (?, ?, ?, ?)").arg(language))};
        return inserts.emplace(language, std::move(t)).first->second;
    };
    auto step = [&](sqlite3_stmt *statement) {
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw AppError(QString::fromUtf8(sqlite3_errmsg(sideDb)));
        sqlite3_reset(statement);
    };
    const StatementPtr read = prepare(contentDb,
        QStringLiteral("SELECT Id, Content, LanguageId, rowid = Id FROM NormalizedContent WHERE Id > ?"
                       " AND typeof(Content) = 'text' AND typeof(LanguageId) = 'integer' ORDER BY Id LIMIT ?"));

    qint64 last = std::numeric_limits<qint64>::min();
    qint64 done = 0;
    while (filled.usable) {
        if (m_stop)
            throw AppError(QStringLiteral("stopped"));
        sqlite3_bind_int64(read.get(), 1, last);
        sqlite3_bind_int(read.get(), 2, kRowsPerTransaction);
        Sql::execute(sideDb, QStringLiteral("BEGIN"));
        int inChunk = 0;
        int rc;
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            last = sqlite3_column_int64(read.get(), 0);
            const qint64 language = sqlite3_column_int64(read.get(), 2);
            const auto *text = sqlite3_column_text(read.get(), 1);
            const int bytes = sqlite3_column_bytes(read.get(), 1);
            Tables &tables = tablesFor(language);
            // Pieces are read back by rowid, so the row's Id must be it.
            std::vector<Piece> pieces;
            if (utf8 && sqlite3_column_int(read.get(), 3) == 1)
                pieces = piecesOf(text, bytes, pieceBytes, g_pieceOverlap.load());
            const bool split = !pieces.empty();
            if (!split)
                pieces.push_back({0, bytes});
            for (const Piece &piece : pieces) {
                if (m_stop)
                    throw AppError(QStringLiteral("stopped"));
                if (g_pause.load(std::memory_order_relaxed)) {
                    g_waiting = true;
                    while (g_pause.load() && !m_stop)
                        QThread::msleep(5);
                    g_waiting = false;
                    if (m_stop)
                        throw AppError(QStringLiteral("stopped"));
                }
                const qint64 c = tables.next++;
                sqlite3_bind_int64(tables.text.get(), 1, c);
                sqlite3_bind_text(tables.text.get(), 2, reinterpret_cast<const char *>(text) + piece.start,
                    piece.length, SQLITE_STATIC);
                step(tables.text.get());
                sqlite3_bind_int64(tables.piece.get(), 1, c);
                sqlite3_bind_int64(tables.piece.get(), 2, last);
                if (split) {
                    sqlite3_bind_int(tables.piece.get(), 3, piece.start);
                    sqlite3_bind_int(tables.piece.get(), 4, piece.length);
                } else {
                    sqlite3_bind_null(tables.piece.get(), 3);
                    sqlite3_bind_null(tables.piece.get(), 4);
                }
                step(tables.piece.get());
            }
            ++rowsOf[language];
            ++inChunk;
        }
        sqlite3_reset(read.get());
        if (rc != SQLITE_DONE)
            throw AppError(QString::fromUtf8(sqlite3_errmsg(contentDb)));
        Sql::execute(sideDb, QStringLiteral("COMMIT"));
        done += inChunk;
        reportProgress(total > 0 ? int(qMin<qint64>(kFillPercent, done * kFillPercent / total)) : kFillPercent);
        // Other threads (the interface, the search) go first between two
        // transactions.
        QThread::yieldCurrentThread();
        if (inChunk < kRowsPerTransaction)
            break;
    }
    for (const auto &[language, rows] : rowsOf) {
        Sql::query(sideDb, QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"),
            {QStringLiteral("rows_%1").arg(language), rows});
        filled.languages.append(language);
    }
    return filled;
}

void SearchIndex::merge(sqlite3 *sideDb, const QList<qint64> &languages)
{
    // One segment per table (smaller, and a trigram's entries in one
    // list), merged a few pages at a time: progress moves through the
    // merge, and a stop is seen between two steps. The optimize at the end
    // finds one segment and costs nothing; it stays as a guarantee.
    qint64 pages = 0;
    for (const qint64 language : languages)
        pages += single(sideDb, QStringLiteral("SELECT count(*) FROM tri_%1_data").arg(language)).toLongLong();
    qint64 merged = 0;
    for (const qint64 language : languages) {
        const QString command = QStringLiteral("INSERT INTO tri_%1 (tri_%1, rank) VALUES ('merge', ?)").arg(language);
        int pagesThisStep = -kMergePages; // negative: all segments take part from the start
        for (;;) {
            if (m_stop)
                throw AppError(QStringLiteral("stopped"));
            const int before = sqlite3_total_changes(sideDb);
            Sql::query(sideDb, command, {pagesThisStep});
            // Fewer than two changes: there was nothing left to merge.
            if (sqlite3_total_changes(sideDb) - before < 2)
                break;
            pagesThisStep = kMergePages;
            merged += kMergePages;
            reportProgress(kFillPercent
                + int(qMin<qint64>(99 - kFillPercent, pages > 0 ? merged * (99 - kFillPercent) / pages : 0)));
            QThread::yieldCurrentThread();
        }
        Sql::execute(sideDb, QStringLiteral("INSERT INTO tri_%1 (tri_%1) VALUES ('optimize')").arg(language));
    }
    reportProgress(99);
}

int SearchIndex::answeredByIndex()
{
    return g_answered.load();
}

QStringList SearchIndex::literalRuns(const QString &normalizedQuery)
{
    QStringList runs;
    QString run;
    for (QChar c : normalizedQuery) {
        if (c == u'%' || c == u'_') {
            if (!run.isEmpty())
                runs.append(run);
            run.clear();
        } else {
            run.append(c);
        }
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

namespace {
struct Candidate
{
    qint64 id;
    qint64 start; // -1: the whole text
    qint64 length;
};

// Matches a piece of a text with LIKE on the content database's own
// connection, as the scan matches the whole text.
class PieceMatcher
{
public:
    explicit PieceMatcher(sqlite3 *db) : m_db(db) { }
    ~PieceMatcher()
    {
        sqlite3_finalize(m_like);
        sqlite3_blob_close(m_blob);
    }
    PieceMatcher(const PieceMatcher &) = delete;
    PieceMatcher &operator=(const PieceMatcher &) = delete;

    // Whether the piece's bytes are LIKE `pattern`; nullopt when they
    // cannot be read (then the whole text is to be matched instead).
    std::optional<bool> matches(const Candidate &c, const QByteArray &pattern)
    {
        if (!m_like && sqlite3_prepare_v2(m_db, "SELECT ? LIKE ?", -1, &m_like, nullptr) != SQLITE_OK)
            throw AppError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        const int rc = m_blob ? sqlite3_blob_reopen(m_blob, c.id)
                              : sqlite3_blob_open(m_db, "main", "NormalizedContent", "Content", c.id, 0, &m_blob);
        if (rc != SQLITE_OK) {
            sqlite3_blob_close(m_blob);
            m_blob = nullptr;
            return std::nullopt;
        }
        if (c.start < 0 || c.start + c.length > sqlite3_blob_bytes(m_blob))
            return std::nullopt;
        m_bytes.resize(size_t(c.length));
        if (sqlite3_blob_read(m_blob, m_bytes.data(), int(c.length), int(c.start)) != SQLITE_OK)
            return std::nullopt;
        sqlite3_bind_text(m_like, 1, m_bytes.data(), int(m_bytes.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_like, 2, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        const int step = sqlite3_step(m_like);
        const bool match = step == SQLITE_ROW && sqlite3_column_int(m_like, 0) == 1;
        sqlite3_reset(m_like);
        if (step != SQLITE_ROW)
            throw AppError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return match;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_like = nullptr;
    sqlite3_blob *m_blob = nullptr;
    std::string m_bytes;
};
} // namespace

struct SearchIndex::Gathered
{
    std::vector<Candidate> candidates;
    // Every match lies inside one piece of its text.
    bool withinPiece = false;
};

bool SearchIndex::gather(sqlite3 *contentDb, const QString &normalizedQuery, const QString &languageCode,
    const std::function<bool()> &cancelled, Gathered &out)
{
    SearchIndex &self = instance();
    SearchSide &side = searchSide();
    if (self.state() != Ready) {
        side.connection.close();
        return false;
    }
    // The trigrams, taken from the text as SQLite will read it (UTF-8),
    // character by character as LIKE compares them, with where they stand
    // (which literal run, which character of it).
    struct Trigram
    {
        QString text;
        int run;
        int at;
    };
    std::vector<Trigram> trigrams;
    const QString pattern = QString::fromUtf8(normalizedQuery.toUtf8());
    const QStringList runs = literalRuns(pattern);
    for (int r = 0; r < runs.size(); ++r) {
        const QList<uint> points = runs.at(r).toUcs4();
        for (qsizetype i = 0; i + 3 <= points.size(); ++i) {
            // FTS5's query parser takes no NUL (a pasted one ends the
            // phrase): such trigrams are left out, which only lets more
            // candidates through; the exact LIKE decides. A query's own
            // text must never look like damage to the index.
            if (points.at(i) == 0 || points.at(i + 1) == 0 || points.at(i + 2) == 0)
                continue;
            trigrams.push_back(
                {QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + i), 3), r,
                    int(i)});
        }
    }
    if (trigrams.empty())
        return false;
    // A pattern longer than SQLite takes fails the scan; it fails here too.
    if ((u'%' + normalizedQuery + u'%').toUtf8().size()
        > sqlite3_limit(contentDb, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
        return false;
    {
        QMutexLocker lock(&self.m_versionMutex);
        if (self.m_readyVersion.isEmpty() || self.m_readyVersion != versionOf(contentDb))
            return false;
    }
    // The scan goes through the language rows in their order; with one
    // language row for the code that is rowid order, which candidates keep.
    const QList<Row> languages = Sql::query(
        contentDb, QStringLiteral("SELECT Id FROM Language WHERE UniqueSeoCode = ?"), {languageCode});
    if (languages.size() != 1 || !RowValue::isInteger(languages.first().value(QStringLiteral("Id"))))
        return false;
    const qint64 language = languages.first().value(QStringLiteral("Id")).toLongLong();
    const QString table = QStringLiteral("tri_%1").arg(language);

    std::vector<Candidate> &candidates = out.candidates;
    qint64 rows = 0;
    qint64 candidateRows = 0;
    bool &withinPiece = out.withinPiece;
    try {
        const quint64 generation = g_generation.load();
        if (!side.connection.db || side.generation != generation) {
            side.connection.close();
            side.vocabularies.clear();
            openOrThrow(side.connection, indexPath(), SQLITE_OPEN_READONLY);
            side.usable
                = single(side.connection.db, QStringLiteral("SELECT value FROM meta WHERE key = 'usable'"))
                == u"1";
            side.overlap
                = single(side.connection.db, QStringLiteral("SELECT value FROM meta WHERE key = 'overlap'"))
                      .toInt();
            side.generation = generation;
        }
        if (!side.usable)
            return false;
        // A match of "%pattern%" has a fixed number of characters unless a
        // "%" stands inside the pattern; when that number is at most the
        // overlap, the match lies whole inside one piece of the text.
        QString inner = pattern;
        while (inner.startsWith(u'%'))
            inner.remove(0, 1);
        while (inner.endsWith(u'%'))
            inner.chop(1);
        withinPiece = !inner.contains(u'%') && inner.toUcs4().size() <= side.overlap;

        rows = single(side.connection.db, QStringLiteral("SELECT value FROM meta WHERE key = ?"),
            {QStringLiteral("rows_%1").arg(language)})
                   .toLongLong();
        // No table: the language has no index rows, so nothing matches.
        if (rows > 0) {
            if (!side.vocabularies.contains(language)) {
                Sql::execute(side.connection.db,
                    QStringLiteral("CREATE VIRTUAL TABLE temp.terms_%1 USING fts5vocab(main, %2, 'row')")
                        .arg(language)
                        .arg(table));
                side.vocabularies.insert(language);
            }
            // The rarest trigrams by the index's own counts.
            std::vector<std::pair<qint64, const Trigram *>> ranked;
            const QString vocabulary
                = QStringLiteral("SELECT doc FROM temp.terms_%1 WHERE term = ?").arg(language);
            QHash<QString, qint64> counted;
            for (const Trigram &t : trigrams) {
                auto it = counted.constFind(t.text);
                if (it == counted.constEnd())
                    it = counted.insert(
                        t.text, single(side.connection.db, vocabulary, {t.text.toLower()}).toLongLong());
                ranked.push_back({*it, &t});
            }
            std::stable_sort(
                ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            // Looked up together, the trigrams must all stand in one piece
            // of any text that matches: any of the pattern's when the match
            // fits in a piece, else only trigrams of one run that fit in
            // the overlap together (the part of a match that holds them
            // then lies inside one piece).
            QStringList phrases;
            const Trigram &first = *ranked.front().second;
            int from = first.at;
            int to = first.at + 3;
            for (const auto &[count, t] : ranked) {
                if (phrases.size() == kTrigramsLooked)
                    break;
                const QString p = phrase(t->text);
                if (phrases.contains(p))
                    continue;
                if (!withinPiece && !phrases.isEmpty()
                    && (t->run != first.run || qMax(to, t->at + 3) - qMin(from, t->at) > side.overlap))
                    continue;
                from = qMin(from, t->at);
                to = qMax(to, t->at + 3);
                phrases.append(p);
            }
            qint64 lastId = 0;
            Sql::forEach(side.connection.db,
                QStringLiteral("SELECT p.id AS i, p.start AS s, p.length AS n FROM %1 JOIN piece_%2 p"
                               " ON p.c = %1.rowid WHERE %1 MATCH ? ORDER BY %1.rowid")
                    .arg(table)
                    .arg(language),
                {phrases.join(QStringLiteral(" AND "))}, [&](const Row &r) {
                    const QVariant start = r.value(QStringLiteral("s"));
                    const Candidate c{r.value(QStringLiteral("i")).toLongLong(),
                        start.isNull() ? -1 : start.toLongLong(), r.value(QStringLiteral("n")).toLongLong()};
                    // A piece the build cannot have written is damage, found
                    // before any hit is handed on.
                    if (!start.isNull()
                        && (c.start < 0 || c.length < 0 || c.start > std::numeric_limits<int>::max()
                            || c.length > std::numeric_limits<int>::max() - c.start))
                        throw AppError(QStringLiteral("a piece out of range in row %1").arg(c.id));
                    // The build writes the pieces in the order of the rows: a
                    // row before the last one would give its hit out of the
                    // scan's order, or twice.
                    if (candidateRows > 0 && c.id < lastId)
                        throw AppError(QStringLiteral("pieces out of order at row %1").arg(c.id));
                    if (candidates.empty() || c.id != lastId)
                        ++candidateRows;
                    lastId = c.id;
                    // Without a bound on the match, a row is checked whole,
                    // once.
                    if (withinPiece)
                        candidates.push_back(c);
                    else if (candidates.empty() || candidates.back().id != c.id)
                        candidates.push_back({c.id, -1, 0});
                    return !(cancelled && cancelled());
                });
        }
    } catch (const AppError &e) {
        // Any failure of the index while answering: this query is answered
        // by the scan, and the index is built again.
        side.connection.close();
        ConsoleLog::write(QStringLiteral("Search index: ") + e.message());
        QMetaObject::invokeMethod(
            &self, [&self] { self.markDamaged(); }, Qt::QueuedConnection);
        return false;
    } catch (const std::exception &e) {
        side.connection.close();
        ConsoleLog::write(QStringLiteral("Search index: ") + QString::fromUtf8(e.what()));
        QMetaObject::invokeMethod(
            &self, [&self] { self.markDamaged(); }, Qt::QueuedConnection);
        return false;
    }
    if (rows > 0 && double(candidateRows) > kMaxCandidateShare * double(rows))
        return false;
    return true;
}

bool SearchIndex::forEachRowWithWords(sqlite3 *contentDb, const QStringList &words,
    const QString &languageCode, const std::function<bool()> &cancelled, QStringList &unanswered,
    const std::function<bool(const WordRow &)> &each)
{
    struct Word
    {
        Gathered gathered;
        QByteArray like;
        size_t next = 0; // the first of its pieces not passed yet
    };
    // The words the index answers for, and the rows every one of them may
    // be in (intersected as they come; no row left, no word gathered more).
    std::vector<Word> narrowing;
    std::vector<qint64> ids;
    unanswered.clear();
    for (const QString &w : words) {
        Word word;
        if (!gather(contentDb, w, languageCode, cancelled, word.gathered)) {
            unanswered.append(w); // too short or too common to narrow anything
            continue;
        }
        // A word longer than the pieces share may run across two of them:
        // it narrows the rows, and is matched in the whole text.
        if (!word.gathered.withinPiece)
            unanswered.append(w);
        word.like = (u'%' + w + u'%').toUtf8();
        std::vector<qint64> own;
        for (const Candidate &c : word.gathered.candidates)
            if (own.empty() || own.back() != c.id)
                own.push_back(c.id);
        if (narrowing.empty()) {
            ids = std::move(own);
        } else {
            std::vector<qint64> both;
            std::set_intersection(ids.cbegin(), ids.cend(), own.cbegin(), own.cend(), std::back_inserter(both));
            ids = std::move(both);
        }
        narrowing.push_back(std::move(word));
        if (ids.empty())
            return true; // no row holds them all
    }
    if (narrowing.empty())
        return false;

    // Each word that lies inside one piece is looked for in the row's
    // pieces that may hold it (a match in a piece is one in the text, and
    // every match in the text lies inside one of them).
    Sql::ScopedStatementCache cache(contentDb);
    PieceMatcher matcher(contentDb);
    for (const qint64 id : ids) {
        if (cancelled && cancelled())
            break;
        bool holds = true;
        bool checked = true;
        for (Word &word : narrowing) {
            const std::vector<Candidate> &pieces = word.gathered.candidates;
            while (word.next < pieces.size() && pieces[word.next].id < id)
                ++word.next;
            if (!word.gathered.withinPiece || !holds || !checked)
                continue;
            bool found = false;
            for (size_t at = word.next; at < pieces.size() && pieces[at].id == id && !found; ++at) {
                const std::optional<bool> match = matcher.matches(pieces[at], word.like);
                if (!match)
                    checked = false;
                found = match.value_or(false);
            }
            if (!found && checked)
                holds = false;
        }
        if (holds && !each({id, checked}))
            break;
    }
    return true;
}

bool SearchIndex::forEachCandidate(sqlite3 *contentDb, const QString &normalizedQuery,
    const QString &languageCode, const std::function<bool()> &cancelled, const QString &columns,
    const std::function<bool(const Row &)> &each)
{
    Gathered gathered;
    if (!gather(contentDb, normalizedQuery, languageCode, cancelled, gathered))
        return false;
    const std::vector<Candidate> &candidates = gathered.candidates;

    g_answered.fetch_add(1);
    // Each candidate is matched again exactly as the scan matches it: the
    // whole text with the scan's statement, or the piece that may hold the
    // match with the same LIKE on the same connection (a match inside the
    // piece is one in the text, and any match in the text lies inside one
    // of its pieces).
    const QString sql = QStringLiteral("SELECT ") + columns
        + QStringLiteral(" FROM NormalizedContent nc JOIN Language l ON nc.LanguageId = l.Id"
                         " WHERE nc.Id = ? AND l.UniqueSeoCode = ?");
    const QString like = u'%' + normalizedQuery + u'%';
    const QString wholeSql = sql + QStringLiteral(" AND nc.Content LIKE ?");
    const QByteArray likeUtf8 = like.toUtf8();
    Sql::ScopedStatementCache cache(contentDb);
    PieceMatcher matcher(contentDb);

    bool go = true;
    qint64 doneId = 0;
    bool anyDone = false;
    for (const Candidate &c : candidates) {
        if (!go || (cancelled && cancelled()))
            break;
        // The pieces of a row come one after another; once it is decided,
        // the rest of them are passed over.
        if (anyDone && c.id == doneId)
            continue;
        std::optional<bool> match;
        if (c.start >= 0)
            match = matcher.matches(c, likeUtf8);
        if (match == false)
            continue;
        anyDone = true;
        doneId = c.id;
        if (match)
            Sql::forEach(contentDb, sql, {c.id, languageCode}, [&](const Row &r) {
                go = each(r);
                return go;
            });
        else
            Sql::forEach(contentDb, wholeSql, {c.id, languageCode, like}, [&](const Row &r) {
                go = each(r);
                return go;
            });
    }
    return true;
}
