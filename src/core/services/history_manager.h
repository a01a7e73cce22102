#pragma once

#include "models/page_state.h"

#include <QFuture>
#include <QList>
#include <QString>

// The reading history ("page_history", at most 20 pages, newest first) and
// the bookmarks ("page_bookmarks", no limit) in the preferences store, one
// compact JSON text per page. Nothing is kept in memory: every operation
// reads the store afresh.
//
// Every operation completes later, on the interface thread, and operations
// run strictly one after another in the order they were started, each
// reading, changing and writing its list in one step, so that overlapping
// callers (a save on leaving a page while the history screen removes an
// entry) never lose each other's change.
class HistoryManager
{
public:
    HistoryManager() = delete;

    static inline const QString kHistoryKey = QStringLiteral("page_history");
    static inline const QString kBookmarksKey = QStringLiteral("page_bookmarks");
    static constexpr int kMaxHistory = 20;

    // Puts the page at the front of the history, replacing its older entry.
    static QFuture<void> savePageState(const PageState &state);
    static QFuture<QList<PageState>> getHistory();
    static QFuture<QList<PageState>> getBookmarks();
    // Adds the page at the front unless it is already bookmarked (then
    // nothing changes, not even its scroll position or time).
    static QFuture<void> addBookmark(const PageState &state);
    static QFuture<void> removeBookmark(const QString &pageType, const QString &pageId);
    // Whether a "Book" page with this id is bookmarked.
    static QFuture<bool> isBookmarked(const QString &pageId);
    static QFuture<void> removeFromHistory(const QString &pageType, const QString &pageId);

    // The readable entries under a key, in stored order; unreadable ones are
    // skipped silently (synchronous; the operations above use it).
    static QList<PageState> readList(const QString &key);
    // Throws AppError ("Error saving <key>: <reason>") when the store
    // cannot be written; the operations' futures then fail with it.
    static void writeList(const QString &key, const QList<PageState> &list);
};
