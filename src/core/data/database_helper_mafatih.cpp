// The prayer-book catalogue: sections, topics and their rows.
#include "data/database_helper.h"
#include "data/database_worker.h"
#include "data/mafatih_search_index.h"
#include "data/sql.h"
#include "helper/app_error.h"
#include "helper/console_log.h"
#include "helper/free_heap.h"

#include <QPromise>
#include <functional>
#include <memory>
#include <sqlite3.h>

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

// A column's value as the row readers see it, for their messages about a
// value of the wrong kind.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
            sqlite3_column_bytes(statement, column));
    default:
        return {};
    }
}

// A topic's rows, read straight from the statement into records: the
// longest topics have thousands of rows, and a map per row (as the general
// reader makes) took most of the time the reader waits for them. Values of
// the wrong kind fail as they do there, with the same messages. With
// `early`, the first `first` rows go to it as soon as they are read and
// the rest is returned.
QList<MafatihContent> readContents(sqlite3 *db, qint64 topicId, int first = -1,
    const std::function<void(QList<MafatihContent> &&)> &early = {})
{
    static constexpr char kRecord[] = "MafatihContent";
    static const QString kColumns[]
        = {QStringLiteral("Id"), QStringLiteral("MafatihTopicId"), QStringLiteral("Text"),
            QStringLiteral("Translate"), QStringLiteral("DisplayOrder"), QStringLiteral("Type")};
    sqlite3_stmt *statement = nullptr;
    const char *sql = "SELECT Id, MafatihTopicId, Text, Translate, DisplayOrder, Type FROM MafatihContent"
                      " WHERE MafatihTopicId = ? ORDER BY DisplayOrder";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(statement, sqlite3_finalize);
    sqlite3_bind_int64(statement, 1, topicId);

    const auto one = [statement](int column) {
        return Row{{kColumns[column], columnValue(statement, column)}};
    };
    const auto integer = [&](int column) {
        if (sqlite3_column_type(statement, column) == SQLITE_INTEGER)
            return qint64(sqlite3_column_int64(statement, column));
        return RowValue::requireInt(one(column), kColumns[column], kRecord);
    };
    const auto optionalInteger = [&](int column) -> std::optional<qint64> {
        if (sqlite3_column_type(statement, column) == SQLITE_INTEGER)
            return qint64(sqlite3_column_int64(statement, column));
        return RowValue::optionalInt(one(column), kColumns[column], kRecord);
    };
    const auto textAt = [statement](int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    };
    const auto text = [&](int column) {
        if (sqlite3_column_type(statement, column) == SQLITE_TEXT)
            return textAt(column);
        return RowValue::requireText(one(column), kColumns[column], kRecord);
    };
    const auto optionalText = [&](int column) -> std::optional<QString> {
        if (sqlite3_column_type(statement, column) == SQLITE_TEXT)
            return textAt(column);
        return RowValue::optionalText(one(column), kColumns[column], kRecord);
    };

    QList<MafatihContent> rows;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        MafatihContent row;
        row.Id = optionalInteger(0);
        row.MafatihTopicId = integer(1);
        row.Text = text(2);
        row.Translate = optionalText(3);
        row.DisplayOrder = integer(4);
        row.Type = integer(5);
        rows.append(std::move(row));
        if (early && rows.size() == first) {
            early(std::move(rows));
            rows = {};
            first = -1;
        }
    }
    if (step != SQLITE_DONE)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    return rows;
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

QFuture<MafatihTopicPage> DatabaseHelper::getMafatihTopicPageInSteps(qint64 topicId, int firstRows)
{
    QFuture<sqlite3 *> opening = database();
    return DatabaseWorker::runInSteps<MafatihTopicPage>([opening, topicId, firstRows](const auto &addStep) {
        sqlite3 *db = opening.result();
        MafatihTopicPage page;
        page.topic = readTopic(db, topicId);
        if (!page.topic)
            return page;
        page.next = readNeighbour(db, page.topic->MafatihSectionId, page.topic->DisplayOrder, true);
        page.previous = readNeighbour(db, page.topic->MafatihSectionId, page.topic->DisplayOrder, false);
        bool stepped = false;
        QList<MafatihContent> rest = readContents(db, topicId, firstRows, [&](QList<MafatihContent> &&rows) {
            page.rows = std::move(rows);
            page.complete = false;
            addStep(page);
            stepped = true;
        });
        // The rows after the first step come alone: the list appends them.
        if (stepped)
            page = MafatihTopicPage{};
        page.rows = std::move(rest);
        page.complete = true;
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
        slot = MafatihSearchSlot{db, false, std::nullopt};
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
        if (path == SearchPath::Best)
            return _findMafatihTopics(db, text);
        return searchMafatihByStatement(db, text);
    });
}

QList<MafatihTopic> DatabaseHelper::_findMafatihTopics(sqlite3 *db, const QString &text)
{
    if (MafatihSearchIndex::accepts(text)) {
        if (const MafatihSearchIndex *index = mafatihSearchIndex(db))
            return index->find(text);
    }
    return searchMafatihByStatement(db, text);
}

QFuture<void> DatabaseHelper::prepareMafatihSearch()
{
    return run<void>([](sqlite3 *db) { mafatihSearchIndex(db); });
}

QFuture<void> DatabaseHelper::releaseMafatihSearch()
{
    return DatabaseWorker::run([] {
        mafatihSearchSlot() = MafatihSearchSlot{};
        returnFreeHeap();
    });
}

QFuture<bool> DatabaseHelper::isMafatihSearchLoaded()
{
    return DatabaseWorker::run([] { return mafatihSearchSlot().index.has_value(); });
}

void DatabaseHelper::forgetMafatihSearch()
{
    mafatihSearchSlot() = MafatihSearchSlot{};
}
