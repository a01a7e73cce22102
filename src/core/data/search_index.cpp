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
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <sqlite3.h>

namespace {

QMutex g_directoryMutex;
QString g_directory;

// Candidates above this share of the language's rows: the scan reads
// about as much and needs no lookups, so it answers instead.
constexpr double kMaxCandidateShare = 0.3;
// The rarest trigrams looked up; more narrow little and cost their lists.
constexpr int kTrigramsLooked = 3;
constexpr int kRowsPerTransaction = 1000;
// The layout of the side database; an index of another layout is rebuilt.
constexpr int kFormat = 2;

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
    m_thread = QThread::create([this, contentPath] { build(contentPath); });
    m_thread->setObjectName(QStringLiteral("SearchIndexBuilder"));
    // Idle priority: the build only uses what nothing else wants.
    m_thread->start(QThread::IdlePriority);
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

void SearchIndex::build(const QString &contentPath)
{
    const QString target = indexPath();
    const QString part = target + QStringLiteral(".part");
    try {
        Connection content;
        openOrThrow(content, contentPath, SQLITE_OPEN_READONLY);
        const QString version = versionOf(content.db);

        // A complete index of this very content, and sound: use it.
        if (QFile::exists(target)) {
            bool usable = false;
            try {
                Connection side;
                openOrThrow(side, target, SQLITE_OPEN_READONLY);
                usable = single(side.db, QStringLiteral("SELECT value FROM meta WHERE key = 'version'"))
                        == version
                    && single(side.db, QStringLiteral("SELECT value FROM meta WHERE key = 'complete'"))
                        == QStringLiteral("1")
                    && single(side.db, QStringLiteral("SELECT value FROM meta WHERE key = 'format'"))
                        == QString::number(kFormat)
                    && single(side.db, QStringLiteral("PRAGMA quick_check")) == QStringLiteral("ok");
            } catch (const AppError &) {
                usable = false; // damaged: built again below
            }
            if (usable) {
                {
                    QMutexLocker lock(&m_versionMutex);
                    m_readyVersion = version;
                }
                g_generation.fetch_add(1);
                m_progress = 100;
                setState(Ready);
                return;
            }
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
        QDir().mkpath(directory());
        QFile::remove(part);
        Connection side;
        openOrThrow(side, part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // A half-built file is never used (it is renamed only when whole),
        // so it needs no journal.
        Sql::execute(side.db,
            QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                           "CREATE TABLE meta (key TEXT PRIMARY KEY, value);"));
        const qint64 total
            = single(content.db, QStringLiteral("SELECT count(*) FROM NormalizedContent")).toLongLong();
        // Rows of other kinds than the search reads (a text matched as a
        // number, a language id that is no integer) make the scan fail or
        // match in ways an index of texts cannot follow: then it only scans.
        const bool usable = single(content.db,
                                QStringLiteral("SELECT count(*) FROM NormalizedContent"
                                               " WHERE typeof(Content) NOT IN ('text', 'null')"
                                               " OR typeof(LanguageId) NOT IN ('integer', 'null')"))
            == QStringLiteral("0");

        // One table per language, so that a search only meets rows of its
        // own language and counts trigrams among them. Index only: the
        // texts stay in the content database; no positions, no sizes.
        using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;
        std::map<qint64, StatementPtr> inserts;
        std::map<qint64, qint64> rowsOf;
        auto insertFor = [&](qint64 language) -> sqlite3_stmt * {
            auto it = inserts.find(language);
            if (it != inserts.end())
                return it->second.get();
            const QString table = QStringLiteral("tri_%1").arg(language);
            Sql::execute(side.db,
                QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Content, tokenize = 'trigram',"
                               " detail = none, content = '', columnsize = 0)")
                    .arg(table));
            sqlite3_stmt *insert = nullptr;
            const QByteArray sql
                = QStringLiteral("INSERT INTO %1 (rowid, Content) VALUES (?, ?)").arg(table).toUtf8();
            if (sqlite3_prepare_v2(side.db, sql.constData(), -1, &insert, nullptr) != SQLITE_OK)
                throw AppError(QString::fromUtf8(sqlite3_errmsg(side.db)));
            return inserts.emplace(language, StatementPtr(insert, sqlite3_finalize)).first->second.get();
        };
        sqlite3_stmt *read = nullptr;
        if (sqlite3_prepare_v2(content.db,
                "SELECT Id, Content, LanguageId FROM NormalizedContent WHERE Id > ?"
                " AND typeof(Content) = 'text' AND typeof(LanguageId) = 'integer' ORDER BY Id LIMIT ?",
                -1, &read, nullptr)
            != SQLITE_OK)
            throw AppError(QString::fromUtf8(sqlite3_errmsg(content.db)));
        StatementPtr readGuard(read, sqlite3_finalize);

        qint64 last = std::numeric_limits<qint64>::min();
        qint64 done = 0;
        while (usable) {
            if (m_stop)
                throw AppError(QStringLiteral("stopped"));
            sqlite3_bind_int64(read, 1, last);
            sqlite3_bind_int(read, 2, kRowsPerTransaction);
            Sql::execute(side.db, QStringLiteral("BEGIN"));
            int inChunk = 0;
            int rc;
            while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
                last = sqlite3_column_int64(read, 0);
                const qint64 language = sqlite3_column_int64(read, 2);
                sqlite3_stmt *insert = insertFor(language);
                sqlite3_bind_int64(insert, 1, last);
                sqlite3_bind_text(insert, 2, reinterpret_cast<const char *>(sqlite3_column_text(read, 1)),
                    sqlite3_column_bytes(read, 1), SQLITE_STATIC);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    throw AppError(QString::fromUtf8(sqlite3_errmsg(side.db)));
                sqlite3_reset(insert);
                ++rowsOf[language];
                ++inChunk;
            }
            sqlite3_reset(read);
            if (rc != SQLITE_DONE)
                throw AppError(QString::fromUtf8(sqlite3_errmsg(content.db)));
            Sql::execute(side.db, QStringLiteral("COMMIT"));
            done += inChunk;
            const int percent = total > 0 ? int(qMin<qint64>(99, done * 100 / total)) : 99;
            if (m_progress.exchange(percent) != percent)
                QMetaObject::invokeMethod(
                    this, [this] { emit progressChanged(); }, Qt::QueuedConnection);
            if (inChunk < kRowsPerTransaction)
                break;
        }
        inserts.clear();
        // One segment per table: smaller, and a term's rows in one list.
        for (const auto &[language, rows] : rowsOf) {
            Sql::execute(
                side.db, QStringLiteral("INSERT INTO tri_%1 (tri_%1) VALUES ('optimize')").arg(language));
            Sql::query(side.db, QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"),
                {QStringLiteral("rows_%1").arg(language), rows});
        }
        Sql::query(side.db,
            QStringLiteral(
                "INSERT INTO meta (key, value) VALUES ('version', ?), ('usable', ?), ('format', ?),"
                " ('complete', '1')"),
            {version, usable ? 1 : 0, kFormat});
        side.close();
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

bool SearchIndex::forEachCandidate(sqlite3 *contentDb, const QString &normalizedQuery,
    const QString &languageCode, const std::function<bool()> &cancelled, const QString &columns,
    const std::function<bool(const Row &)> &each)
{
    SearchIndex &self = instance();
    SearchSide &side = searchSide();
    if (self.state() != Ready) {
        side.connection.close();
        return false;
    }
    // The trigrams, taken from the text as SQLite will read it (UTF-8),
    // character by character as LIKE compares them.
    QSet<QString> trigrams;
    const QString pattern = QString::fromUtf8(normalizedQuery.toUtf8());
    for (const QString &run : literalRuns(pattern)) {
        const QList<uint> points = run.toUcs4();
        for (qsizetype i = 0; i + 3 <= points.size(); ++i)
            trigrams.insert(QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + i), 3));
    }
    if (trigrams.isEmpty())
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

