/*
 * Loads the topics and their content rows from SQLite into one case-folded string per topic, then
 * answers searches by scanning those strings. build() reads the topics first, adds each row's
 * pieces to the topics its key names, and folds last; find() folds the query the same way, so both
 * sides compare alike. Results keep the order in which the topics were read.
 */
#include "data/mafatih_search_index.h"

#include "data/sql.h"
#include "helper/app_error.h"

#include <QHash>
#include <QStringMatcher>
#include <cmath>
#include <sqlite3.h>

namespace {

// The separator between the pieces of a topic's text. accepts() turns away
// texts holding it, so no match can contain it.
constexpr char16_t kSeparator = u'\0';

// A row's topic as the join compares it with the topic's integer Id: an
// integer, a whole real, or a text that reads as an integer.
std::optional<qint64> topicKey(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        // The bound guards the cast, since converting a double outside the qint64 range is
        // undefined; 9.0e18 lies just under 2^63. So 3.0 gives 3, while 3.5, infinity and NaN give
        // nothing.
        if (std::trunc(value) == value && std::abs(value) < 9.0e18)
            return qint64(value);
        return std::nullopt;
    }
    case SQLITE_TEXT: {
        bool ok = false;
        const qint64 value
            = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)))
                  .trimmed()
                  .toLongLong(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A column as LIKE reads it; null for NULL (which never matches).
QString columnText(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return QString();
    // Fetched before the byte count, so that the count is that of the UTF-8 form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

void appendPiece(QString &to, const QString &piece)
{
    if (piece.isNull())
        return;
    to += kSeparator;
    to += piece;
}

} // namespace

QString MafatihSearchIndex::foldAscii(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

bool MafatihSearchIndex::accepts(const QString &text)
{
    // Far below SQLite's limit on the length of a LIKE pattern.
    return !text.isEmpty() && text.size() <= 10000 && !text.contains(u'%') && !text.contains(u'_')
        && !text.contains(QChar(kSeparator));
}

MafatihSearchIndex MafatihSearchIndex::build(sqlite3 *db)
{
    MafatihSearchIndex index;
    const QList<MafatihTopic> topics = MafatihTopic::fromMapList(
        Sql::query(db, QStringLiteral("SELECT * FROM MafatihTopic ORDER BY DisplayOrder, Id")));
    QMultiHash<qint64, qsizetype> byId;
    byId.reserve(topics.size());
    index.m_topics.reserve(topics.size());
    for (const MafatihTopic &topic : topics) {
        // The size before the append is the position this topic is about to take. A topic without
        // an Id gets no row texts but can still be found by its title.
        if (topic.Id)
            byId.insert(*topic.Id, index.m_topics.size());
        index.m_topics.append({topic, topic.Text});
    }

    sqlite3_stmt *statement = nullptr;
    const char *sql = "SELECT MafatihTopicId, Text, Translate FROM MafatihContent";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const std::optional<qint64> key = topicKey(statement, 0);
        if (!key)
            continue;
        // Equal keys stand together in a QMultiHash, so the walk ends at the first other key;
        // topics sharing an Id all get the row's pieces.
        for (auto at = byId.constFind(*key); at != byId.constEnd() && at.key() == *key; ++at) {
            QString &text = index.m_topics[*at].text;
            appendPiece(text, columnText(statement, 1));
            appendPiece(text, columnText(statement, 2));
        }
    }
    // Copied before finalize, which may change the connection's message.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE)
        throw AppError(error);

    for (Entry &entry : index.m_topics) {
        entry.text = foldAscii(std::move(entry.text));
        entry.text.squeeze();
    }
    return index;
}

QList<MafatihTopic> MafatihSearchIndex::find(const QString &text) const
{
    // Checked in debug builds only, so callers must ask accepts() first.
    Q_ASSERT(accepts(text));
    // Qt's case-insensitive mode would also fold letters beyond ASCII, which LIKE keeps apart;
    // hence the exact comparison of folded texts.
    const QStringMatcher matcher(foldAscii(text), Qt::CaseSensitive);
    QList<MafatihTopic> found;
    for (const Entry &entry : m_topics) {
        if (matcher.indexIn(entry.text) >= 0)
            found.append(entry.topic);
    }
    return found;
}

qsizetype MafatihSearchIndex::characters() const
{
    // The separators count too.
    qsizetype total = 0;
    for (const Entry &entry : m_topics)
        total += entry.text.size();
    return total;
}
