// The prayer-book catalogue: sections, topics and their rows.
#include "data/database_helper.h"
#include "data/sql.h"

QFuture<QList<MafatihSection>> DatabaseHelper::getAllMafatihSections()
{
    return run<QList<MafatihSection>>(
        [](sqlite3 *db) { return MafatihSection::fromMapList(Sql::queryTable(db, QStringLiteral("MafatihSection"))); });
}

QFuture<QList<MafatihTopic>> DatabaseHelper::getTopicsBySectionId(qint64 sectionId)
{
    return run<QList<MafatihTopic>>([sectionId](sqlite3 *db) {
        return MafatihTopic::fromMapList(Sql::queryTable(db, QStringLiteral("MafatihTopic"),
                                                         QStringLiteral("MafatihSectionId = ?"), {sectionId},
                                                         QStringLiteral("DisplayOrder ASC")));
    });
}

QFuture<std::optional<MafatihTopic>> DatabaseHelper::getMafatihTopicById(qint64 topicId)
{
    return run<std::optional<MafatihTopic>>([topicId](sqlite3 *db) {
        return RowValue::readFirst(
            Sql::queryTable(db, QStringLiteral("MafatihTopic"), QStringLiteral("Id = ?"), {topicId}),
            &MafatihTopic::fromMap);
    });
}

QFuture<std::optional<MafatihTopic>> DatabaseHelper::getNextTopic(const MafatihTopic &topic)
{
    const qint64 section = topic.MafatihSectionId;
    const qint64 order = topic.DisplayOrder;
    return run<std::optional<MafatihTopic>>([section, order](sqlite3 *db) {
        return RowValue::readFirst(
            Sql::queryTable(db, QStringLiteral("MafatihTopic"),
                QStringLiteral("MafatihSectionId = ? AND DisplayOrder > ? AND Type = 1"),
                {section, order}, QStringLiteral("DisplayOrder"), 1),
            &MafatihTopic::fromMap);
    });
}

QFuture<std::optional<MafatihTopic>> DatabaseHelper::getPreviousTopic(const MafatihTopic &topic)
{
    const qint64 section = topic.MafatihSectionId;
    const qint64 order = topic.DisplayOrder;
    return run<std::optional<MafatihTopic>>([section, order](sqlite3 *db) {
        return RowValue::readFirst(
            Sql::queryTable(db, QStringLiteral("MafatihTopic"),
                QStringLiteral("MafatihSectionId = ? AND DisplayOrder < ? AND Type = 1"),
                {section, order}, QStringLiteral("DisplayOrder DESC"), 1),
            &MafatihTopic::fromMap);
    });
}

QFuture<QList<MafatihContent>> DatabaseHelper::getContentsByTopicId(qint64 topicId)
{
    return run<QList<MafatihContent>>([topicId](sqlite3 *db) {
        return MafatihContent::fromMapList(Sql::queryTable(db, QStringLiteral("MafatihContent"),
                                                           QStringLiteral("MafatihTopicId = ?"), {topicId},
                                                           QStringLiteral("DisplayOrder")));
    });
}

QFuture<QList<MafatihTopic>> DatabaseHelper::searchMafatihTopics(const QString &text)
{
    // The text as typed: "%" and "_" in it act as wildcards, as LIKE does.
    const QString pattern = u'%' + text + u'%';
    // Each topic once, when its title or any of its rows' text or
    // translation matches: the same topics as joining the rows and grouping
    // by topic, but the rows of a topic are read only until the first match
    // (a common text answers 3-4 times sooner on a large book). Topics of
    // equal order come by Id, as the grouping gave them.
    return run<QList<MafatihTopic>>([pattern](sqlite3 *db) {
        return MafatihTopic::fromMapList(
            Sql::query(db,
                       QStringLiteral("SELECT t.* FROM MafatihTopic t"
                                      " WHERE t.Text LIKE ? OR EXISTS (SELECT 1 FROM MafatihContent c"
                                      " WHERE c.MafatihTopicId = t.Id AND (c.Text LIKE ? OR c.Translate LIKE ?))"
                                      " ORDER BY t.DisplayOrder, t.Id"),
                       {pattern, pattern, pattern}));
    });
}
