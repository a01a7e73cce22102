#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFuture>
#include <QThread>

// Runs the event loop until `future` is finished (continuations on the
// interface thread need it) or `timeoutMs` passes; true when finished.
template <typename T> bool waitForFuture(const QFuture<T> &future, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!future.isFinished())
            QThread::msleep(1);
    }
    return future.isFinished();
}
