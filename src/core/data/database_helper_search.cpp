// The global search over the index table NormalizedContent.
#include "data/database_helper.h"
#include "data/search_index.h"
#include "data/sql.h"
#include "helper/search_snippet.h"
#include "helper/text_normalizer.h"
#include "models/search_query.h"
#include "models/normalized_content.h"
#include "models/search_result.h"

#include <QElapsedTimer>
#include <QSet>
#include <QPromise>
#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>

namespace {

// The text lower-cased by Unicode's full mapping, with the record of what
// changed, so that a place in the lower-cased text can be brought back to
// the text itself (a few letters lower-case to two units).
struct LoweredText
{
    QString text;
    icu::Edits edits;
};

LoweredText lowerWithEdits(const QString &text)
{
    LoweredText out;
    const auto *src = reinterpret_cast<const char16_t *>(text.constData());
    const int32_t srcLength = int32_t(text.size());
    out.text.resize(text.size());
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = icu::CaseMap::toLower("", 0, src, srcLength,
        reinterpret_cast<char16_t *>(out.text.data()), int32_t(out.text.size()), &out.edits, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.edits.reset();
        out.text.resize(length);
        length = icu::CaseMap::toLower("", 0, src, srcLength, reinterpret_cast<char16_t *>(out.text.data()),
            int32_t(out.text.size()), &out.edits, status);
    }
    out.text.resize(U_FAILURE(status) ? 0 : length);
    return out;
}

} // namespace

