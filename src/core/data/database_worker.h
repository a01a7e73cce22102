#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

// The one background thread on which every SQLite statement of the content
// database runs. Tasks run one at a time, in the order they were queued, so
// statements execute in the order they were issued and the interface thread
// never waits on SQLite.
namespace DatabaseWorker {

QThreadPool *pool();

template<class F>
auto run(F &&task)
{
    return QtConcurrent::run(pool(), std::forward<F>(task));
}

// Blocks until every queued task has run (tests and benchmarks only).
void waitForIdle();

} // namespace DatabaseWorker
