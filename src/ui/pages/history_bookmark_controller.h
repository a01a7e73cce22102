#pragma once

#include "page_state_list_model.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The history and bookmarks screen's state: both lists as last loaded, and
// what the cards do (remove, bookmark, reopen).
class HistoryBookmarkController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(PageStateListModel *history READ history CONSTANT)
    Q_PROPERTY(PageStateListModel *bookmarks READ bookmarks CONSTANT)
    // True from a load's start until both lists have arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    explicit HistoryBookmarkController(QObject *parent = nullptr);

    PageStateListModel *history() { return &m_history; }
    PageStateListModel *bookmarks() { return &m_bookmarks; }
    bool loading() const { return m_pendingLoads > 0; }

    // Reads the history, then the bookmarks, and shows both.
    Q_INVOKABLE void loadData();
    // Remove the entry at an index of the list as last loaded, then reload.
    Q_INVOKABLE void removeFromHistory(int index);
    Q_INVOKABLE void removeFromBookmarks(int index);
    // The bookmark button of a history card. `withCallback` is whether the
    // card carries the bookmark-added action (history cards do).
    Q_INVOKABLE void addBookmark(int historyIndex, bool withCallback = true);

    // What a tap on a card opens: {"url", "properties"} for a reader that
    // exists, or an empty map (unknown type, an id that is not a decimal
    // integer, a reader this build lacks).
    Q_INVOKABLE QVariantMap navigationTarget(int index, bool inBookmarks) const;
    static QVariantMap navigationTarget(const PageState &state);

    void classBegin() override { }
    void componentComplete() override { loadData(); }

signals:
    void loadingChanged();
    // The bookmark was added (or was there already): the screen says so.
    void bookmarkAdded();
    // The bookmark could not be written; `message` says why.
    void bookmarkFailed(const QString &message);

private:
    void _bookmarkAdded() { loadData(); }

    PageStateListModel m_history;
    PageStateListModel m_bookmarks;
    int m_pendingLoads = 0;
};
