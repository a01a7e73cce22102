#include "database_initializer.h"

#include "data/content_schema.h"
#include "data/database_worker.h"
#include "helper/app_error.h"
#include "helper/console_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <atomic>
#include <sqlite3.h>

namespace {
QMutex settingsMutex;
QString assetOverride;
QString directoryOverride;
std::atomic<int> opened{0};

// Open connections by path; touched on the database worker only.
QHash<QString, sqlite3 *> &connections()
{
    static QHash<QString, sqlite3 *> c;
    return c;
}

quint32 bigEndian32(const QByteArray &b, int at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
        | quint32(quint8(b[at + 3]));
}

// A file shorter than the size its header records (an interrupted copy, a
// lost tail): the header's page count is trusted only when SQLite marked it
// current.
QString truncation(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray header = file.read(100);
    if (header.size() < 100)
        return QStringLiteral("the file is too short to be a database");
    if (!header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return {}; // SQLite itself names what this is not
    quint32 pageSize = (quint32(quint8(header[16])) << 8) | quint32(quint8(header[17]));
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = bigEndian32(header, 28);
    if (bigEndian32(header, 24) != bigEndian32(header, 92) || pages == 0)
        return {};
    if (file.size() < qint64(pageSize) * pages)
        return QStringLiteral("the file is cut short (%1 of %2 bytes)").arg(file.size()).arg(qint64(pageSize) * pages);
    return {};
}

// What is wrong with the open content database, or "" when it looks whole:
// a cheap look (the header and the list of tables), not a scan.
QString damage(sqlite3 *db, const QString &path)
{
    if (const QString cut = truncation(path); !cut.isEmpty())
        return cut;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr)
        != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return message;
    }
    QSet<QString> present;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        present.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    const QString stepError = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (!stepError.isEmpty())
        return stepError;
    for (const ContentSchema::Table &table : ContentSchema::tables())
        if (!present.contains(table.name))
            return QStringLiteral("no table ") + table.name;
    return {};
}

// The version a content database carries (SQLite's user_version, set when
// it is generated), read from its header: the packaged copy may be a
// resource, which SQLite cannot open. -1 when there is none to read.
qint64 versionOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return -1;
    return qint32(bigEndian32(header, 60));
}

// The content installed beside the program (<prefix>/share/velorin), found
// from the executable's own folder so that a build tree never picks up
// another installation's copy.
QString installedContent()
{
    if (!QCoreApplication::instance())
        return {};
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral("../share/velorin/") + DatabaseInitializerSqlite3::kFileName);
    return QFileInfo(path).isFile() ? QDir::cleanPath(path) : QString();
}

void closeConnection(const QString &path)
{
    if (sqlite3 *db = connections().take(path))
        sqlite3_close(db);
}
}

QFuture<void> DatabaseInitializer::initializeDatabase()
{
    return DatabaseWorker::run([] { DatabaseInitializerSqlite3::initializeNow(); });
}

QFuture<sqlite3 *> DatabaseInitializerSqlite3::initializeDatabase()
{
    return DatabaseWorker::run([] { return initializeNow(); });
}

QString DatabaseInitializerSqlite3::assetPath()
{
    {
        QMutexLocker lock(&settingsMutex);
        if (!assetOverride.isEmpty())
            return assetOverride;
    }
    const QString installed = installedContent();
    return installed.isEmpty() ? kDefaultAsset : installed;
}

qint64 DatabaseInitializerSqlite3::contentVersion(const QString &path)
{
    return versionOfFile(path);
}

QString DatabaseInitializerSqlite3::databasesDirectory()
{
    QMutexLocker lock(&settingsMutex);
    if (!directoryOverride.isEmpty())
        return directoryOverride;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/databases");
}

QString DatabaseInitializerSqlite3::databasePath()
{
    return QDir(databasesDirectory()).absoluteFilePath(kFileName);
}

void DatabaseInitializerSqlite3::setAssetPath(const QString &path)
{
    QMutexLocker lock(&settingsMutex);
    assetOverride = path;
}

void DatabaseInitializerSqlite3::setDatabasesDirectory(const QString &path)
{
    QMutexLocker lock(&settingsMutex);
    directoryOverride = path;
}

