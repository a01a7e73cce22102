#pragma once

#include "models/row.h"

#include <QList>
#include <QString>
#include <QVariantList>

struct sqlite3;

// Statements with positional "?" parameters, read into rows. Integers bind as
// integers, texts as texts, null QVariants as NULL; column values come back
// as qint64, QString or null (a REAL as double, a BLOB as QByteArray, which
// the record readers reject). Outside text never becomes part of the SQL.
// Every failure throws AppError with SQLite's message.
namespace Sql {

QList<Row> query(sqlite3 *db, const QString &sql, const QVariantList &params = {});

// SELECT * FROM <table> [WHERE <where>] [ORDER BY <orderBy>] [LIMIT <limit>].
// `table`, `where` and `orderBy` are the program's own texts; values go in
// `params` only.
QList<Row> queryTable(sqlite3 *db, const QString &table, const QString &where = {},
                      const QVariantList &params = {}, const QString &orderBy = {}, int limit = -1);

// Runs statements that yield no rows (one or several, separated by ";").
void execute(sqlite3 *db, const QString &sql);

} // namespace Sql
