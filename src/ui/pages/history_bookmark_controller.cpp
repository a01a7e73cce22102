#include "history_bookmark_controller.h"

#include "helper/console_log.h"
#include "helper/when_finished.h"
#include "services/history_manager.h"

#include <QFile>
#include <QRegularExpression>

HistoryBookmarkController::HistoryBookmarkController(QObject *parent) : QObject(parent) { }

void HistoryBookmarkController::loadData()
{
    // Overlapping loads (a refresh during a removal) each end by showing
    // what they read; the indicator stays on until the last one is done.
    if (m_pendingLoads++ == 0)
        emit loadingChanged();
    const auto done = [this] {
        if (--m_pendingLoads == 0)
            emit loadingChanged();
    };
    whenFinished(
        this, HistoryManager::getHistory(),
        [this, done](const QList<PageState> &history) {
            whenFinished(
                this, HistoryManager::getBookmarks(),
                [this, history, done](const QList<PageState> &bookmarks) {
                    m_history.setStates(history);
                    m_bookmarks.setStates(bookmarks);
                    done();
                },
                done);
        },
        done);
}

void HistoryBookmarkController::removeFromHistory(int index)
{
    const QList<PageState> &list = m_history.states();
    if (index < 0 || index >= list.size())
        return;
    const PageState &s = list.at(index);
    // Read again whether or not the write went through: the list shows
    // what the store holds.
    const auto reload = [this] { loadData(); };
    whenFinished(this, HistoryManager::removeFromHistory(s.pageType, s.pageId), reload, reload);
}

void HistoryBookmarkController::removeFromBookmarks(int index)
{
    const QList<PageState> &list = m_bookmarks.states();
    if (index < 0 || index >= list.size())
        return;
    const PageState &s = list.at(index);
    const auto reload = [this] { loadData(); };
    whenFinished(this, HistoryManager::removeBookmark(s.pageType, s.pageId), reload, reload);
}

void HistoryBookmarkController::addBookmark(int historyIndex, bool withCallback)
{
    const QList<PageState> &list = m_history.states();
    if (historyIndex < 0 || historyIndex >= list.size())
        return;
    whenFinished(
        this, HistoryManager::addBookmark(list.at(historyIndex)),
        [this, withCallback] {
            emit bookmarkAdded();
            if (withCallback) {
                ConsoleLog::write(QStringLiteral("🔄 Calling onBookmarkAdded callback"));
                _bookmarkAdded();
            } else {
                ConsoleLog::write(QStringLiteral("❌ onBookmarkAdded is null"));
            }
        },
        // The user asked for it: a bookmark that was not saved is said so,
        // not reported as added.
        [this](const QString &message) { emit bookmarkFailed(message); });
}

QVariantMap HistoryBookmarkController::navigationTarget(int index, bool inBookmarks) const
{
    const QList<PageState> &list = inBookmarks ? m_bookmarks.states() : m_history.states();
    if (index < 0 || index >= list.size())
        return {};
    return navigationTarget(list.at(index));
}

QVariantMap HistoryBookmarkController::navigationTarget(const PageState &state)
{
    // The readers by page type: file and the name of their id input.
    struct Reader
    {
        const char16_t *type;
        const char16_t *file;
        const char *idProperty;
    };
    static const Reader readers[] = {
        {u"Book", u"BookDetailsPage.qml", "bookId"},
        {u"Post", u"PostDetailScreen.qml", "postId"},
        {u"Mafatih", u"MafatihContentPage.qml", "topicId"},
    };
    // A decimal integer, optionally signed, that fits the readers' id.
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!decimal.match(state.pageId).hasMatch())
        return {};
    bool ok = false;
    const int id = state.pageId.trimmed().toInt(&ok);
    if (!ok)
        return {};
    for (const Reader &r : readers) {
        if (state.pageType != QStringView(r.type))
            continue;
        const QString path = QStringLiteral(":/qt/qml/Velorin/") + QStringView(r.file);
        if (!QFile::exists(path))
            return {};
        return {{QStringLiteral("url"), QString(u"qrc" + path)},
            {QStringLiteral("properties"),
                QVariantMap{{QString::fromLatin1(r.idProperty), id},
                    {QStringLiteral("pageType"), state.pageType},
                    {QStringLiteral("initialScrollPosition"), state.scrollPosition}}}};
    }
    return {};
}
