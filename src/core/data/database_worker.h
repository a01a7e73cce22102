#pragma once

#include <QException>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <type_traits>

// The one background thread on which every SQLite statement of the content
// database runs. Tasks run one at a time, in the order they were queued, so
// statements execute in the order they were issued and the interface thread
// never waits on SQLite.
//
// The futures are made from a promise rather than by QtConcurrent::run: a
// QtConcurrent future lets a thread that waits on it run the queued task
// itself, which would break both the one-thread rule and the order.
namespace DatabaseWorker {

QThreadPool *pool();

namespace detail {
// Runs `body`, which adds the task's results: a failure becomes the
// future's exception, and the future is finished either way.
template <class T, class Body> void settle(QPromise<T> &promise, Body &&body)
{
    try {
        body();
    } catch (const QException &e) {
        promise.setException(e);
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}
} // namespace detail

template <class F> auto run(F task) -> QFuture<std::invoke_result_t<F &>>
{
    using T = std::invoke_result_t<F &>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool()->start([promise, task = std::move(task)]() mutable {
        detail::settle(*promise, [&] {
            if constexpr (std::is_void_v<T>)
                task();
            else
                promise->addResult(task());
        });
    });
    return future;
}

// Like run(), for a task that hands over results as it goes: it is called
// with a function that adds one result, and what it returns is the last.
template <class T, class F> QFuture<T> runInSteps(F task)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool()->start([promise, task = std::move(task)]() mutable {
        detail::settle(*promise, [&] {
            const auto addStep = [&promise](T step) { promise->addResult(std::move(step)); };
            promise->addResult(task(addStep));
        });
    });
    return future;
}

// Blocks until every queued task has run (tests and benchmarks only).
void waitForIdle();

} // namespace DatabaseWorker
