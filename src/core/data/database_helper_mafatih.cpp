// The prayer-book catalogue: sections, topics and their rows.
#include "data/database_helper.h"
#include "data/mafatih_search_index.h"
#include "data/sql.h"
#include "helper/app_error.h"
#include "helper/console_log.h"

QFuture<QList<MafatihSection>> DatabaseHelper::getAllMafatihSections()
{
    return run<QList<MafatihSection>>([](sqlite3 *db) {
        return MafatihSection::fromMapList(Sql::queryTable(db, QStringLiteral("MafatihSection")));
    });
}

QFuture<QList<MafatihTopic>> DatabaseHelper::getTopicsBySectionId(qint64 sectionId)
{
    return run<QList<MafatihTopic>>([sectionId](sqlite3 *db) {
        return MafatihTopic::fromMapList(Sql::queryTable(db, QStringLiteral("MafatihTopic"),
            QStringLiteral("MafatihSectionId = ?"), {sectionId}, QStringLiteral("DisplayOrder ASC")));
    });
}

namespace {

std::optional<MafatihTopic> readTopic(sqlite3 *db, qint64 topicId)
{
    return RowValue::readFirst(
        Sql::queryTable(db, QStringLiteral("MafatihTopic"), QStringLiteral("Id = ?"), {topicId}),
        &MafatihTopic::fromMap);
}

// The nearest readable topic of the section after (or before) an order.
std::optional<MafatihTopic> readNeighbour(sqlite3 *db, qint64 section, qint64 order, bool after)
{
    return RowValue::readFirst(
        Sql::queryTable(db, QStringLiteral("MafatihTopic"),
            after ? QStringLiteral("MafatihSectionId = ? AND DisplayOrder > ? AND Type = 1")
                  : QStringLiteral("MafatihSectionId = ? AND DisplayOrder < ? AND Type = 1"),
            {section, order}, after ? QStringLiteral("DisplayOrder") : QStringLiteral("DisplayOrder DESC"),
            1),
        &MafatihTopic::fromMap);
}

QList<MafatihContent> readContents(sqlite3 *db, qint64 topicId)
{
    return MafatihContent::fromMapList(Sql::queryTable(db, QStringLiteral("MafatihContent"),
        QStringLiteral("MafatihTopicId = ?"), {topicId}, QStringLiteral("DisplayOrder")));
}

} // namespace

QFuture<std::optional<MafatihTopic>> DatabaseHelper::getMafatihTopicById(qint64 topicId)
{
    return run<std::optional<MafatihTopic>>([topicId](sqlite3 *db) { return readTopic(db, topicId); });
}

QFuture<std::optional<MafatihTopic>> DatabaseHelper::getNextTopic(const MafatihTopic &topic)
{
    const qint64 section = topic.MafatihSectionId;
    const qint64 order = topic.DisplayOrder;
    return run<std::optional<MafatihTopic>>(
        [section, order](sqlite3 *db) { return readNeighbour(db, section, order, true); });
}

QFuture<std::optional<MafatihTopic>> DatabaseHelper::getPreviousTopic(const MafatihTopic &topic)
{
    const qint64 section = topic.MafatihSectionId;
    const qint64 order = topic.DisplayOrder;
    return run<std::optional<MafatihTopic>>(
        [section, order](sqlite3 *db) { return readNeighbour(db, section, order, false); });
}

QFuture<QList<MafatihContent>> DatabaseHelper::getContentsByTopicId(qint64 topicId)
{
    return run<QList<MafatihContent>>([topicId](sqlite3 *db) { return readContents(db, topicId); });
}

QFuture<MafatihTopicPage> DatabaseHelper::getMafatihTopicPage(qint64 topicId)
{
    return run<MafatihTopicPage>([topicId](sqlite3 *db) {
        MafatihTopicPage page;
        page.topic = readTopic(db, topicId);
        if (!page.topic)
            return page;
        page.rows = readContents(db, topicId);
        page.next = readNeighbour(db, page.topic->MafatihSectionId, page.topic->DisplayOrder, true);
        page.previous = readNeighbour(db, page.topic->MafatihSectionId, page.topic->DisplayOrder, false);
        return page;
    });
}

namespace {

// The search's text in memory and the connection it was read from; touched
// on the database worker only (and by forgetMafatihSearch() while it idles).
struct MafatihSearchSlot
{
    sqlite3 *db = nullptr;
    bool failed = false;
    std::optional<MafatihSearchIndex> index;
};

MafatihSearchSlot &mafatihSearchSlot()
{
    static MafatihSearchSlot slot;
    return slot;
}

// The index of `db`, built when missing; null when it could not be built
// (a topic that cannot be read): the statement answers instead.
const MafatihSearchIndex *mafatihSearchIndex(sqlite3 *db)
{
    MafatihSearchSlot &slot = mafatihSearchSlot();
    if (slot.db != db) {
        slot = MafatihSearchSlot{db};
        try {
            slot.index = MafatihSearchIndex::build(db);
        } catch (const AppError &e) {
            slot.failed = true;
            ConsoleLog::write(
                QStringLiteral("Prayer-book search: searching by statement (") + e.message() + u')');
        }
    }
    return slot.index ? &*slot.index : nullptr;
}

QList<MafatihTopic> searchMafatihByStatement(sqlite3 *db, const QString &text)
{
    // The text as typed: "%" and "_" in it act as wildcards, as LIKE does.
    const QString pattern = u'%' + text + u'%';
    // Each topic once, when its title or any of its rows' text or
    // translation matches; the rows of a topic are read only until the
    // first match. Topics of equal order come by Id.
    return MafatihTopic::fromMapList(Sql::query(db,
        QStringLiteral("SELECT t.* FROM MafatihTopic t"
                       " WHERE t.Text LIKE ? OR EXISTS (SELECT 1 FROM MafatihContent c"
                       " WHERE c.MafatihTopicId = t.Id AND (c.Text LIKE ? OR c.Translate LIKE ?))"
                       " ORDER BY t.DisplayOrder, t.Id"),
        {pattern, pattern, pattern}));
}

} // namespace

QFuture<QList<MafatihTopic>> DatabaseHelper::searchMafatihTopics(const QString &text, SearchPath path)
{
    return run<QList<MafatihTopic>>([text, path](sqlite3 *db) {
        if (path == SearchPath::Best && MafatihSearchIndex::accepts(text)) {
            if (const MafatihSearchIndex *index = mafatihSearchIndex(db))
                return index->find(text);
        }
        return searchMafatihByStatement(db, text);
    });
}

QFuture<void> DatabaseHelper::prepareMafatihSearch()
{
    return run<void>([](sqlite3 *db) { mafatihSearchIndex(db); });
}

void DatabaseHelper::forgetMafatihSearch()
{
    mafatihSearchSlot() = MafatihSearchSlot{};
}
