/*
 * Cuts a post's body into rows once and styles each row only when asked. PostText::make() builds
 * the text, rows, embeds and sorted annotations, and several PostParagraphs can share that result,
 * each adding a theme and a set of search matches. pieces() styles one row, while wholePieces()
 * styles the entire body in one go. The comparison methods tell which rows differ between two
 * looks, and most of them rely on both looks holding the same PostText object.
 */
#include "post_paragraphs.h"

#include <QHash>
#include <algorithm>

namespace {

bool isEmbed(const QString &type)
{
    return type == u"image" || type == u"inlineframe";
}

bool isBlank(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

// Collects every cut position, then walks the segments between neighbouring cuts to form rows. For
// "ab\ncd" without annotations the cuts are 0, 2, 3 and 5: the first segment fills row 0 to 2, the
// line feed opens a row at 3, and the last segment extends that row to 5.
std::shared_ptr<const PostText> PostText::make(
    const QString &body, const std::optional<QList<TextEntity>> &entities)
{
    auto post = std::make_shared<PostText>();
    post->text = body;
    post->entities = entities;
    const int n = int(body.size());
    const QChar *data = body.constData();
    const QList<TextEntity> list = entities.value_or(QList<TextEntity>());

    // Where the rendering of the whole body cuts it: the bounds of the
    // annotations (cut to the body) and both sides of every line feed.
    QList<int> cuts{0, n};
    QHash<int, QList<int>> embedsAt; // by start: pictures and chips, in list order
    post->own.reserve(list.size());
    for (int i = 0; i < list.size(); ++i) {
        const TextEntity &e = list[i];
        if (e.Offset < 0 || e.Length < 0)
            continue; // never cut or styled
        const int start = int(std::min<qint64>(e.Offset, n));
        // Comparing the length with the room left avoids an overflowing sum. With a body of 10, an
        // offset of 8 and a length of 5, 5 is more than 2, so the end is 10.
        const int end = e.Length > n - start ? n : int(start + e.Length);
        cuts << start << end;
        Own own{e, i};
        own.entity.Offset = start;
        own.entity.Length = end - start;
        if (isEmbed(e.Type)) {
            embedsAt[start].append(i);
            // The embed gets a row of its own. Its type is cleared in this copy so that pieces()
            // does not pass it on as an embed again over text rows it still overlaps.
            own.entity.Type.clear();
        }
        // pieces() relies on this maximum to know how far before a row an annotation may start and
        // still reach it.
        post->longestOwn = std::max<qint64>(post->longestOwn, end - start);
        post->own.append(std::move(own));
    }
    // pieces() searches this list by offset; each entry's list position stays in it, so the listed
    // order can be restored.
    std::stable_sort(post->own.begin(), post->own.end(),
        [](const Own &a, const Own &b) { return a.entity.Offset < b.entity.Offset; });
    for (int p = 0; p < n; ++p)
        if (data[p] == u'\n')
            cuts << p << p + 1;
    std::sort(cuts.begin(), cuts.end());
    // With duplicates gone, each segment holds at least one character.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // The rows as the list of pieces of the whole body would be cut: a line
    // feed starts a row; a picture or chip takes the row it starts in when
    // nothing stands in it yet, else a new one; the run after it starts
    // another. A picture whose text ends before a line feed is followed by
    // a line break of its own.
    QList<Row> &rows = post->rows;
    // There is at least one row, also for an empty body.
    rows.append(Row{});
    bool atRowStart = true, inEmbed = false;
    auto addRow = [&](int at) {
        rows.append(Row{at, at, -1});
        atRowStart = true;
        inEmbed = false;
    };
    // A picture or chip takes the direction of the nearest text run before
    // it, or after it when there is none before.
    int lastRunStart = -1, lastRunEnd = -1;
    QList<int> waiting;
    for (qsizetype k = 0; k + 1 < cuts.size(); ++k) {
        const int a = cuts[k], b = cuts[k + 1];
        // Each embed's start is a cut, so looking at segment starts finds it. One cut to the very
        // end of the body starts no segment and gets no row.
        const auto found = embedsAt.constFind(a);
        if (found != embedsAt.constEnd()) {
            // At the same start, chips come before pictures, whatever their order in the list.
            for (const QString &kind : {QStringLiteral("inlineframe"), QStringLiteral("image")}) {
                for (int i : *found) {
                    const TextEntity &e = list[i];
                    if (e.Type != kind)
                        continue;
                    StyledParagraphs::Embedded embed;
                    embed.kind = kind == u"image" ? StyledPiece::Image : StyledPiece::LinkChip;
                    embed.url = e.Url;
                    if (lastRunStart >= 0)
                        embed.rightToLeft
                            = QStringView(body).mid(lastRunStart, lastRunEnd - lastRunStart).isRightToLeft();
                    else
                        waiting.append(int(post->embeds.size()));
                    if (!atRowStart || inEmbed)
                        addRow(a);
                    // The row covers no text: its last field is the index into embeds, and the
                    // segment the embed starts with goes into no text row.
                    rows.last() = Row{a, a, int(post->embeds.size())};
                    post->embeds.append(std::move(embed));
                    atRowStart = false;
                    inEmbed = true;
                    const int end = e.Length > n - a ? n : int(a + e.Length);
                    // For "X\nY" with a picture over X this opens an empty row at 1, and the line
                    // feed then opens the row of Y at 2.
                    if (end < n && data[end] == u'\n')
                        addRow(b);
                }
            }
            continue;
        }
        // Both sides of a line feed are cuts, so it is alone in its segment.
        if (b - a == 1 && data[a] == u'\n') {
            addRow(b);
            continue;
        }
        if (inEmbed)
            addRow(a);
        // Segments of one line extend the same row, so annotation bounds do not split it.
        rows.last().end = b;
        atRowStart = false;
        // Blank text says nothing about direction, so it neither sets nor replaces the nearest
        // run.
        if (!isBlank(QStringView(body).mid(a, b - a))) {
            lastRunStart = a;
            lastRunEnd = b;
            if (!waiting.isEmpty()) {
                const bool rtl = QStringView(body).mid(a, b - a).isRightToLeft();
                for (int w : std::as_const(waiting))
                    post->embeds[w].rightToLeft = rtl;
                waiting.clear();
            }
        }
    }
    rows.squeeze();
    return post;
}

// Gives the last row that starts at or before the offset. With rows 0 to 2 and 3 to 5, offset 2,
// the line feed, belongs to row 0 and offset 3 to row 1. An offset before all rows gives row 0.
int PostText::rowAt(int offset) const
{
    const auto after = std::upper_bound(
        rows.cbegin(), rows.cend(), offset, [](int at, const Row &r) { return at < r.start; });
    return std::max(0, int(after - rows.cbegin()) - 1);
}

PostParagraphs::PostParagraphs(std::shared_ptr<const PostText> post, const StyleTheme &theme,
    QList<std::pair<int, int>> matches, int current)
    : m_post(std::move(post)), m_theme(theme), m_matches(std::move(matches), current)
{
}

QString PostParagraphs::text(int row) const
{
    if (row < 0 || row >= count() || m_post->rows[row].embed >= 0)
        return QString();
    const PostText::Row &r = m_post->rows[row];
    return m_post->text.mid(r.start, r.end - r.start);
}

int PostParagraphs::length(int row) const
{
    if (row < 0 || row >= count() || m_post->rows[row].embed >= 0)
        return 0;
    return m_post->rows[row].end - m_post->rows[row].start;
}

StyledParagraphs::Embedded PostParagraphs::embedded(int row) const
{
    if (row < 0 || row >= count() || m_post->rows[row].embed < 0)
        return {};
    return m_post->embeds[m_post->rows[row].embed];
}

// Gathers the annotations and matches that overlap the row, merges them, shifts them to row
// positions and has the builder style the row's text. Embed rows and rows out of range give no
// pieces.
QList<StyledPiece> PostParagraphs::pieces(int row) const
{
    if (row < 0 || row >= count() || m_post->rows[row].embed >= 0)
        return {};
    const int start = m_post->rows[row].start;
    const int end = m_post->rows[row].end;
    const int length = int(m_post->text.size());
    auto covers = [&](qint64 offset, qint64 size) {
        // Ranges are half-open: one that ends where the row starts does not cover it, nor does an
        // empty one.
        return std::max<qint64>(offset, start) < std::min<qint64>(offset + size, end);
    };

    // The post's annotations over this row, in the order the whole body's
    // rendering merges their styles: by offset when matches are shown (the
    // matches after the annotations at equal offsets), else as the post
    // lists them.
    QList<const PostText::Own *> own;
    const QList<PostText::Own> &all = m_post->own;
    // With a row at 100 and a longest annotation of 20, whatever starts before 80 ends before the
    // row, so the search begins at 80.
    auto at = std::lower_bound(all.cbegin(), all.cend(), start - m_post->longestOwn,
        [](const PostText::Own &o, qint64 offset) { return o.entity.Offset < offset; });
    for (; at != all.cend() && at->entity.Offset < end; ++at)
        if (covers(at->entity.Offset, at->entity.Length))
            own.append(&*at);
    QList<TextEntity> highlights;
    auto match = m_matches.reachingFrom(start);
    for (; match != m_matches.end() && match->first < end; ++match) {
        if (match->first >= length || match->second > length
            || !covers(match->first, match->second - match->first))
            continue;
        highlights.append(m_matches.highlight(int(match - m_matches.begin())));
    }
    if (m_matches.isEmpty())
        std::sort(own.begin(), own.end(),
            [](const PostText::Own *a, const PostText::Own *b) { return a->order < b->order; });

    // Cut to the row, its start at 0.
    auto clip = [&](TextEntity e) {
        // An annotation from 2 to 8 on a row from 5 to 12 is cut to 5 to 8 and becomes offset 0,
        // length 3.
        const qint64 from = std::max<qint64>(e.Offset, start);
        const qint64 to = std::min<qint64>(e.Offset + e.Length, end);
        e.Offset = from - start;
        e.Length = to - from;
        return e;
    };
    QList<TextEntity> entities;
    entities.reserve(own.size() + highlights.size());
    qsizetype h = 0;
    // The merge compares offsets in the body, before clipping, since clipping moves everything
    // that starts before the row to 0. Without matches the annotations are in listed order, and
    // the loop just copies them.
    for (const PostText::Own *o : std::as_const(own)) {
        while (h < highlights.size() && highlights[h].Offset < o->entity.Offset)
            entities.append(clip(highlights[h++]));
        entities.append(clip(o->entity));
    }
    while (h < highlights.size())
        entities.append(clip(highlights[h++]));
    return StyledTextBuilder::buildInlineSpan(text(row), entities, m_theme);
}

// Gives the row of a match and the position inside it, or -1 twice for an unknown key or a match
// past the text. A match that starts on a line feed is placed at the end of its row.
QPair<int, int> PostParagraphs::anchor(const QString &key) const
{
    const int index = m_matches.indexOfKey(key);
    if (index < 0 || m_matches[index].first > m_post->text.size())
        return {-1, -1};
    const int offset = m_matches[index].first;
    const int row = m_post->rowAt(offset);
    return {row, std::clamp(offset - m_post->rows[row].start, 0, length(row))};
}

bool PostParagraphs::sameTextAs(const StyledParagraphs &other) const
{
    const auto *o = dynamic_cast<const PostParagraphs *>(&other);
    // The same object is meant, not equal text: a body made again counts as different.
    return o && o->m_post == m_post;
}

// True when the earlier text is a start of this one and its rows are unchanged here. "ab" is
// extended by "ab\ncd" but not by "abc". The rows are compared too, because annotations can place
// embeds differently in the same text.
bool PostParagraphs::extends(const StyledParagraphs &before) const
{
    const auto *o = dynamic_cast<const PostParagraphs *>(&before);
    if (!o)
        return false;
    const QString &start = o->m_post->text;
    const QString &text = m_post->text;
    // Whole lines: the start ends where a line of the body ends.
    if (start.size() > text.size() || (start.size() < text.size() && text[start.size()] != u'\n')
        || QStringView(text).left(start.size()) != start)
        return false;
    const QList<PostText::Row> &a = o->m_post->rows, &b = m_post->rows;
    if (a.size() > b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].start != b[i].start || a[i].end != b[i].end || (a[i].embed < 0) != (b[i].embed < 0))
            return false;
        if (a[i].embed >= 0) {
            // Embeds are compared by content, as each post numbers its own.
            const Embedded &x = o->m_post->embeds[a[i].embed], &y = m_post->embeds[b[i].embed];
            if (x.kind != y.kind || x.url != y.url || x.rightToLeft != y.rightToLeft)
                return false;
        }
    }
    return true;
}

