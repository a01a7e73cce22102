#include "search_service.h"

#include "data/database_helper.h"
#include "helper/stop_words_manager.h"
#include "helper/text_normalizer.h"

SearchService::SearchService(DatabaseHelper &databaseHelper, QString languageCode)
    : m_databaseHelper(databaseHelper), m_languageCode(std::move(languageCode))
{
}

QFuture<QList<SearchResult>> SearchService::search(const QString &query) const
{
    // The batches of the stream, joined where they were made.
    return stream(query).then([](QFuture<QList<SearchResult>> batches) {
        QList<SearchResult> hits;
        for (const QList<SearchResult> &batch : batches.results())
            hits += batch;
        return hits;
    });
}

QFuture<QList<SearchResult>> SearchService::stream(const QString &query) const
{
    // The query is folded on the worker, not here: a long text pasted into
    // the field costs the interface nothing.
    return m_databaseHelper.searchEverything(query, m_languageCode);
}

QFuture<QStringList> SearchService::snippets(const QList<SearchResult> &hits, const QString &query) const
{
    return m_databaseHelper.searchEverythingSnippets(hits, query, m_languageCode);
}

QString SearchService::_normalizeQuery(const QString &query, const QString &languageCode)
{
    return StopWordsManager::removeStopWordsFromText(TextNormalizer::normalize(query), languageCode);
}
