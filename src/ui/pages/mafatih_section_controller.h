#pragma once

#include "models/mafatih_topic.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The topics of one prayer-book section, as its tab shows them: asked for
// again each time the tab is shown, headings and readable topics together
// in display order.
class MafatihSectionController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 sectionId MEMBER m_sectionId NOTIFY sectionIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // True when the query failed or gave no topics ("nothing found").
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
    // MafatihTopicView maps, sorted by display order.
    Q_PROPERTY(QVariantList topics READ topics NOTIFY stateChanged)
public:
    explicit MafatihSectionController(QObject *parent = nullptr) : QObject(parent) { }

    bool loading() const { return m_loading; }
    bool empty() const { return !m_loading && m_topics.isEmpty(); }
    QVariantList topics() const { return m_topics; }
    const QList<MafatihTopic> &topicList() const { return m_topicList; }

    // Queries the section's topics; a reply to an earlier call that comes
    // after a later one is dropped.
    Q_INVOKABLE void load();

    // Stable order by DisplayOrder, ascending.
    static QList<MafatihTopic> sorted(QList<MafatihTopic> topics);

signals:
    void sectionIdChanged();
    void stateChanged();
    // The topics are on hand (or the section turned out empty).
    void loaded();

private:
    void apply(int generation, const QList<MafatihTopic> &topics);

    qint64 m_sectionId = 0;
    bool m_loading = true;
    int m_generation = 0;
    QList<MafatihTopic> m_topicList;
    QVariantList m_topics;
};
