/*
 * Opens the content database once and hands the connection out as a future. While the slot is
 * empty, database() queues openOnWorker(), which fills it. Later calls read the slot without
 * taking the lock.
 */
#include "database_helper.h"

#include "data/database_initializer.h"
#include "data/database_worker.h"

DatabaseHelper &DatabaseHelper::instance()
{
    static DatabaseHelper helper;
    return helper;
}

sqlite3 *DatabaseHelper::openOnWorker()
{
    DatabaseHelper &self = instance();
    // An opening queued just as an earlier one finished finds the connection here.
    if (sqlite3 *db = self.m_slot.load())
        return db;
    // Ensures the file and opens it; opening the same path again yields that
    // connection, which the slot then keeps.
    DatabaseInitializerSqlite3::initializeNow();
    sqlite3 *db = DatabaseInitializerSqlite3::open(DatabaseInitializerSqlite3::databasePath());
    self.m_slot.store(db);
    return db;
}

QFuture<sqlite3 *> DatabaseHelper::database()
{
    if (sqlite3 *db = m_slot.load())
        return QtFuture::makeReadyFuture(db);
    QMutexLocker lock(&m_openingMutex);
    // A finished opening is not shared: after a failed one the slot is still null, so the next
    // call tries again.
    if (m_opening.isStarted() && !m_opening.isFinished())
        return m_opening;
    m_opening = DatabaseWorker::run([] { return openOnWorker(); });
    return m_opening;
}

void DatabaseHelper::resetForTesting()
{
    DatabaseHelper &self = instance();
    // Queued work must end before the connection it uses is closed.
    DatabaseWorker::waitForIdle();
    DatabaseInitializerSqlite3::closeAll();
    forgetMafatihSearch();
    self.m_slot.store(nullptr);
    QMutexLocker lock(&self.m_openingMutex);
    self.m_opening = QFuture<sqlite3 *>();
}
