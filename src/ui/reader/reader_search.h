#pragma once

#include "helper/text_search_normalizer.h"

#include <QList>
#include <QString>
#include <memory>
#include <utility>

// The search inside a reader's text, the same for every reader: the query,
// its matches as (start, end) ranges of the whole text, ascending, and the
// current one (0-based, -1 without matches). Stepping past either end comes
// round to the other one, or stops there, as the reader asks.
class ReaderSearch
{
public:
    using Range = std::pair<int, int>;

    ReaderSearch() : m_searcher(std::make_unique<TextSearchNormalizer>()) { }

    // Searches `text` for `query` (the empty query clears); the current
    // match is the first. Returns whether the matches or the query changed.
    bool search(const QString &text, const QString &query);
    bool clear() { return search(QString(), QString()); }
    // One match on; false when there is none to go to.
    bool step(int by, bool wrap);

    const QString &query() const { return m_query; }
    const QList<Range> &ranges() const { return m_ranges; }
    int count() const { return int(m_ranges.size()); }
    int current() const { return m_current; }
    bool isEmpty() const { return m_ranges.isEmpty(); }
    // The anchor key of match `index` ("" out of range).
    QString key(int index) const;

    // The folded words of a long text, made elsewhere (a worker).
    TextSearchNormalizer &searcher() { return *m_searcher; }

private:
    std::unique_ptr<TextSearchNormalizer> m_searcher;
    QString m_query;
    QList<Range> m_ranges;
    int m_current = -1;
};
