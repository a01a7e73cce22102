#include "database_worker.h"

namespace DatabaseWorker {

QThreadPool *pool()
{
    static QThreadPool *p = [] {
        auto *pool = new QThreadPool; // lives for the process, like the connection
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1); // keep the one thread: the connection stays with it
        pool->setObjectName(QStringLiteral("DatabaseWorker"));
        return pool;
    }();
    return p;
}

void waitForIdle()
{
    // Tasks run in queue order: once this one has run, all earlier ones have.
    run([] {}).waitForFinished();
}

} // namespace DatabaseWorker
