#pragma once

#include "models/page_state.h"

#include <QFuture>
#include <QList>
#include <QString>

// The reading history ("page_history", at most 20 pages, newest first) and
// the bookmarks ("page_bookmarks", no limit) in the preferences store, one
// compact JSON text per page.
//
// Every operation runs on one thread of the store's own, never on the
// interface thread, strictly one after another in the order they were
// started, each changing its list and writing it in one step, so that
// overlapping callers (a save on leaving a page while the history screen
// removes an entry) never lose each other's change. The lists are read from
// the store once (again after the store is pointed elsewhere) and kept; a
// history stored longer than its limit is cut to it. Results arrive on the
// futures; whatever is still to be written when the application object goes
// away is written first.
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

    // The readable entries under a key in the store, in stored order;
    // unreadable ones are skipped silently. Reads the store afresh on the
    // calling thread.
    static QList<PageState> readList(const QString &key);
    // Replaces the list under a key, after every operation started before
    // it, and waits until it is written. Throws AppError ("Error saving
    // <key>: <reason>") when the store cannot be written; the operations'
    // futures fail with the same.
    static void writeList(const QString &key, const QList<PageState> &list);
    // Waits until every operation started so far is done.
    static void waitForWrites();
};
