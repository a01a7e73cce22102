/*
 * Builds small SQLite files for tests and points the program's database classes at them. create()
 * writes one file from the content schema plus the caller's SQL. install() resets DatabaseHelper
 * before that file is replaced and sets the folders afterwards; uninstall() resets the helper
 * again and clears those settings.
 */
#include "fixture_database.h"

#include "data/content_schema.h"
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/sql.h"
#include "helper/app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

void FixtureDatabase::create(const QString &path, const QString &sql)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // SQLITE_OPEN_CREATE opens an existing file as it is, so rows of an earlier fixture would
    // remain.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close; SQLite can hand out
        // a handle even when opening fails, and that needs closing too.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw AppError(message);
    }
    try {
        // A throw-away file: no journal, no syncing, one transaction.
        Sql::execute(db, QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN"));
        Sql::execute(db, ContentSchema::createStatements(false));
        Sql::execute(db, sql);
        Sql::execute(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

QString FixtureDatabase::install(const QString &directory, const QString &sql)
{
    DatabaseHelper::resetForTesting();
    const QString databases = QDir(directory).absoluteFilePath(QStringLiteral("databases"));
    const QString path = QDir(databases).absoluteFilePath(DatabaseInitializerSqlite3::kFileName);
    create(path, sql);
    DatabaseInitializerSqlite3::setDatabasesDirectory(databases);
    // Nothing is to be copied; a copy attempt would fail loudly.
    DatabaseInitializerSqlite3::setAssetPath(QDir(directory).absoluteFilePath(QStringLiteral("no-asset.db")));
    return path;
}

QString FixtureDatabase::languages()
{
    // Ends with a semicolon and a newline, so more statements can be appended directly.
    return QStringLiteral("INSERT INTO Language (Id, UniqueSeoCode) VALUES (1, 'fa'), (2, 'ar'), (3, 'en');\n");
}

void FixtureDatabase::uninstall()
{
    DatabaseHelper::resetForTesting();
    DatabaseInitializerSqlite3::setDatabasesDirectory(QString());
    DatabaseInitializerSqlite3::setAssetPath(QString());
}
