#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// Writes a content database: the tables of the program's content schema
// (strict: required columns NOT NULL, every column checked for its kind),
// rows through prepared statements, then the indexes the catalogue's
// statements use. Written to "<path>.part" and renamed when complete.
class ContentDatabase
{
public:
    explicit ContentDatabase(const QString &path);
    ~ContentDatabase();
    ContentDatabase(const ContentDatabase &) = delete;
    ContentDatabase &operator=(const ContentDatabase &) = delete;

    // Inserts one row; `values` in the table's column order. Returns the rowid.
    qint64 insert(const QString &table, const QVariantList &values);

    // Adds the indexes, checks the schema against the program's description,
    // compacts the file (unless `compact` is false: a large file written
    // once has nothing to reclaim) and moves it into place. Throws AppError
    // on any failure.
    // `version` is stored as the file's user_version: a program whose
    // packaged content has a higher one replaces a user's older copy.
    void finish(bool compact = true, int version = 0);

    sqlite3 *handle() const { return m_db; }

    // The indexes that serve the catalogue's statements.
    static QStringList indexStatements();

private:
    sqlite3_stmt *statementFor(const QString &table);

    QString m_path;
    QString m_partPath;
    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
    qint64 m_pending = 0;
};
