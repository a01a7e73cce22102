/*
 * Splits a book's text at its newlines and answers, one paragraph at a time, what is drawn there.
 * A BookText is filled once and then shared as const; adding markers makes a second object, so
 * looks holding the first are undisturbed. BookParagraphs lays a theme and search matches over it,
 * keeps whole-text offsets and turns them into paragraph offsets when asked about a row. The
 * lookups rely on starts, matches and markers being sorted by offset.
 */
#include "book_paragraphs.h"

#include <algorithm>

std::shared_ptr<const BookText> BookText::make(const QString &text, const QStringList &subjects,
    const QList<Footnote> &footnotes, const QHash<qint64, QString> &footnoteKeys,
    const QHash<QString, QString> &subjectKeys)
{
    auto book = std::make_shared<BookText>();
    book->text = text;
    book->subjects = subjects;
    book->footnotes = footnotes;
    book->footnoteKeys = footnoteKeys;
    book->subjectKeys = subjectKeys;
    // Row 0 exists even for an empty text, and each newline opens one more: "ab\ncd" gives starts
    // 0 and 3.
    book->starts.append(0);
    const QChar *data = text.constData();
    for (qsizetype at = 0, n = text.size(); at < n; ++at)
        if (data[at] == u'\n')
            book->starts.append(int(at + 1));
    return book;
}

std::shared_ptr<const BookText> BookText::withMarkers(QList<TextEntity> found) const
{
    // The copy shares the text's buffer (QString is implicitly shared), which lets sameTextAs
    // recognise both objects by address.
    auto book = std::make_shared<BookText>(*this);
    book->markers = std::move(found);
    book->longestMarker = 0;
    book->firstMarker.clear();
    for (const TextEntity &e : std::as_const(book->markers)) {
        book->longestMarker = std::max<int>(book->longestMarker, int(e.Length));
        QString key;
        // A subject's id is its index in the list; one outside it leaves the key empty, and the
        // marker gets no anchor.
        if (e.Type == u"footnote")
            key = footnoteKeys.value(e.EntityId);
        else if (e.Type == u"subject" && e.EntityId >= 0 && e.EntityId < subjects.size())
            key = subjectKeys.value(subjects[e.EntityId]);
        // In offset order the first marker met for a key is the earliest, so later ones must not
        // replace it.
        if (!key.isEmpty() && !book->firstMarker.contains(key))
            book->firstMarker.insert(key, int(e.Offset));
    }
    return book;
}

int BookText::paragraphAt(int offset) const
{
    // The row before the first start past the offset holds it. With starts 0 and 3, offset 2 (the
    // newline) gives row 0, offset 3 row 1.
    const auto after = std::upper_bound(starts.cbegin(), starts.cend(), offset);
    return std::max(0, int(after - starts.cbegin()) - 1);
}

// The newline is excluded: with starts 0 and 3, row 0 ends at 2. Callers check the row first.
int BookText::paragraphEnd(int row) const
{
    return row + 1 < starts.size() ? starts[row + 1] - 1 : int(text.size());
}

BookParagraphs::BookParagraphs(std::shared_ptr<const BookText> book, const StyleTheme &theme,
    QList<std::pair<int, int>> matches, int current)
    : m_book(std::move(book)), m_theme(theme), m_matches(std::move(matches), current)
{
}

QString BookParagraphs::text(int row) const
{
    if (row < 0 || row >= count())
        return QString();
    const int start = m_book->starts[row];
    return m_book->text.mid(start, m_book->paragraphEnd(row) - start);
}

int BookParagraphs::length(int row) const
{
    return row < 0 || row >= count() ? 0 : m_book->paragraphEnd(row) - m_book->starts[row];
}

