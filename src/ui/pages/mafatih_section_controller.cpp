/*
 * Fetches one section's topics in the background, sorts them and publishes the sorted list and its
 * QML form together; load() starts a query and apply() takes the outcome, success or failure.
 */
#include "mafatih_section_controller.h"

#include "data/database_helper.h"
#include "mafatih_topic_view.h"
#include "helper/when_finished.h"

#include <algorithm>

QList<MafatihTopic> MafatihSectionController::sorted(QList<MafatihTopic> topics)
{
    // Topics with equal DisplayOrder keep the order the query gave them.
    std::stable_sort(topics.begin(), topics.end(),
        [](const MafatihTopic &a, const MafatihTopic &b) { return a.DisplayOrder < b.DisplayOrder; });
    return topics;
}

void MafatihSectionController::load()
{
    const int generation = ++m_generation;
    if (!m_loading) {
        m_loading = true;
        emit stateChanged();
    }
    // A failed query is applied as an empty list, so loading still ends and loaded() is still
    // emitted.
    whenFinished(this, DatabaseHelper::instance().getTopicsBySectionId(m_sectionId),
        [this, generation](const QList<MafatihTopic> &topics) { apply(generation, topics); },
        [this, generation] { apply(generation, {}); });
}

void MafatihSectionController::apply(int generation, const QList<MafatihTopic> &topics)
{
    if (generation != m_generation)
        return;
    m_topicList = sorted(topics);
    m_topics = MafatihTopicView::toVariantList(m_topicList);
    m_loading = false;
    emit stateChanged();
    emit loaded();
}
