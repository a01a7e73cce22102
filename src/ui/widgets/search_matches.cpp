/*
 * Answers questions about a sorted list of matches without copying it: which may touch a place in
 * the text, how one looks as a highlight, and which one an anchor key names.
 */
#include "search_matches.h"

#include <algorithm>

SearchMatches::SearchMatches(QList<Range> ranges, int current)
    : m_ranges(std::move(ranges)), m_current(current)
{
    for (const auto &[start, end] : std::as_const(m_ranges))
        m_longest = std::max(m_longest, end - start);
}

bool SearchMatches::sharesRangesWith(const SearchMatches &other) const
{
    // Compares the shared storage, not the contents, so the cost does not grow with the number of
    // matches; equal ranges filled in separately count as different.
    return m_ranges.constData() == other.m_ranges.constData() && m_ranges.size() == other.m_ranges.size();
}

QList<SearchMatches::Range>::const_iterator SearchMatches::reachingFrom(int offset) const
{
    // With a longest match of 5 and offset 100 the search starts at 95: a match starting at 94
    // ends at 99 at the latest.
    return std::lower_bound(m_ranges.cbegin(), m_ranges.cend(), offset - m_longest,
        [](const Range &m, int at) { return m.first < at; });
}

TextEntity SearchMatches::highlight(int index) const
{
    TextEntity e;
    e.Id = -1;
    e.EntityName = QStringLiteral("search_highlight");
    e.EntityId = index;
    e.Type = index == m_current ? QStringLiteral("current_highlight") : QStringLiteral("highlight");
    e.Offset = m_ranges[index].first;
    e.Length = m_ranges[index].second - m_ranges[index].first;
    return e;
}

QString SearchMatches::key(int index)
{
    return QStringLiteral("match-") + QString::number(index);
}

int SearchMatches::indexOfKey(const QString &key) const
{
    if (!key.startsWith(u"match-"))
        return -1;
    bool ok = false;
    const int index = QStringView(key).mid(6).toInt(&ok);
    return ok && index >= 0 && index < size() ? index : -1;
}

std::optional<SearchMatches::Range> SearchMatches::currentRange() const
{
    if (m_current < 0 || m_current >= size())
        return std::nullopt;
    return m_ranges[m_current];
}
