#include "database_initializer.h"

#include "data/database_worker.h"
#include "helper/app_error.h"
#include "helper/console_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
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
    QMutexLocker lock(&settingsMutex);
    return assetOverride.isEmpty() ? kDefaultAsset : assetOverride;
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
    }
    return open(path);
}

void DatabaseInitializerSqlite3::copyAsset(const QString &target)
{
    const QString dir = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(dir))
        throw AppError(QStringLiteral("cannot create the directory ") + dir);

    QFile asset(assetPath());
    if (!asset.open(QIODevice::ReadOnly))
        throw AppError(asset.fileName() + QStringLiteral(": ") + asset.errorString());
    const QByteArray bytes = asset.readAll();
    if (asset.error() != QFileDevice::NoError)
        throw AppError(asset.fileName() + QStringLiteral(": ") + asset.errorString());

    // Written to a temporary file beside the target and renamed into place
    // when complete: an interrupted or failed copy never leaves a truncated
    // qelna.db that a later start would open as if it were whole.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw AppError(target + QStringLiteral(": ") + out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString error = out.errorString();
        out.cancelWriting();
        throw AppError(target + QStringLiteral(": ") + error);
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