namespace {

// While alive, SQLite polls `cancelled` every few thousand steps of a
// running statement and cuts it short when it answers true, so a long
// LIKE over the whole index stops soon after its search is dropped.
class CancelGuard
{
public:
    CancelGuard(sqlite3 *db, const std::function<bool()> &cancelled) : m_db(db), m_cancelled(cancelled)
    {
        if (m_cancelled)
            sqlite3_progress_handler(m_db, 4000, &CancelGuard::poll, this);
    }
    ~CancelGuard()
    {
        if (m_cancelled)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    CancelGuard(const CancelGuard &) = delete;
    CancelGuard &operator=(const CancelGuard &) = delete;

private:
    static int poll(void *self) { return static_cast<CancelGuard *>(self)->m_cancelled() ? 1 : 0; }
    sqlite3 *m_db;
    const std::function<bool()> &m_cancelled;
};

// The columns of an index row without its text, which the search never
// uses once the row matched; the reader still sees that it was a text.
const QString kIndexRowColumns
    = QStringLiteral("nc.Id, nc.EntityId, nc.EntityName,"
                     " CASE WHEN typeof(nc.Content) = 'text' THEN '' ELSE nc.Content END AS Content,"
                     " nc.CreatedOn, nc.EditedOn, nc.LanguageId");

} // namespace

QFuture<QList<SearchResult>> DatabaseHelper::search(
    const QString &normalizedQuery, const QString &languageCode, SearchPath path)
{
    return run<QList<SearchResult>>([normalizedQuery, languageCode, path](sqlite3 *db) {
        // Rows one at a time, in index order; any failure fails the whole
        // search and the hits built so far are dropped with it.
        QList<SearchResult> hits;
        _runSearch(db, normalizedQuery, languageCode, path, std::numeric_limits<int>::max(), {},
            [&hits](SearchResult &&hit) {
                hits.append(std::move(hit));
                return true;
            });
        return hits;
    });
}

namespace {

// Runs `work` on the database worker's pool with the open connection,
// handing its hits over in batches: the first page as soon as it is whole
// (or soon, when hits are sparse), then fewer, larger batches. Cancelling
// the future stops the work.
using SearchWork = std::function<void(sqlite3 *, const std::function<bool()> &cancelled,
    const std::function<bool(SearchResult &&)> &each)>;

QFuture<QList<SearchResult>> streamSearch(QFuture<sqlite3 *> opening, SearchWork work)
{
    auto promise = std::make_shared<QPromise<QList<SearchResult>>>();
    QFuture<QList<SearchResult>> future = promise->future();
    promise->start();
    DatabaseWorker::pool()->start([promise, opening, work = std::move(work)]() {
        const std::function<bool()> cancelled = [&promise] { return promise->isCanceled(); };
        try {
            // A search dropped while it waited in the queue costs nothing.
            if (!cancelled()) {
                sqlite3 *db = opening.result();
                QList<SearchResult> batch;
                int delivered = 0;
                QElapsedTimer sinceFlush;
                sinceFlush.start();
                auto flush = [&] {
                    delivered += int(batch.size());
                    promise->addResult(std::move(batch));
                    batch = {};
                    sinceFlush.restart();
                };
                constexpr int page = DatabaseHelper::kInlineSnippets;
                work(db, cancelled, [&](SearchResult &&hit) {
                    batch.append(std::move(hit));
                    const qsizetype total = delivered + batch.size();
                    if (total == page || (total < page && sinceFlush.elapsed() >= 16) || batch.size() >= 500
                        || sinceFlush.elapsed() >= 100)
                        flush();
                    return !cancelled();
                });
                if (!batch.isEmpty() && !cancelled())
                    flush();
            }
        } catch (const QException &e) {
            // A statement cut short because the search was dropped is no failure.
            if (!cancelled())
                promise->setException(e);
        } catch (...) {
            if (!cancelled())
                promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace

QFuture<QList<SearchResult>> DatabaseHelper::searchStream(
    const QString &normalizedQuery, const QString &languageCode, SearchPath path)
{
    return streamSearch(database(),
        [normalizedQuery, languageCode, path](sqlite3 *db, const std::function<bool()> &cancelled,
            const std::function<bool(SearchResult &&)> &each) {
            _runSearch(db, normalizedQuery, languageCode, path, kInlineSnippets, cancelled, each);
        });
}

QFuture<QList<SearchResult>> DatabaseHelper::searchEverything(
    const QString &typedQuery, const QString &languageCode, SearchPath path, bool prayerBook)
{
    return streamSearch(database(),
        [typedQuery, languageCode, path, prayerBook](sqlite3 *db, const std::function<bool()> &cancelled,
            const std::function<bool(SearchResult &&)> &each) {
            // Folded here, off the interface thread.
            const SearchQuery query = SearchQuery::fold(typedQuery, languageCode);
            _runEverything(db, query, languageCode, path, prayerBook, kInlineSnippets, cancelled, each);
        });
}

QFuture<QStringList> DatabaseHelper::searchEverythingSnippets(
    const QList<SearchResult> &hits, const QString &typedQuery, const QString &languageCode)
{
    return run<QStringList>([hits, typedQuery, languageCode](sqlite3 *db) {
        const SearchQuery query = SearchQuery::fold(typedQuery, languageCode);
        QStringList snippets;
        snippets.reserve(hits.size());
        for (const SearchResult &hit : hits)
            snippets.append(_snippetFor(db, hit, query));
        return snippets;
    });
}

QFuture<QStringList> DatabaseHelper::searchSnippets(
    const QList<SearchResult> &hits, const QString &normalizedQuery)
{
    return run<QStringList>([hits, normalizedQuery](sqlite3 *db) {
        QStringList snippets;
        snippets.reserve(hits.size());
        for (const SearchResult &hit : hits)
            snippets.append(_snippetOf(db, hit, normalizedQuery));
        return snippets;
    });
}

void DatabaseHelper::_runSearch(sqlite3 *db, const QString &normalizedQuery, const QString &languageCode,
    SearchPath path, int inlineSnippets, const std::function<bool()> &cancelled,
    const std::function<bool(SearchResult &&)> &each)
{
    CancelGuard guard(db, cancelled);
    Sql::ScopedStatementCache statements(db);
    int made = 0;
    auto process = [&](const NormalizedContent &row) {
        if (cancelled && cancelled())
            return false;
        std::optional<SearchResult> hit;
        const bool withSnippet = made < inlineSnippets;
        if (row.EntityName == u"BookContent")
            hit = _processBookContent(db, row, normalizedQuery, withSnippet);
        else if (row.EntityName == u"Post")
            hit = _processPost(db, row, normalizedQuery, withSnippet);
        if (!hit)
            return true;
        ++made;
        return each(std::move(*hit));
    };
    if (path == SearchPath::Best
        && SearchIndex::forEachCandidate(db, normalizedQuery, languageCode, cancelled, kIndexRowColumns,
            [&](const Row &r) { return process(NormalizedContent::fromMap(r)); }))
        return;
    // The scan: the index statement of the global search, reading only the
    // columns that the hits use.
    Sql::forEach(db,
        QStringLiteral("SELECT ") + kIndexRowColumns
            + QStringLiteral(" FROM NormalizedContent nc JOIN Language l ON nc.LanguageId = l.Id"
                             " WHERE l.UniqueSeoCode = ? AND nc.Content LIKE ?"),
        {languageCode, QString(u'%' + normalizedQuery + u'%')},
        [&](const Row &r) { return process(NormalizedContent::fromMap(r)); });
}

namespace {

// The index statement of the global search with one LIKE per pattern.
QString scanStatement(const QString &columns, qsizetype patterns)
{
    QString sql = QStringLiteral("SELECT ") + columns
        + QStringLiteral(" FROM NormalizedContent nc JOIN Language l ON nc.LanguageId = l.Id"
                         " WHERE l.UniqueSeoCode = ?");
    for (qsizetype i = 0; i < patterns; ++i)
        sql += QStringLiteral(" AND nc.Content LIKE ?");
    return sql;
}

QString likePattern(const QString &text)
{
    return u'%' + text + u'%';
}

// A pattern longer than SQLite takes fails every time it is tried: said as
// the query's own failure before any statement runs. A statement that fails
// on its pattern all the same is said the same way.
void checkPattern(sqlite3 *db, const QString &text)
{
    if (likePattern(text).toUtf8().size() > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
        throw SearchQueryError(QStringLiteral("LIKE or GLOB pattern too complex"));
}

template<class F> void asQueryFailure(F &&work)
{
    try {
        work();
    } catch (const SearchQueryError &) {
        throw;
    } catch (const AppError &e) {
        if (e.message().contains(QStringLiteral("pattern too complex")))
            throw SearchQueryError(e.message());
        throw;
    }
}

const QString kListedRow = QStringLiteral("ListedRow");

} // namespace

void DatabaseHelper::_runEverything(sqlite3 *db, const SearchQuery &query, const QString &languageCode,
    SearchPath path, bool prayerBook, int inlineSnippets, const std::function<bool()> &cancelled,
    const std::function<bool(SearchResult &&)> &each)
{
    CancelGuard guard(db, cancelled);
    Sql::ScopedStatementCache statements(db);
    // The index row itself (not its Id, which may repeat or be missing)
    // tells the groups' rows apart.
    const QString columns = kIndexRowColumns + QStringLiteral(", nc.rowid AS ") + kListedRow;
    QSet<qint64> listed;
    int made = 0;
    bool go = true;
    // The group being listed: its rows do not hold what the groups before
    // looked for, so their snippets need not look for it either.
    SearchQuery::Group group = SearchQuery::WholeGroup;
    auto stopped = [&] { return !go || (cancelled && cancelled()); };
    auto deliver = [&](SearchResult &&hit) {
        if (made < inlineSnippets)
            hit.snippet = _snippetFor(db, hit, query, group);
        ++made;
        go = each(std::move(hit));
        return go;
    };
    auto process = [&](const Row &r) {
        if (stopped())
            return false;
        const qint64 rowid = r.value(kListedRow).toLongLong();
        if (listed.contains(rowid))
            return true;
        listed.insert(rowid);
        const NormalizedContent row = NormalizedContent::fromMap(r);
        std::optional<SearchResult> hit;
        if (row.EntityName == u"BookContent")
            hit = _processBookContent(db, row, QString(), false);
        else if (row.EntityName == u"Post")
            hit = _processPost(db, row, QString(), false);
        return hit ? deliver(std::move(*hit)) : true;
    };
    // One group: the rows whose text holds `text`, in index order.
    auto substring = [&](const QString &text) {
        checkPattern(db, text);
        asQueryFailure([&] {
            if (path == SearchPath::Best
                && SearchIndex::forEachCandidate(db, text, languageCode, cancelled, columns, process))
                return;
            Sql::forEach(db, scanStatement(columns, 1), {languageCode, likePattern(text)}, process);
        });
    };

    if (query.hasWholeGroup())
        substring(query.whole);
    group = SearchQuery::RuleGroup;
    if (!stopped())
        substring(query.normalized);
    group = SearchQuery::WordsGroup;
    if (!stopped() && query.hasWordsGroup()) {
        // Every word in any order. The index finds the rows that hold every
        // word it can answer for (looked for in the pieces of the rows that
        // may hold them all), and the other words are matched in those
        // rows as the scan matches them; without it, one scan matches them
        // all.
        for (const QString &w : query.words)
            checkPattern(db, w);
        asQueryFailure([&] {
            bool answered = false;
            if (path == SearchPath::Best) {
                // The scan's statement for one row: with the words the index
                // left for a row it checked, with every word for a row it
                // could not.
                QStringList unanswered;
                auto forRow = [&](const QStringList &words) {
                    QVariantList bound{languageCode};
                    for (const QString &w : words)
                        bound.append(likePattern(w));
                    bound.append(QVariant());
                    const QString sql = scanStatement(columns, words.size()) + QStringLiteral(" AND nc.rowid = ?");
                    return std::pair(sql, bound);
                };
                std::optional<std::pair<QString, QVariantList>> checked, whole;
                answered = SearchIndex::forEachRowWithWords(db, query.words, languageCode, cancelled, unanswered,
                    [&](const SearchIndex::WordRow &row) {
                        if (stopped())
                            return false;
                        if (listed.contains(row.id))
                            return true;
                        std::optional<std::pair<QString, QVariantList>> &statement = row.checked ? checked : whole;
                        if (!statement)
                            statement = forRow(row.checked ? unanswered : query.words);
                        statement->second.last() = row.id;
                        Sql::forEach(db, statement->first, statement->second, process);
                        return !stopped();
                    });
            }
            if (!answered && !stopped()) {
                QVariantList bound{languageCode};
                for (const QString &w : query.words)
                    bound.append(likePattern(w));
                Sql::forEach(db, scanStatement(columns, query.words.size()), bound, process);
            }
        });
    }
    if (stopped() || !prayerBook || query.typed.isEmpty())
        return;
    asQueryFailure([&] {
        for (const MafatihTopic &topic : _findMafatihTopics(db, query.typed)) {
            if (stopped())
                return;
            if (!topic.Id)
                continue; // a topic that cannot be opened
            const OrderedMap data{{QStringLiteral("sectionId"), topic.MafatihSectionId}};
            if (!deliver(SearchResult{*topic.Id, QStringLiteral("MafatihTopic"), topic.Text, QString(),
                    data.toJsonText()}))
                return;
        }
    });
}

namespace {

// The whole text of a post or book page hit, read for its snippet; none
// when the row is gone.
std::optional<QString> textOfHit(sqlite3 *db, const SearchResult &hit)
{
    const bool post = hit.entityName == u"Post";
    const QList<Row> rows = Sql::query(db,
        post ? QStringLiteral("SELECT Body AS t FROM Post WHERE Id = ?")
             : QStringLiteral("SELECT Text AS t FROM BookContent WHERE Id = ?"),
        {hit.entityId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("t")).toString();
}

} // namespace

QString DatabaseHelper::_snippetFor(
    sqlite3 *db, const SearchResult &hit, const SearchQuery &query, SearchQuery::Group group)
{
    if (hit.entityName == u"MafatihTopic") {
        // The first line (or its translation) that holds the text as the
        // prayer book's search matched it; the topic's first line when only
        // its title did.
        const QString pattern = likePattern(query.typed);
        QList<Row> rows = Sql::query(db,
            QStringLiteral("SELECT CASE WHEN Text LIKE ?1 THEN Text ELSE Translate END AS t"
                           " FROM MafatihContent WHERE MafatihTopicId = ?2"
                           " AND (Text LIKE ?1 OR Translate LIKE ?1) ORDER BY DisplayOrder LIMIT 1"),
            {pattern, hit.entityId});
        if (rows.isEmpty())
            rows = Sql::query(db,
                QStringLiteral("SELECT Text AS t FROM MafatihContent WHERE MafatihTopicId = ?"
                               " ORDER BY DisplayOrder LIMIT 1"),
                {hit.entityId});
        if (rows.isEmpty())
            return QString();
        return SearchSnippet::extract(rows.first().value(QStringLiteral("t")).toString(), query);
    }
    const std::optional<QString> text = textOfHit(db, hit);
    return text ? SearchSnippet::extract(*text, query.anchors(group)) : QString();
}

QList<NormalizedContent> DatabaseHelper::_searchNormalizedContent(
    sqlite3 *db, const QString &normalizedQuery, const QString &languageCode)
{
    // The query is a bound value: "%" and "_" typed in it act as LIKE
    // wildcards, but it never becomes part of the SQL.
    const QList<Row> rows = Sql::query(db,
        QStringLiteral("SELECT nc.* FROM NormalizedContent nc"
                       " JOIN Language l ON nc.LanguageId = l.Id"
                       " WHERE l.UniqueSeoCode = ? AND nc.Content LIKE ?"),
        {languageCode, QString(u'%' + normalizedQuery + u'%')});
    return RowValue::readAll(rows, &NormalizedContent::fromMap);
}

std::optional<SearchResult> DatabaseHelper::_processPost(
    sqlite3 *db, const NormalizedContent &indexRow, const QString &normalizedQuery, bool withSnippet)
{
    // Every column goes through the Post reader, which checks them all, but
    // the body is read only for the snippet, and only when asked for.
    const QList<Row> rows = Sql::query(db,
        QStringLiteral("SELECT Id, Title, CategoryId,"
                       " CASE WHEN typeof(Body) = 'text' THEN '' ELSE Body END AS Body,"
                       " CreatedOn, EditedOn, DisplayOrder, Deleted, Publish, LanguageId, Flags"
                       " FROM Post WHERE Id = ? AND Deleted = 0 AND Publish = 1"),
        {indexRow.EntityId});
    if (rows.isEmpty())
        return std::nullopt; // deleted, unpublished or gone: no hit, no message
    const Post post = Post::fromMap(rows.first());
    const OrderedMap data{{QStringLiteral("categoryId"), post.CategoryId},
        {QStringLiteral("createdOn"), post.createdOnIso8601()}};
    SearchResult hit{indexRow.EntityId, indexRow.EntityName, post.Title, QString(), data.toJsonText()};
    if (withSnippet)
        hit.snippet = _snippetOf(db, hit, normalizedQuery);
    return hit;
}

std::optional<SearchResult> DatabaseHelper::_processBookContent(
    sqlite3 *db, const NormalizedContent &indexRow, const QString &normalizedQuery, bool withSnippet)
{
    const QList<Row> rows = Sql::query(db,
        QStringLiteral("SELECT Id, Name, BookId, CreatedOn, EditedOn, DisplayOrder,"
                       " CASE WHEN typeof(Text) = 'text' THEN '' ELSE Text END AS Text,"
                       " NULL AS Subjects, NULL AS FootNotes, Version"
                       " FROM BookContent WHERE Id = ?"),
        {indexRow.EntityId});
    if (rows.isEmpty())
        return std::nullopt;
    const BookContent content = BookContent::fromMap(rows.first());
    const OrderedMap data{
        {QStringLiteral("bookId"), content.BookId}, {QStringLiteral("version"), content.Version}};
    SearchResult hit{indexRow.EntityId, indexRow.EntityName, content.Name, QString(), data.toJsonText()};
    if (withSnippet)
        hit.snippet = _snippetOf(db, hit, normalizedQuery);
    return hit;
}

QString DatabaseHelper::_snippetOf(sqlite3 *db, const SearchResult &hit, const QString &normalizedQuery)
{
    const std::optional<QString> text = textOfHit(db, hit);
    return text ? _extractSnippet(*text, normalizedQuery) : QString();
}

QString DatabaseHelper::_extractSnippet(const QString &text, const QString &normalizedQuery)
{
    qsizetype p = 0; // an empty query occurs at the start
    if (!normalizedQuery.isEmpty()) {
        const LoweredText lowered = lowerWithEdits(text);
        const qsizetype found = lowered.text.indexOf(TextNormalizer::toLowerCase(normalizedQuery));
        if (found < 0)
            return SearchSnippet::around(text, -1);
        // The place in the text itself: the same unless a letter before it
        // lower-cased to more units, which would otherwise shift the extract
        // (or start it past the end of the text).
        UErrorCode status = U_ZERO_ERROR;
        p = lowered.edits.hasChanges()
            ? lowered.edits.getFineIterator().sourceIndexFromDestinationIndex(int32_t(found), status)
            : found;
        if (U_FAILURE(status))
            p = qMin(found, text.size());
    }
    return SearchSnippet::around(text, p);
}
