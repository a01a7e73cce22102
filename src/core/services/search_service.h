#pragma once

#include "models/search_result.h"

#include <QFuture>
#include <QList>
#include <QString>

class DatabaseHelper;

// The global search of the search screen: made when the screen opens, with
// the content language read once; a later change of language does not
// reach it.
class SearchService
{
public:
    SearchService(DatabaseHelper &databaseHelper, QString languageCode);

    // The query as typed; every hit of DatabaseHelper::searchEverything
    // (the index's groups in order, then the prayer book's topics).
    QFuture<QList<SearchResult>> search(const QString &query) const;
    // The same hits in batches as they are found; cancelling the future
    // stops the search.
    QFuture<QList<SearchResult>> stream(const QString &query) const;
    // The snippets of hits that came from stream() without one.
    QFuture<QStringList> snippets(const QList<SearchResult> &hits, const QString &query) const;

    // Lower-cased, vowel marks removed, then the language's stop words
    // removed. No trimming and no letter folding.
    static QString _normalizeQuery(const QString &query, const QString &languageCode);

    const QString &languageCode() const { return m_languageCode; }

private:
    DatabaseHelper &m_databaseHelper;
    QString m_languageCode;
};
