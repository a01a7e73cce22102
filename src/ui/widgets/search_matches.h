#pragma once

#include "models/text_entity.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The matches of a search in a reader's text: (start, end) ranges in the
// whole text, sorted by start, and the current one (-1: none). Paragraph
// lists keep them as they are and style only the ones in a row asked for.
class SearchMatches
{
public:
    using Range = std::pair<int, int>;

    SearchMatches(QList<Range> ranges = {}, int current = -1);

    int size() const { return int(m_ranges.size()); }
    bool isEmpty() const { return m_ranges.isEmpty(); }
    const Range &operator[](int index) const { return m_ranges[index]; }
    QList<Range>::const_iterator begin() const { return m_ranges.cbegin(); }
    QList<Range>::const_iterator end() const { return m_ranges.cend(); }
    int current() const { return m_current; }
    // Whether both are the very same list (a copy of one search's answer).
    bool sharesRangesWith(const SearchMatches &other) const;

    // The first match that may reach into text from `offset` on: matches
    // before it end before `offset`.
    QList<Range>::const_iterator reachingFrom(int offset) const;
    // Match `index` as a highlight over the whole text ("current_highlight"
    // for the current one).
    TextEntity highlight(int index) const;
    // The anchor key of match `index` ("match-N"), and the match a key
    // names (-1: none).
    static QString key(int index);
    int indexOfKey(const QString &key) const;
    std::optional<Range> currentRange() const;

private:
    QList<Range> m_ranges;
    int m_current = -1;
    int m_longest = 0;
};
