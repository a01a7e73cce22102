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
    return m_databaseHelper.search(_normalizeQuery(query, m_languageCode), m_languageCode);
}

QFuture<QList<SearchResult>> SearchService::stream(const QString &query) const
{
    return m_databaseHelper.searchStream(_normalizeQuery(query, m_languageCode), m_languageCode);
}

QFuture<QStringList> SearchService::snippets(const QList<SearchResult> &hits, const QString &query) const
{
    return m_databaseHelper.searchSnippets(hits, _normalizeQuery(query, m_languageCode));
}

QString SearchService::_normalizeQuery(const QString &query, const QString &languageCode)
{
    return StopWordsManager::removeStopWordsFromText(TextNormalizer::normalize(query), languageCode);
}
