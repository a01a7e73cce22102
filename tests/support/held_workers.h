#pragma once

#include "data/database_helper.h"

#include <QSemaphore>
#include <QThreadPool>
#include <memory>
#include <utility>

// Keeps workers busy with a task that waits, so that work queued behind it
// waits too: the moment between two steps of a screen's loading can then
// be looked at. Let go by release() or at the end of the scope.
class HeldWorkers
{
public:
    // Every thread of the global pool (background folding, markers...).
    static HeldWorkers globalPool()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        HeldWorkers held(pool->maxThreadCount());
        for (int i = 0; i < held.m_count; ++i)
            pool->start([gate = held.m_gate] { gate->acquire(); });
        return held;
    }
    // The database worker: statements queued from now on wait.
    static HeldWorkers databaseWorker()
    {
        HeldWorkers held(1);
        DatabaseHelper::instance().run<int>([gate = held.m_gate](sqlite3 *) {
            gate->acquire();
            return 0;
        });
        return held;
    }

    HeldWorkers(HeldWorkers &&other) noexcept
        : m_gate(std::move(other.m_gate)), m_count(std::exchange(other.m_count, 0))
    {
    }
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;
    ~HeldWorkers() { release(); }

    void release()
    {
        if (m_count > 0)
            m_gate->release(std::exchange(m_count, 0));
    }

private:
    explicit HeldWorkers(int count) : m_gate(std::make_shared<QSemaphore>()), m_count(count) {}

    std::shared_ptr<QSemaphore> m_gate;
    int m_count = 0;
};
