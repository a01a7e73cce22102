#pragma once

#include <QFuture>
#include <QString>

struct sqlite3;

// First use of the content database: the packaged asset is copied into the
// databases directory (once, and again when a newer one is packaged), then
// opened. Both classes are stateless fronts;
// the work runs on the database worker.
class DatabaseInitializer
{
public:
    // Runs DatabaseInitializerSqlite3::initializeDatabase() and waits for it.
    static QFuture<void> initializeDatabase();
};

class DatabaseInitializerSqlite3
{
public:
    // Ensures the file exists (copying the asset when it is missing), opens it
    // and yields the connection. Fails with "Failed to initialize database"
    // when the copy fails, or with SQLite's message when the open fails.
    // An existing file that does not open as a database, is shorter than its
    // header says or lacks a table of the content is replaced by the asset
    // first (with a console line); when that fails too, the failure reads
    // "Failed to initialize database: " and the damage.
    static QFuture<sqlite3 *> initializeDatabase();

    // The same, on the calling thread; only the database worker calls it.
    static sqlite3 *initializeNow();
    // Opens the file at `path`, or yields the connection already open there.
    // Only the database worker calls it.
    static sqlite3 *open(const QString &path);

    static QString databasePath(); // <databases directory>/qelna.db
    static QString databasesDirectory();
    // The packaged copy: the file installed beside the program
    // (<prefix>/share/velorin/qelna.db) when there is one, else the copy
    // built into the executable. A packaged copy of a higher version
    // (contentVersion) replaces the one in the databases directory at start.
    static QString assetPath();
    // The version a content database carries (its user_version), or -1.
    static qint64 contentVersion(const QString &path);

    static inline const QString kFileName = QStringLiteral("qelna.db");
    static inline const QString kDefaultAsset = QStringLiteral(":/assets/data/qelna.db");

    // Tests and benchmarks: another asset or directory (empty = default),
    // the number of connections opened so far, and closing them all.
    static void setAssetPath(const QString &path);
    static void setDatabasesDirectory(const QString &path);
    static int openCount();
    static void closeAll(); // on the database worker, after every queued task

private:
    static void copyAsset(const QString &target);
};
