#include "services/history_manager.h"

#include "config/preferences.h"
#include "helper/app_error.h"

#include <QCoreApplication>
#include <QPromise>
#include <QStringList>
#include <exception>
#include <memory>

namespace {

// Queues `work` behind every operation started before it. Calls posted to
// one object on one thread are delivered in the order they were posted, and
// each runs its whole read-change-write without waiting, so operations never
// interleave.
template<typename T, typename Work>
QFuture<T> enqueue(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [promise, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<T>)
                    work();
                else
                    promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

void removePage(QList<PageState> &list, const QString &type, const QString &id)
{
    list.removeIf([&](const PageState &s) { return s.samePage(type, id); });
}

} // namespace

QList<PageState> HistoryManager::readList(const QString &key)
{
    QList<PageState> list;
    const QStringList texts = Preferences::value(key).toStringList();
    for (const QString &text : texts) {
        try {
            list.append(PageState::fromJson(text));
        } catch (const std::exception &) {
            // An unreadable entry is skipped and dropped at the next write.
        }
    }
    return list;
}

void HistoryManager::writeList(const QString &key, const QList<PageState> &list)
{
    QStringList texts;
    texts.reserve(list.size());
    for (const PageState &s : list)
        texts.append(s.toJson());
    if (!Preferences::setValue(key, texts))
        throw AppError(QStringLiteral("Error saving ") + key + QStringLiteral(": ") + Preferences::writeError());
}

QFuture<void> HistoryManager::savePageState(const PageState &state)
{
    return enqueue<void>([state] {
        QList<PageState> list = readList(kHistoryKey);
        removePage(list, state.pageType, state.pageId);
        list.prepend(state);
        if (list.size() > kMaxHistory)
            list.removeLast();
        writeList(kHistoryKey, list);
    });
}

QFuture<QList<PageState>> HistoryManager::getHistory()
{
    return enqueue<QList<PageState>>([] { return readList(kHistoryKey); });
}

QFuture<QList<PageState>> HistoryManager::getBookmarks()
{
    return enqueue<QList<PageState>>([] { return readList(kBookmarksKey); });
}

QFuture<void> HistoryManager::addBookmark(const PageState &state)
{
    return enqueue<void>([state] {
        QList<PageState> list = readList(kBookmarksKey);
        for (const PageState &s : list)
            if (s.samePage(state.pageType, state.pageId))
                return;
        list.prepend(state);
        writeList(kBookmarksKey, list);
    });
}

QFuture<void> HistoryManager::removeBookmark(const QString &pageType, const QString &pageId)
{
    return enqueue<void>([pageType, pageId] {
        QList<PageState> list = readList(kBookmarksKey);
        removePage(list, pageType, pageId);
        writeList(kBookmarksKey, list);
    });
}

QFuture<bool> HistoryManager::isBookmarked(const QString &pageId)
{
    return enqueue<bool>([pageId] {
        const QList<PageState> list = readList(kBookmarksKey);
        return std::any_of(list.begin(), list.end(),
                           [&](const PageState &s) { return s.samePage(QStringLiteral("Book"), pageId); });
    });
}

QFuture<void> HistoryManager::removeFromHistory(const QString &pageType, const QString &pageId)
{
    return enqueue<void>([pageType, pageId] {
        QList<PageState> list = readList(kHistoryKey);
        removePage(list, pageType, pageId);
        writeList(kHistoryKey, list);
    });
}
