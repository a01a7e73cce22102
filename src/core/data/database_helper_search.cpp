// The global search over the index table NormalizedContent.
#include "data/database_helper.h"
#include "data/sql.h"
#include "helper/text_normalizer.h"
#include "models/normalized_content.h"
#include "models/search_result.h"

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

QFuture<QList<SearchResult>> DatabaseHelper::search(
    const QString &normalizedQuery, const QString &languageCode)
{
    return run<QList<SearchResult>>([normalizedQuery, languageCode](sqlite3 *db) {
        // Rows one at a time, in index order; any failure fails the whole
        // search and the hits built so far are dropped with it.
        QList<SearchResult> hits;
        for (const NormalizedContent &row : _searchNormalizedContent(db, normalizedQuery, languageCode)) {
            std::optional<SearchResult> hit;
            if (row.EntityName == u"BookContent")
                hit = _processBookContent(db, row, normalizedQuery);
            else if (row.EntityName == u"Post")
                hit = _processPost(db, row, normalizedQuery);
            if (hit)
                hits.append(std::move(*hit));
        }
        return hits;
    });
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
    sqlite3 *db, const NormalizedContent &indexRow, const QString &normalizedQuery)
{
    const QList<Row> rows = Sql::queryTable(db, QStringLiteral("Post"),
        QStringLiteral("Id = ? AND Deleted = 0 AND Publish = 1"), {indexRow.EntityId});
    if (rows.isEmpty())
        return std::nullopt; // deleted, unpublished or gone: no hit, no message
    const Post post = Post::fromMap(rows.first());
    const OrderedMap data{{QStringLiteral("categoryId"), post.CategoryId},
        {QStringLiteral("createdOn"), post.createdOnIso8601()}};
    return SearchResult{indexRow.EntityId, indexRow.EntityName, post.Title,
        _extractSnippet(post.Body, normalizedQuery), data.toJsonText()};
}

std::optional<SearchResult> DatabaseHelper::_processBookContent(
    sqlite3 *db, const NormalizedContent &indexRow, const QString &normalizedQuery)
{
    const QList<Row> rows
        = Sql::queryTable(db, QStringLiteral("BookContent"), QStringLiteral("Id = ?"), {indexRow.EntityId});
    if (rows.isEmpty())
        return std::nullopt;
    const BookContent content = BookContent::fromMap(rows.first());
    const OrderedMap data{
        {QStringLiteral("bookId"), content.BookId}, {QStringLiteral("version"), content.Version}};
    return SearchResult{indexRow.EntityId, indexRow.EntityName, content.Name,
        _extractSnippet(content.Text, normalizedQuery), data.toJsonText()};
}

QString DatabaseHelper::_extractSnippet(const QString &text, const QString &normalizedQuery)
{
    constexpr qsizetype kBefore = 200;
    constexpr qsizetype kLength = 400;

    qsizetype p = 0; // an empty query occurs at the start
    if (!normalizedQuery.isEmpty()) {
        const LoweredText lowered = lowerWithEdits(text);
        const qsizetype found = lowered.text.indexOf(TextNormalizer::toLowerCase(normalizedQuery));
        if (found < 0)
            return text.first(qMin(kLength, text.size()));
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
    const qsizetype start = qMax<qsizetype>(p - kBefore, 0);
    const qsizetype end = qMin(start + kLength, text.size());
    QString snippet = text.sliced(start, end - start);
    if (p - kBefore > 0)
        snippet.prepend(QStringLiteral("..."));
    if (end < text.size())
        snippet.append(QStringLiteral("..."));
    return snippet;
}
