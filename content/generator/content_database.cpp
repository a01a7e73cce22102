/*
 * Builds an SQLite file in one pass and puts it in place only when it is complete. The constructor
 * creates the tables in a ".part" file and opens a transaction, insert() adds rows through one
 * cached statement per table, and finish() adds the indexes, checks the columns, closes the file
 * and renames it. A transaction stays open between these calls, since both insert() and finish()
 * issue a COMMIT. After finish() has closed the handle the object takes no more rows; destroyed
 * before that, it deletes the partial file.
 */
#include "content_database.h"

#include "data/content_schema.h"
#include "data/sql.h"
#include "helper/app_error.h"

#include <QFile>
#include <QVarLengthArray>
#include <sqlite3.h>

namespace {
// Takes SQLite's message for the latest failed call on this connection, so it has to be called
// before another call replaces that message.
[[noreturn]] void fail(sqlite3 *db, const QString &what)
{
    throw AppError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
}
}

ContentDatabase::ContentDatabase(const QString &path) : m_path(path), m_partPath(path + QStringLiteral(".part"))
{
    // A file left by an interrupted run would otherwise be opened with its old tables and rows in
    // it.
    QFile::remove(m_partPath);
    if (sqlite3_open_v2(m_partPath.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        fail(m_db, m_partPath);
    // A build artefact written once: no journal needed while it is made.
    Sql::execute(m_db, QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA page_size = 4096;"));
    Sql::execute(m_db, ContentSchema::createStatements(true));
    // Without this each insert would be a transaction of its own, and the first COMMIT would fail
    // for want of one to end.
    Sql::execute(m_db, QStringLiteral("BEGIN"));
}

ContentDatabase::~ContentDatabase()
{
    // Statements go first: sqlite3_close refuses to close a connection that still has prepared
    // ones.
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    // finish() sets the handle to null once the file is closed, so a handle here means the build
    // was broken off.
    if (m_db) {
        sqlite3_close(m_db);
        QFile::remove(m_partPath); // not finished: leave nothing half-made
    }
}

sqlite3_stmt *ContentDatabase::statementFor(const QString &table)
{
    if (sqlite3_stmt *s = m_statements.value(table))
        return s;
    // Names come from the schema in its column order, which is why insert() can bind values by
    // position. A table T with columns a and b gives INSERT INTO "T" ("a","b") VALUES (?,?).
    for (const ContentSchema::Table &t : ContentSchema::tables()) {
        if (t.name != table)
            continue;
        QStringList names, marks;
        for (const auto &c : t.columns) {
            names << u'"' + c.name + u'"';
            marks << QStringLiteral("?");
        }
        const QByteArray sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(table, names.join(u','), marks.join(u','))
                                   .toUtf8();
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
            fail(m_db, table);
        m_statements.insert(table, s);
        return s;
    }
    throw AppError(QStringLiteral("no table ") + table);
}

qint64 ContentDatabase::insert(const QString &table, const QVariantList &values)
{
    sqlite3_stmt *s = statementFor(table);
    // Too few values would leave the last parameters NULL without an error from SQLite, so the
    // count is compared first.
    if (values.size() != sqlite3_bind_parameter_count(s))
        throw AppError(QStringLiteral("%1: %2 values for %3 columns").arg(table).arg(values.size()).arg(sqlite3_bind_parameter_count(s)));
    // The texts stay alive until the row is written, so SQLite need not
    // copy them (the large database's books are megabytes each).
    QVarLengthArray<QByteArray, 16> texts;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        int rc;
        if (!v.isValid()) {
            rc = sqlite3_bind_null(s, i + 1);
        } else if (v.typeId() == QMetaType::QString) {
            // Growing the array may move the QByteArray objects but not the bytes they point to,
            // so pointers bound earlier stay valid. The reference taken below holds only until the
            // next append.
            texts.append(v.toString().toUtf8());
            const QByteArray &u = texts.last();
            rc = sqlite3_bind_text64(s, i + 1, u.constData(), sqlite3_uint64(u.size()), SQLITE_STATIC, SQLITE_UTF8);
        } else {
            // Whatever is neither null nor a string is stored as an integer, so callers pass
            // numbers and flags here, not fractions.
            rc = sqlite3_bind_int64(s, i + 1, v.toLongLong());
        }
        if (rc != SQLITE_OK)
            fail(m_db, table);
    }
    if (sqlite3_step(s) != SQLITE_DONE) {
        // The message is copied before the reset, as later calls on the connection may change it.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(s);
        throw AppError(table + QStringLiteral(": ") + message);
    }
    sqlite3_reset(s);
    // Drops the pointers into `texts`, which is destroyed on return while the statement stays
    // cached.
    sqlite3_clear_bindings(s);
    // Commit in batches so that a large file does not grow one huge transaction.
    if (++m_pending >= 20000) {
        Sql::execute(m_db, QStringLiteral("COMMIT; BEGIN"));
        m_pending = 0;
    }
    // COMMIT and BEGIN insert nothing, so this is still the row written above, even when a batch
    // has just ended.
    return sqlite3_last_insert_rowid(m_db);
}

QStringList ContentDatabase::indexStatements()
{
    return {
        QStringLiteral("CREATE INDEX PostCategory_Language ON PostCategory (LanguageId, ParentId, DisplayOrder)"),
        QStringLiteral("CREATE INDEX PostCategory_Parent ON PostCategory (ParentId, DisplayOrder)"),
        // Covers the category list (every column it reads but the body), so
        // the list never walks the overflow pages of the bodies stored
        // before the later columns of each row.
        QStringLiteral("CREATE INDEX Post_Category ON Post (CategoryId, DisplayOrder, Deleted, Publish, Title,"
                       " CreatedOn, EditedOn, LanguageId, Flags)"),
        QStringLiteral("CREATE INDEX PostFile_Post ON PostFile (PostId)"),
        QStringLiteral("CREATE INDEX TextEntity_Entity ON TextEntity (EntityId, EntityName)"),
        QStringLiteral("CREATE INDEX Book_Author ON Book (AuthorId, DisplayOrder)"),
        QStringLiteral("CREATE INDEX CategoryBook_Category ON CategoryBook (BookCategoryId, DisplayOrder)"),
        QStringLiteral("CREATE INDEX BookCategory_Language ON BookCategory (LanguageId, ParentId, DisplayOrder)"),
        QStringLiteral("CREATE INDEX Author_Language ON Author (LanguageId, DisplayOrder)"),
        QStringLiteral("CREATE INDEX BookContent_Book ON BookContent (BookId)"),
        QStringLiteral("CREATE INDEX BookFile_Book ON BookFile (BookId, DisplayOrder)"),
        QStringLiteral("CREATE INDEX MafatihTopic_Section ON MafatihTopic (MafatihSectionId, DisplayOrder)"),
        QStringLiteral("CREATE INDEX MafatihContent_Topic ON MafatihContent (MafatihTopicId, DisplayOrder)"),
        QStringLiteral("CREATE INDEX NormalizedContent_Language ON NormalizedContent (LanguageId)"),
    };
}

void ContentDatabase::finish(bool compact, int version)
{
    // Open statements would stop the close below; the hash is emptied so that the destructor does
    // not finalize them a second time.
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
    // Ends the last batch. VACUUM cannot run inside a transaction, and indexes made now are built
    // once over full tables instead of being updated with each row.
    Sql::execute(m_db, QStringLiteral("COMMIT"));
    for (const QString &sql : indexStatements())
        Sql::execute(m_db, sql);
    // Runs after the indexes exist, since it gathers the planner's figures about them.
    Sql::execute(m_db, QStringLiteral("ANALYZE"));
    Sql::execute(m_db, QStringLiteral("PRAGMA user_version = %1").arg(version));

    // The file must hold exactly the columns the readers look up.
    for (const ContentSchema::Table &t : ContentSchema::tables()) {
        const QList<Row> info = Sql::query(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {t.name});
        QStringList got, want;
        for (const Row &r : info)
            got << r.value(QStringLiteral("name")).toString();
        for (const auto &c : t.columns)
            want << c.name;
        // Lists are compared with their order, so a column out of place fails as a missing one
        // does.
        if (got != want)
            throw AppError(QStringLiteral("table %1 has columns %2, expected %3")
                               .arg(t.name, got.join(u','), want.join(u',')));
    }
    if (compact)
        Sql::execute(m_db, QStringLiteral("VACUUM"));
    if (sqlite3_close(m_db) != SQLITE_OK)
        fail(m_db, m_partPath);
    m_db = nullptr;
    // QFile::rename does not replace an existing file, so the old one is removed, but not before
    // the new one is closed and checked.
    QFile::remove(m_path);
    if (!QFile::rename(m_partPath, m_path))
        throw AppError(QStringLiteral("cannot move %1 into place").arg(m_path));
}
