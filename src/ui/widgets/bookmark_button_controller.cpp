/*
 * Asks the history store once, on completion, whether the page is bookmarked, and adds or removes
 * the bookmark on each toggle. The answers come back through whenFinished and reach QML by way of
 * setBookmarked, which changes the flag and signals it.
 */
#include "bookmark_button_controller.h"

#include "services/history_manager.h"
#include "helper/when_finished.h"

PageState BookmarkButtonController::pageStateFromMap(const QVariantMap &map)
{
    PageState s;
    s.pageType = map.value(QStringLiteral("pageType")).toString();
    s.pageId = map.value(QStringLiteral("pageId")).toString();
    s.scrollPosition = map.value(QStringLiteral("scrollPosition")).toDouble();
    s.title = map.value(QStringLiteral("title")).toString();
    const QVariant subtitle = map.value(QStringLiteral("subtitle"));
    if (subtitle.isValid() && !subtitle.isNull())
        s.subtitle = subtitle.toString();
    const QVariant stamp = map.value(QStringLiteral("timestamp"));
    // A timestamp that is missing or cannot be parsed is replaced by the present time, so the
    // state has one in either case.
    const auto parsed = stamp.isValid() ? IsoDateTime::parse(stamp.toString()) : std::nullopt;
    s.timestamp = parsed ? *parsed : PageState::now();
    return s;
}

void BookmarkButtonController::componentComplete()
{
    whenFinished(this, HistoryManager::isBookmarked(m_pageId), [this](bool answer) { setBookmarked(answer); });
}

void BookmarkButtonController::toggle()
{
    // The flag as it stands now picks the direction: removal needs just the id, while adding
    // stores the whole page state.
    QFuture<void> done = m_bookmarked
                             ? HistoryManager::removeBookmark(QStringLiteral("Book"), m_pageId)
                             : HistoryManager::addBookmark(pageStateFromMap(m_pageState));
    // Flip without reading the store again, once the change is written; a
    // change that was not written leaves the button as it was.
    whenFinished(this, done, [this] { setBookmarked(!m_bookmarked); },
        [this](const QString &message) { emit failed(message); });
}

void BookmarkButtonController::setBookmarked(bool value)
{
    if (m_bookmarked == value)
        return;
    m_bookmarked = value;
    emit bookmarkedChanged();
}