int DatabaseInitializerSqlite3::openCount()
{
    return opened.load();
}

sqlite3 *DatabaseInitializerSqlite3::initializeNow()
{
    sqlite3_initialize();
    const QString path = databasePath();
    if (!QFileInfo::exists(path)) {
        try {
            copyAsset(path);
        } catch (const AppError &e) {
            ConsoleLog::write(QStringLiteral("Error copying database: ") + e.message());
            throw AppError(QStringLiteral("Failed to initialize database"));
        }
        return open(path);
    }
    if (connections().contains(path))
        return open(path);

    // A newer program brings newer content: its packaged copy replaces an
    // older one (the file is read-only content; history and preferences
    // live elsewhere). The search index follows, as it is tied to the
    // file it was built from. An older or equal packaged copy changes
    // nothing, and a failed copy leaves the old content in use.
    const qint64 packaged = versionOfFile(assetPath());
    const qint64 installed = versionOfFile(path);
    if (packaged >= 0 && installed >= 0 && packaged > installed) {
        try {
            copyAsset(path);
            ConsoleLog::write(QStringLiteral("The content database was updated (version %1 replaces %2).")
                                  .arg(packaged)
                                  .arg(installed));
        } catch (const AppError &e) {
            ConsoleLog::write(QStringLiteral("Error updating the content database: ") + e.message());
        }
    }

    // The file holds only the packaged content (history and preferences
    // live elsewhere): a damaged one is replaced by the packaged copy.
    QString why;
    try {
        sqlite3 *db = open(path);
        why = damage(db, path);
        if (why.isEmpty())
            return db;
    } catch (const AppError &e) {
        why = e.message();
    }
    closeConnection(path);
    ConsoleLog::write(QStringLiteral("The content database is damaged (") + why
        + QStringLiteral("); replacing it with the packaged copy."));
    try {
        copyAsset(path);
    } catch (const AppError &e) {
        ConsoleLog::write(QStringLiteral("Error copying database: ") + e.message());
        throw AppError(QStringLiteral("Failed to initialize database: ") + why);
    }
    sqlite3 *db = open(path);
    if (const QString still = damage(db, path); !still.isEmpty()) {
        closeConnection(path);
        throw AppError(QStringLiteral("Failed to initialize database: ") + still);
    }
    return db;
}

void DatabaseInitializerSqlite3::copyAsset(const QString &target)
{
    const QString dir = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(dir))
        throw AppError(QStringLiteral("cannot create the directory ") + dir);

    QFile asset(assetPath());
    if (!asset.open(QIODevice::ReadOnly))
        throw AppError(asset.fileName() + QStringLiteral(": ") + asset.errorString());

    // Written to a temporary file beside the target and renamed into place
    // when complete: an interrupted or failed copy never leaves a truncated
    // qelna.db that a later start would open as if it were whole. Copied a
    // slice at a time: a library of gigabytes never sits in memory.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw AppError(target + QStringLiteral(": ") + out.errorString());
    constexpr qint64 kSlice = 1 << 20;
    QByteArray slice;
    for (;;) {
        slice.resize(kSlice);
        const qint64 read = asset.read(slice.data(), kSlice);
        if (read < 0) {
            out.cancelWriting();
            throw AppError(asset.fileName() + QStringLiteral(": ") + asset.errorString());
        }
        if (read == 0)
            break;
        if (out.write(slice.constData(), read) != read) {
            const QString error = out.errorString();
            out.cancelWriting();
            throw AppError(target + QStringLiteral(": ") + error);
        }
    }
    if (!out.commit())
        throw AppError(target + QStringLiteral(": ") + out.errorString());
    ConsoleLog::write(QStringLiteral("Database copied from assets."));
}

sqlite3 *DatabaseInitializerSqlite3::open(const QString &path)
{
    if (sqlite3 *db = connections().value(path))
        return db;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw AppError(message + QStringLiteral(": ") + path);
    }
    ++opened;
    connections().insert(path, db);
    return db;
}

void DatabaseInitializerSqlite3::closeAll()
{
    DatabaseWorker::run([] {
        for (sqlite3 *db : std::as_const(connections()))
            sqlite3_close(db);
        connections().clear();
    }).waitForFinished();
}