QList<int> PostParagraphs::currentMatchRows() const
{
    QList<int> rows;
    const auto range = m_matches.currentRange();
    if (!range)
        return rows;
    const auto [start, end] = *range;
    // A match across several lines lists each row it touches, and the start + 1 keeps an empty
    // match on its starting row.
    for (int row = m_post->rowAt(start); row < count() && m_post->rows[row].start < std::max(end, start + 1);
         ++row)
        rows.append(row);
    return rows;
}

std::optional<QList<int>> PostParagraphs::metricsChangedFrom(const StyledParagraphs &before) const
{
    // Only the current match is set in another weight; the other matches
    // differ in colours and lines, which move nothing.
    const auto *o = dynamic_cast<const PostParagraphs *>(&before);
    if (!o || o->m_post != m_post || o->m_theme.bodyMediumSize != m_theme.bodyMediumSize)
        return std::nullopt;
    // The list may name a row twice and is not sorted, unlike that of rowsChangedFrom().
    return o->currentMatchRows() + currentMatchRows();
}

void PostParagraphs::addMatchRows(QList<int> &rows) const
{
    // The matches come by start: the rows are walked once.
    const QList<PostText::Row> &all = m_post->rows;
    int row = 0;
    for (const auto &[start, end] : m_matches) {
        while (row + 1 < all.size() && all[row + 1].start <= start)
            ++row;
        // The row a match starts in is taken even when the match is empty. Only a repeat of the
        // last row is skipped here; the caller sorts and removes the rest.
        for (int r = row; r < all.size() && (r == row || all[r].start < end); ++r)
            if (rows.isEmpty() || rows.last() != r)
                rows.append(r);
    }
}

