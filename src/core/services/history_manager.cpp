#include "services/history_manager.h"

#include "config/preferences.h"
#include "helper/app_error.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPromise>
#include <QSettings>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace {

// One list as kept: the pages and their stored texts side by side, so that
// a write does not turn every page into text again.
struct List
{
    QList<PageState> pages;
    QStringList texts;

    void prepend(const PageState &s)
    {
        pages.prepend(s);
        texts.prepend(s.toJson());
    }
    void truncate(qsizetype n)
    {
        if (pages.size() > n) {
            pages.resize(n);
            texts.resize(n);
        }
    }
    bool removePage(const QString &type, const QString &id)
    {
        bool removed = false;
        for (qsizetype i = pages.size() - 1; i >= 0; --i) {
            if (pages[i].samePage(type, id)) {
                pages.removeAt(i);
                texts.removeAt(i);
                removed = true;
            }
        }
        return removed;
    }
};

// What the store's thread keeps for the store it was last pointed at. Only
// that thread touches it.
struct State
{
    quint64 generation = 0;
    bool opened = false;
    QString location;
    std::unique_ptr<QSettings> settings;
    std::optional<List> history;
    std::optional<List> bookmarks;

    void pointAt(quint64 g, const QString &where)
    {
        if (opened && generation == g)
            return;
        // The objects of a QSettings belong to the thread that made them:
        // this one is made, used and dropped on the store's thread.
        settings = Preferences::open(where);
        generation = g;
        location = where;
        history.reset();
        bookmarks.reset();
        opened = true;
    }

    List &list(const QString &key)
    {
        std::optional<List> &slot = key == HistoryManager::kHistoryKey ? history : bookmarks;
        if (!slot) {
            List l;
            for (const QString &text : settings->value(key).toStringList()) {
                try {
                    l.pages.append(PageState::fromJson(text));
                    l.texts.append(text);
                } catch (const std::exception &) {
                    // An unreadable entry is skipped and dropped at the next write.
                }
            }
            if (key == HistoryManager::kHistoryKey)
                l.truncate(HistoryManager::kMaxHistory);
            slot = std::move(l);
        }
        return *slot;
    }

    void write(const QString &key)
    {
        QString error;
        if (!Preferences::writeThrough(settings, location, key, list(key).texts, &error))
            throw AppError(QStringLiteral("Error saving ") + key + QStringLiteral(": ") + error);
    }

    void close()
    {
        settings.reset();
        history.reset();
        bookmarks.reset();
        opened = false;
    }
};

// The store's thread and the object that receives its work there. Calls
// queued to one object are delivered in the order they were queued, so
// operations run one after another in the order they were started.
struct Worker
{
    QThread thread;
    QObject receiver;
    State state;
};

QMutex g_workerMutex;
Worker *g_worker = nullptr;

// Ends the store's thread after the work queued before; registered to run
// when the application object goes away, so nothing queued is lost at exit.
void stopWorker()
{
    Worker *w = nullptr;
    {
        QMutexLocker lock(&g_workerMutex);
        w = std::exchange(g_worker, nullptr);
    }
    if (!w)
        return;
    // Queued behind everything queued before, so that all of it is done
    // when the thread's loop ends.
    QMetaObject::invokeMethod(
        &w->receiver,
        [w] {
            w->state.close();
            w->thread.quit();
        },
        Qt::QueuedConnection);
    w->thread.wait();
    delete w;
}

Worker &worker()
{
    QMutexLocker lock(&g_workerMutex);
    if (!g_worker) {
        auto *w = new Worker;
        w->thread.setObjectName(QStringLiteral("history store"));
        w->receiver.moveToThread(&w->thread);
        w->thread.start();
        g_worker = w;
        qAddPostRoutine(stopWorker);
    }
    return *g_worker;
}

// Queues `work` (called with the store's state) behind every operation
// started before it. The store it works on is the one current when it was
// started.
template<typename T, typename Work>
QFuture<T> enqueue(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    Worker &w = worker();
    const quint64 generation = Preferences::generation();
    const QString location = Preferences::location();
    QMetaObject::invokeMethod(
        &w.receiver,
        [&w, promise, generation, location, work = std::move(work)]() mutable {
            try {
                w.state.pointAt(generation, location);
                if constexpr (std::is_void_v<T>)
                    work(w.state);
                else
                    promise->addResult(work(w.state));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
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
    QFuture<void> done = enqueue<void>([key, list](State &s) {
        List &l = s.list(key);
        l.pages.clear();
        l.texts.clear();
        for (const PageState &p : list) {
            l.pages.append(p);
            l.texts.append(p.toJson());
        }
        s.write(key);
    });
    done.waitForFinished(); // rethrows the write's failure
}

void HistoryManager::waitForWrites()
{
    {
        QMutexLocker lock(&g_workerMutex);
        if (!g_worker)
            return; // nothing was ever started
    }
    enqueue<void>([](State &) {}).waitForFinished();
}

QFuture<void> HistoryManager::savePageState(const PageState &state)
{
    return enqueue<void>([state](State &s) {
        List &l = s.list(kHistoryKey);
        l.removePage(state.pageType, state.pageId);
        l.prepend(state);
        l.truncate(kMaxHistory);
        s.write(kHistoryKey);
    });
}

QFuture<QList<PageState>> HistoryManager::getHistory()
{
    return enqueue<QList<PageState>>([](State &s) { return s.list(kHistoryKey).pages; });
}

QFuture<QList<PageState>> HistoryManager::getBookmarks()
{
    return enqueue<QList<PageState>>([](State &s) { return s.list(kBookmarksKey).pages; });
}

QFuture<void> HistoryManager::addBookmark(const PageState &state)
{
    return enqueue<void>([state](State &s) {
        List &l = s.list(kBookmarksKey);
        for (const PageState &p : l.pages)
            if (p.samePage(state.pageType, state.pageId))
                return;
        l.prepend(state);
        s.write(kBookmarksKey);
    });
}

QFuture<void> HistoryManager::removeBookmark(const QString &pageType, const QString &pageId)
{
    return enqueue<void>([pageType, pageId](State &s) {
        s.list(kBookmarksKey).removePage(pageType, pageId);
        s.write(kBookmarksKey);
    });
}

QFuture<bool> HistoryManager::isBookmarked(const QString &pageId)
{
    return enqueue<bool>([pageId](State &s) {
        const QList<PageState> &pages = s.list(kBookmarksKey).pages;
        return std::any_of(pages.begin(), pages.end(),
                           [&](const PageState &p) { return p.samePage(QStringLiteral("Book"), pageId); });
    });
}

QFuture<void> HistoryManager::removeFromHistory(const QString &pageType, const QString &pageId)
{
    return enqueue<void>([pageType, pageId](State &s) {
        s.list(kHistoryKey).removePage(pageType, pageId);
        s.write(kHistoryKey);
    });
}
