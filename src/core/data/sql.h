#pragma once

#include "models/row.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

struct sqlite3;

// Statements with positional "?" parameters, read into rows. Integers bind as
// integers, texts as texts, null QVariants as NULL; column values come back
// as qint64, QString or null (a REAL as double, a BLOB as QByteArray, which
// the record readers reject). Outside text never becomes part of the SQL.
// Every failure throws AppError with SQLite's message.
namespace Sql {

QList<Row> query(sqlite3 *db, const QString &sql, const QVariantList &params = {});

// The same statement, handing each row to `each` as it is stepped; stops
// early (without failing) when `each` returns false. A statement cut by
// sqlite3_interrupt or a progress handler throws like any other failure.
void forEach(sqlite3 *db, const QString &sql, const QVariantList &params,
    const std::function<bool(const Row &)> &each);

// SELECT * FROM <table> [WHERE <where>] [ORDER BY <orderBy>] [LIMIT <limit>].
// `table`, `where` and `orderBy` are the program's own texts; values go in
// `params` only.
QList<Row> queryTable(sqlite3 *db, const QString &table, const QString &where = {},
    const QVariantList &params = {}, const QString &orderBy = {}, int limit = -1);

// While an instance lives, query() and forEach() on its connection, on
// this thread, prepare each statement text once and reuse it (a search
// that runs the same keyed statement for thousands of rows). Statements
// are finalized when it ends.
class ScopedStatementCache
{
public:
    explicit ScopedStatementCache(sqlite3 *db);
    ~ScopedStatementCache();
    ScopedStatementCache(const ScopedStatementCache &) = delete;
    ScopedStatementCache &operator=(const ScopedStatementCache &) = delete;

    struct Entry;

private:
    sqlite3 *m_db;
    ScopedStatementCache *m_previous;
    QHash<QString, Entry *> m_statements;
    friend struct CacheAccess;
};

// Runs statements that yield no rows (one or several, separated by ";").
void execute(sqlite3 *db, const QString &sql);

// The first whole lines of one text value (at most `maxUnits` UTF-16
// units), read without the rest of it where the database allows: the
// start of a long post or book shown while the whole of it is read.
// `table` and `column` are the program's own names; `rowId` the row's
// rowid. A NULL or missing value is an empty, whole text.
struct TextStart
{
    QString text; // whole lines only (no line feed at its end)
    bool whole = false; // the value has nothing more
};
TextStart readTextStart(sqlite3 *db, const char *table, const char *column, qint64 rowId, int maxUnits);

} // namespace Sql
