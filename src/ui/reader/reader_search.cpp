/*
 * Finds a query in a reader's text and keeps one match current, by its index into the ranges that
 * the last search stored.
 */
#include "reader_search.h"

#include "widgets/search_matches.h"

#include <algorithm>

bool ReaderSearch::search(const QString &text, const QString &query)
{
    QList<Range> ranges;
    if (!query.isEmpty() && !text.isEmpty()) {
        ranges = m_searcher->searchRanges(text, query);
        // Sorted by start, as the paragraph lists look them up.
        if (!std::is_sorted(ranges.cbegin(), ranges.cend()))
            std::sort(ranges.begin(), ranges.end());
    }
    const QString shown = query.isEmpty() ? QString() : query;
    // Worked out before the members are overwritten. Repeating a search that only moves the
    // current match back to 0 also counts as a change.
    const bool changed = shown != m_query || ranges != m_ranges || m_current != (ranges.isEmpty() ? -1 : 0);
    m_query = shown;
    m_ranges = std::move(ranges);
    m_current = m_ranges.isEmpty() ? -1 : 0;
    return changed;
}

bool ReaderSearch::step(int by, bool wrap)
{
    const int n = count();
    if (n == 0)
        return false;
    int next = m_current + by;
    // In C++ -1 % 5 is -1, so n is added: from match 0 of 5, a step of -1 gives 4.
    if (wrap)
        next = ((next % n) + n) % n;
    else if (next < 0 || next >= n)
        return false;
    m_current = next;
    return true;
}

QString ReaderSearch::key(int index) const
{
    return index >= 0 && index < count() ? SearchMatches::key(index) : QString();
}
