#pragma once

#include "helper/app_error.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <exception>
#include <type_traits>

// Continuations that belong to an object (a screen's controller, an item):
//
//     whenFinished(this, DatabaseHelper::instance().getPost(id),
//         [this](const Post &post) { ... },                // the value
//         [this](const QString &message) { ... });         // or the failure
//
// Both run on the receiver's thread (the interface thread for every
// controller), after the future has finished, and neither runs once the
// receiver is gone: the watcher that waits for the future is the
// receiver's child and dies with it, on the receiver's own thread, so
// closing a screen while its data is on the way simply drops the answer.
// QFuture::then(context, ...) of Qt 6.4 does not promise that (it asserts,
// and checks the context from the thread that finished the future).
//
// The failure handler takes the failure's message (AppError::message(),
// what() of other exceptions, "Canceled" for a canceled future) or
// nothing; it also gets what the value handler throws, as .onFailed did
// after .then. Without a failure handler, failures are dropped.
template <typename T, typename OnValue, typename OnError>
void whenFinished(QObject *receiver, const QFuture<T> &future, OnValue onValue, OnError onError)
{
    auto *watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
        [watcher, onValue = std::move(onValue), onError = std::move(onError)]() mutable {
            watcher->deleteLater();
            QFuture<T> done = watcher->future();
            QString message;
            try {
                if (done.isCanceled()) {
                    done.waitForFinished(); // throws what the future carries
                    message = QStringLiteral("Canceled");
                } else if constexpr (std::is_void_v<T>) {
                    onValue();
                    return;
                } else {
                    onValue(done.result());
                    return;
                }
            } catch (const AppError &e) {
                message = e.message();
            } catch (const std::exception &e) {
                message = QString::fromUtf8(e.what());
            } catch (...) {
                message = QStringLiteral("Unknown failure");
            }
            if constexpr (std::is_invocable_v<OnError, const QString &>)
                onError(message);
            else
                onError();
        });
    watcher->setFuture(future);
}

template <typename T, typename OnValue>
void whenFinished(QObject *receiver, const QFuture<T> &future, OnValue onValue)
{
    whenFinished(receiver, future, std::move(onValue), [] {});
}
