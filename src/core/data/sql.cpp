/*
 * Runs SQLite statements and turns their results into Row values. query, queryTable and the
 * fallback of readTextStart all end in forEach, which obtains a statement, binds the parameters,
 * steps it and converts each column by its stored type. The statement comes from the thread's
 * innermost ScopedStatementCache when that serves the same connection and the statement is not
 * already running; otherwise forEach prepares and finalizes its own. Failures leave as AppError,
 * so cleanup along these paths relies on destructors.
 */
#include "sql.h"

#include "helper/app_error.h"

#include <sqlite3.h>

namespace Sql {

namespace {
// Call this directly after the failing call: SQLite keeps only the latest error message per
// connection.
[[noreturn]] void fail(sqlite3 *db)
{
    throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
}

struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    // Finalizing a null statement does nothing, so an instance that never received one is fine.
    ~Statement() { sqlite3_finalize(stmt); }
};

void bind(sqlite3 *db, sqlite3_stmt *stmt, const QVariantList &params)
{
    // SQLite would run a statement with unbound parameters as if they were NULL, so a count
    // mismatch has to be caught here.
    if (params.size() != sqlite3_bind_parameter_count(stmt))
        throw AppError(QStringLiteral("statement expects %1 parameters, got %2")
                           .arg(sqlite3_bind_parameter_count(stmt))
                           .arg(params.size()));
    // SQLite numbers parameters from 1, the list from 0, hence i + 1 throughout.
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        int rc;
        if (RowValue::isNull(v)) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (RowValue::isInteger(v) || v.typeId() == QMetaType::Bool) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy; b is gone at the end of this
            // branch, before the statement is stepped.
            rc = sqlite3_bind_blob64(stmt, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        } else if (RowValue::isText(v)) {
            const QByteArray u = v.toString().toUtf8();
            rc = sqlite3_bind_text64(
                stmt, i + 1, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            throw AppError(
                QStringLiteral("cannot bind a parameter of type ") + QString::fromLatin1(v.typeName()));
        }
        if (rc != SQLITE_OK)
            fail(db);
    }
}
} // namespace

struct ScopedStatementCache::Entry
{
    sqlite3_stmt *stmt = nullptr;
    // True while a forEach is stepping this statement; a nested run must not rebind or reset it.
    bool inUse = false;
};

namespace {
// The innermost living cache of this thread, null when there is none. Outer ones are reached
// through m_previous.
thread_local ScopedStatementCache *t_cache = nullptr;
}

struct CacheAccess
{
    // A prepared statement from the cache, or null when none applies.
    static ScopedStatementCache::Entry *find(sqlite3 *db, const QString &sql)
    {
        ScopedStatementCache *cache = t_cache;
        if (!cache || cache->m_db != db)
            return nullptr;
        // A reference to the stored pointer: an unknown text inserts null, which the lines below
        // fill in place.
        ScopedStatementCache::Entry *&entry = cache->m_statements[sql];
        if (!entry) {
            entry = new ScopedStatementCache::Entry;
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &entry->stmt, nullptr)
                != SQLITE_OK)
                fail(db);
        }
        // When a row callback runs the same SQL again, the entry is busy; null sends the inner
        // forEach to a statement of its own.
        return entry->inUse ? nullptr : entry;
    }
};

ScopedStatementCache::ScopedStatementCache(sqlite3 *db) : m_db(db), m_previous(t_cache)
{
    t_cache = this;
}

// Caches nest like a stack, so they must end in reverse order of creation, on the thread that
// created them and before their connection is closed.
ScopedStatementCache::~ScopedStatementCache()
{
    t_cache = m_previous;
    for (Entry *e : std::as_const(m_statements)) {
        sqlite3_finalize(e->stmt);
        delete e;
    }
}