    std::vector<qint64> candidates;
    qint64 rows = 0;
    try {
        const quint64 generation = g_generation.load();
        if (!side.connection.db || side.generation != generation) {
            side.connection.close();
            side.vocabularies.clear();
            openOrThrow(side.connection, indexPath(), SQLITE_OPEN_READONLY);
            side.usable
                = single(side.connection.db, QStringLiteral("SELECT value FROM meta WHERE key = 'usable'"))
                == u"1";
            side.generation = generation;
        }
        if (!side.usable)
            return false;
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
            QList<std::pair<qint64, QString>> ranked;
            const QString vocabulary
                = QStringLiteral("SELECT doc FROM temp.terms_%1 WHERE term = ?").arg(language);
            for (const QString &t : std::as_const(trigrams))
                ranked.append({single(side.connection.db, vocabulary, {t.toLower()}).toLongLong(), t});
            std::sort(ranked.begin(), ranked.end());
            QStringList phrases;
            for (qsizetype i = 0; i < ranked.size() && i < kTrigramsLooked; ++i)
                phrases.append(phrase(ranked.at(i).second));
            Sql::forEach(side.connection.db,
                QStringLiteral("SELECT rowid AS r FROM %1 WHERE %1 MATCH ? ORDER BY rowid").arg(table),
                {phrases.join(QStringLiteral(" AND "))}, [&](const Row &r) {
                    candidates.push_back(r.value(QStringLiteral("r")).toLongLong());
                    return !(cancelled && cancelled());
                });
        }
    } catch (const AppError &e) {
        side.connection.close();
        ConsoleLog::write(QStringLiteral("Search index: ") + e.message());
        QMetaObject::invokeMethod(
            &self, [&self] { self.markDamaged(); }, Qt::QueuedConnection);
        return false;
    }
    if (rows > 0 && double(candidates.size()) > kMaxCandidateShare * double(rows))
        return false;

    g_answered.fetch_add(1);
    // Each candidate is matched again exactly as the scan matches it.
    const QString sql = QStringLiteral("SELECT ") + columns
        + QStringLiteral(" FROM NormalizedContent nc JOIN Language l ON nc.LanguageId = l.Id"
                         " WHERE nc.Id = ? AND l.UniqueSeoCode = ? AND nc.Content LIKE ?");
    const QString like = u'%' + normalizedQuery + u'%';
    Sql::ScopedStatementCache cache(contentDb);
    bool go = true;
    for (qint64 id : candidates) {
        if (!go || (cancelled && cancelled()))
            break;
        Sql::forEach(contentDb, sql, {id, languageCode, like}, [&](const Row &r) {
            go = each(r);
            return go;
        });
    }
    return true;
}
