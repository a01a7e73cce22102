#include "mafatih_search_controller.h"

#include "data/database_helper.h"
#include "helper/when_finished.h"
#include "mafatih_topic_view.h"

#include <QTimer>

MafatihSearchController::MafatihSearchController(QObject *parent)
    : QObject(parent),
      m_search([](const QString &query) { return DatabaseHelper::instance().searchMafatihTopics(query); })
{
    // The book's text is read into memory while the user types the first
    // letters and the 300 ms wait runs, not after it.
    DatabaseHelper::instance().prepareMafatihSearch();
}

QString MafatihSearchController::view() const
{
    if (m_searching)
        return QStringLiteral("searching");
    if (m_text.size() >= kMinimumLength)
        return m_resultList.isEmpty() ? QStringLiteral("none") : QStringLiteral("results");
    return QStringLiteral("hint");
}

void MafatihSearchController::_onSearchChanged(const QString &text)
{
    // The same text again (the cursor moved) starts nothing new.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    if (text.size() < kMinimumLength) {
        // Whatever is still on its way is older than this.
        m_applied = m_issued;
        m_searching = false;
        m_resultList.clear();
        m_results.clear();
        emit stateChanged();
        return;
    }
    _performSearch(text);
}

void MafatihSearchController::_performSearch(const QString &query)
{
    const int sequence = ++m_issued;
    m_searching = true;
    emit stateChanged();
    QTimer::singleShot(kWaitMs, this, [this, sequence, query] {
        if (m_closed || sequence <= m_applied)
            return;
        emit querySent(query);
        whenFinished(
            this, m_search(query),
            [this, sequence](const QList<MafatihTopic> &topics) { finish(sequence, topics); },
            [this, sequence] { finish(sequence, std::nullopt); });
    });
}

void MafatihSearchController::finish(int sequence, const std::optional<QList<MafatihTopic>> &topics)
{
    if (m_closed || sequence <= m_applied)
        return;
    if (topics) {
        m_applied = sequence;
        m_resultList = *topics;
        m_results = MafatihTopicView::toVariantList(m_resultList);
    }
    // Only the newest search ends the progress indicator; a failed one keeps
    // the former results.
    if (sequence == m_issued)
        m_searching = false;
    emit stateChanged();
    if (topics)
        emit resultsApplied();
}

QVariantMap MafatihSearchController::resultAt(int index) const
{
    if (index < 0 || index >= m_resultList.size())
        return {};
    return MafatihTopicView::toVariant(m_resultList.at(index));
}

void MafatihSearchController::close()
{
    m_closed = true;
}