void forEach(
    sqlite3 *db, const QString &sql, const QVariantList &params, const std::function<bool(const Row &)> &each)
{
    Statement own;
    sqlite3_stmt *stmt = nullptr;
    ScopedStatementCache::Entry *cached = CacheAccess::find(db, sql);
    if (cached) {
        stmt = cached->stmt;
        cached->inUse = true;
    } else {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &own.stmt, nullptr) != SQLITE_OK)
            fail(db);
        stmt = own.stmt;
    }
    // Text holding only blanks or comments prepares successfully but yields no statement.
    if (!stmt)
        return;
    // A cached statement goes back reset, whatever happens below.
    struct Release
    {
        // Null when forEach prepared its own statement, which Statement finalizes instead. The
        // guard stands before bind so that a throw from there, from a step or from the callback
        // also frees the entry.
        ScopedStatementCache::Entry *entry;
        ~Release()
        {
            if (entry) {
                sqlite3_reset(entry->stmt);
                sqlite3_clear_bindings(entry->stmt);
                entry->inUse = false;
            }
        }
    } release{cached};
    bind(db, stmt, params);

    const int columns = sqlite3_column_count(stmt);
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));

    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(db);
        Row row;
        for (int c = 0; c < columns; ++c) {
            QVariant v;
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                v = qint64(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                v = sqlite3_column_double(stmt, c);
                break;
            case SQLITE_TEXT: {
                // Fetch the text before its byte count: sqlite3_column_text may convert the value,
                // and the count then refers to the UTF-8 form.
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                v = QString::fromUtf8(p, sqlite3_column_bytes(stmt, c));
                break;
            }
            case SQLITE_BLOB: {
                const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt, c));
                v = QByteArray(p, sqlite3_column_bytes(stmt, c));
                break;
            }
            // v stays an invalid QVariant, yet it is still inserted below under the column's name.
            default: // SQLITE_NULL
                break;
            }
            row.insert(names.at(c), v);
        }
        if (!each(row))
            break;
    }
}

QList<Row> query(sqlite3 *db, const QString &sql, const QVariantList &params)
{
    QList<Row> rows;
    forEach(db, sql, params, [&rows](const Row &row) {
        rows.append(row);
        return true;
    });
    return rows;
}

QList<Row> queryTable(sqlite3 *db, const QString &table, const QString &where, const QVariantList &params,
    const QString &orderBy, int limit)
{
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    // A limit of 0 is a real limit and returns no rows; only a negative one drops the clause.
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    return query(db, sql, params);
}

void execute(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases the buffer it came from.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw AppError(message);
    }
}

TextStart readTextStart(sqlite3 *db, const char *table, const char *column, qint64 rowId, int maxUnits)
{
    // A UTF-8 database hands out the first bytes of a text without reading
    // the rest of it; a unit of UTF-16 is at least one byte.
    const int limit = std::max(0, maxUnits);
    QByteArray bytes;
    bool whole = false;
    sqlite3_blob *blob = nullptr;
    // The blob route reads raw stored bytes, which are UTF-8 only if the database encoding is.
    const QList<Row> encoding = query(db, QStringLiteral("PRAGMA encoding"));
    const bool utf8
        = !encoding.isEmpty() && encoding.first().value(QStringLiteral("encoding")).toString() == u"UTF-8";
    // Opening fails for a NULL value or a missing row, among others; the SELECT below then handles
    // these.
    if (utf8 && sqlite3_blob_open(db, "main", table, column, rowId, 0, &blob) == SQLITE_OK) {
        const int size = sqlite3_blob_bytes(blob);
        const int wanted = std::min(size, limit);
        bytes.resize(wanted);
        if (sqlite3_blob_read(blob, bytes.data(), wanted, 0) != SQLITE_OK)
            bytes.clear();
        whole = wanted == size;
        sqlite3_blob_close(blob);
    } else {
        if (blob)
            sqlite3_blob_close(blob);
        const QList<Row> part = query(db,
            QStringLiteral("SELECT substr(%1, 1, ?) AS part, length(%1) AS n FROM %2 WHERE rowid = ?")
                .arg(QString::fromLatin1(column), QString::fromLatin1(table)),
            {limit, rowId});
        // Without a row the result stays empty and whole; a NULL value has a null length, which
        // reads as 0 and so counts as whole too.
        whole = true;
        if (!part.isEmpty()) {
            bytes = part.first().value(QStringLiteral("part")).toString().toUtf8();
            whole = part.first().value(QStringLiteral("n")).toLongLong() <= limit;
        }
    }
    // With "ab\ncdef" and maxUnits 5, five of seven bytes "ab\ncd" are read and cut to "ab". If no
    // line feed was read, lastIndexOf gives -1 and the text becomes empty.
    if (!whole) {
        // Whole lines only: a line feed never stands inside a character.
        bytes.truncate(std::max<qsizetype>(0, bytes.lastIndexOf('\n')));
    }
    return {QString::fromUtf8(bytes), whole};
}

} // namespace Sql