QList<StyledPiece> BookParagraphs::pieces(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const int start = m_book->starts[row];
    const int end = m_book->paragraphEnd(row);
    const int length = int(m_book->text.size());
    // An annotation that begins in an earlier paragraph shows its part here.
    auto clip = [&](TextEntity e) {
        // A span at 10 of length 20, in a paragraph from 15 to 25, becomes offset 0, length 10.
        const int from = std::max<int>(int(e.Offset), start);
        const int to = std::min<int>(int(e.Offset + e.Length), end);
        e.Offset = from - start;
        e.Length = to - from;
        return e;
    };
    QList<TextEntity> highlights;
    auto match = m_matches.reachingFrom(start);
    for (; match != m_matches.end() && match->first < end; ++match) {
        if (match->second <= start || match->first >= length || match->second > length)
            continue;
        highlights.append(clip(m_matches.highlight(int(match - m_matches.begin()))));
    }
    // A footnote's marker is tapped where the key is placed: its first one.
    QHash<qint64, QString> footnoteKeys;
    QList<TextEntity> markers;
    const QList<TextEntity> &all = m_book->markers;
    // A marker reaching into this paragraph starts at most longestMarker before it, so the scan
    // need not begin at the first marker: with a longest of 12 and a start of 100 it begins at
    // offset 88.
    auto marker = std::lower_bound(all.cbegin(), all.cend(), start - m_book->longestMarker,
        [](const TextEntity &e, int at) { return e.Offset < at; });
    for (; marker != all.cend() && marker->Offset < end; ++marker) {
        if (marker->Offset + marker->Length <= start)
            continue;
        if (marker->Type == u"footnote") {
            const QString key = m_book->footnoteKeys.value(marker->EntityId);
            if (!key.isEmpty() && m_book->firstMarker.value(key, -1) == marker->Offset)
                footnoteKeys.insert(marker->EntityId, key);
        }
        markers.append(clip(*marker));
    }
    // The matches before the markers at equal offsets, as the whole text's
    // rendering has them.
    QList<TextEntity> entities;
    entities.reserve(highlights.size() + markers.size());
    // Merging needs both lists sorted; clipping keeps them so, as spans from earlier paragraphs
    // all move to offset 0.
    std::merge(highlights.begin(), highlights.end(), markers.begin(), markers.end(),
        std::back_inserter(entities),
        [](const TextEntity &a, const TextEntity &b) { return a.Offset < b.Offset; });
    return StyledTextBuilder::buildTextSpansWithMarkers(
        text(row), entities, m_theme, m_book->subjects, m_book->footnotes, footnoteKeys, std::nullopt, {});
}

QPair<int, int> BookParagraphs::anchor(const QString &key) const
{
    // A match's key, or a subject's or footnote's.
    const int match = m_matches.indexOfKey(key);
    // An unknown key ends up as -1 and gives {-1, -1}.
    const int offset = match >= 0 ? m_matches[match].first : m_book->firstMarker.value(key, -1);
    if (offset < 0 || offset > m_book->text.size())
        return {-1, -1};
    const int row = m_book->paragraphAt(offset);
    return {row, offset - m_book->starts[row]};
}

// Compares the buffer's address and size, not the characters, so the cost does not grow with the
// book; an equal text in another buffer counts as different.
bool BookParagraphs::sameTextAs(const StyledParagraphs &other) const
{
    const auto *o = dynamic_cast<const BookParagraphs *>(&other);
    return o && o->m_book->text.constData() == m_book->text.constData()
        && o->m_book->text.size() == m_book->text.size();
}

// "ab\ncd" extends "ab", but "abc" does not, since there the paragraph already shown would change.
// The size test comes first to keep the index inside the text.
bool BookParagraphs::extends(const StyledParagraphs &before) const
{
    const auto *o = dynamic_cast<const BookParagraphs *>(&before);
    if (!o)
        return false;
    const QString &start = o->m_book->text;
    const QString &text = m_book->text;
    // Whole paragraphs: the start ends where a line of the text ends.
    return start.size() <= text.size() && (start.size() == text.size() || text[start.size()] == u'\n')
        && QStringView(text).left(start.size()) == start;
}

QList<int> BookParagraphs::currentMatchRows() const
{
    QList<int> rows;
    const auto range = m_matches.currentRange();
    if (!range)
        return rows;
    const auto [start, end] = *range;
    // The max keeps the row of an empty match. With starts 0 and 3, a match from 1 to 4 gives rows
    // 0 and 1.
    for (int row = m_book->paragraphAt(start);
         row < count() && m_book->starts[row] < std::max(end, start + 1); ++row)
        rows.append(row);
    return rows;
}

std::optional<QList<int>> BookParagraphs::metricsChangedFrom(const StyledParagraphs &before) const
{
    // Only the current match is set in another weight; the other matches
    // differ in colours and lines, which move nothing.
    const auto *o = dynamic_cast<const BookParagraphs *>(&before);
    // Needs the very same BookText object, so a look made after withMarkers gives nullopt.
    if (!o || o->m_book != m_book || o->m_theme.bodyMediumSize != m_theme.bodyMediumSize)
        return std::nullopt;
    // The old match's rows lose the weight and the new one's gain it; a paragraph holding both is
    // listed twice.
    return o->currentMatchRows() + currentMatchRows();
}

// Lets through the same matches as pieces does, but unclipped and in whole-text offsets.
QList<TextEntity> BookParagraphs::entities() const
{
    QList<TextEntity> highlights;
    for (int i = 0; i < m_matches.size(); ++i)
        if (m_matches[i].first < m_book->text.size() && m_matches[i].second <= m_book->text.size())
            highlights.append(m_matches.highlight(i));
    QList<TextEntity> all;
    all.reserve(highlights.size() + m_book->markers.size());
    std::merge(highlights.begin(), highlights.end(), m_book->markers.begin(), m_book->markers.end(),
        std::back_inserter(all),
        [](const TextEntity &a, const TextEntity &b) { return a.Offset < b.Offset; });
    return all;
}