std::optional<QList<int>> PostParagraphs::rowsChangedFrom(const StyledParagraphs &before) const
{
    const auto *o = dynamic_cast<const PostParagraphs *>(&before);
    // Another text or theme can touch every row, so no list is given.
    if (!o || o->m_post != m_post || !(o->m_theme == m_theme))
        return std::nullopt;
    QList<int> rows;
    // With the same ranges only the current match can have moved, so the rows it left and the rows
    // it entered are enough.
    if (o->m_matches.sharesRangesWith(m_matches)) {
        if (o->m_matches.current() == m_matches.current())
            return rows;
        rows = o->currentMatchRows() + currentMatchRows();
    } else {
        // Rows of the old matches lose their highlight and rows of the new ones gain it, so both
        // sets are needed.
        o->addMatchRows(rows);
        addMatchRows(rows);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<StyledPiece> PostParagraphs::wholePieces() const
{
    const QString &body = m_post->text;
    if (!m_matches.isEmpty()) {
        // The post's annotations in order of offset (ties keep their order),
        // then the matches merged in.
        QList<TextEntity> own = m_post->entities.value_or(QList<TextEntity>());
        const auto byOffset = [](const TextEntity &a, const TextEntity &b) { return a.Offset < b.Offset; };
        std::stable_sort(own.begin(), own.end(), byOffset);
        QList<TextEntity> highlights;
        QStringList keys;
        for (int i = 0; i < m_matches.size(); ++i) {
            // Every match adds its key, also one that is left out of the highlights, so key
            // positions stay equal to match indexes.
            keys.append(SearchMatches::key(i));
            if (m_matches[i].first < body.size() && m_matches[i].second <= body.size())
                highlights.append(m_matches.highlight(i));
        }
        QList<TextEntity> entities;
        // On equal offsets std::merge takes from the first range, so annotations come before
        // matches, as in pieces().
        std::merge(own.begin(), own.end(), highlights.begin(), highlights.end(), std::back_inserter(entities),
            byOffset);
        return StyledTextBuilder::buildInlineSpan(body, entities, m_theme, keys);
    }
    // Without matches the annotations go to the builder in the order the post lists them.
    if (m_post->entities)
        return StyledTextBuilder::buildInlineSpan(body, *m_post->entities, m_theme);
    // A post without an annotation list is one run in the base style.
    StyledPiece run;
    run.start = 0;
    run.end = int(body.size());
    run.text = body;
    run.style = StyledTextBuilder::baseStyle(m_theme);
    return {run};
}
