/*
 * Cuts a text at the bounds of its annotations and turns the parts into an ordered list of display
 * pieces. The builders first clamp the annotations to spans; segment() then sweeps over the text
 * and calls the builder's lambda with one run and the spans covering it. The lambda merges their
 * styles, settles the tap and appends the pieces. Annotations take effect in list order, so a
 * later link replaces the tap of an earlier one. Styles and placed anchors are remembered in
 * locals of one call.
 */
#include "helper/styled_text_builder.h"

#include "helper/app_utils.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <set>

namespace StyledTextBuilder {

namespace {

// An annotation cut to the text, with its place in the caller's list.
struct Span
{
    int index;
    int start;
    int end;
    // Borrowed from the caller's list, which must stay alive and unchanged while the spans are
    // used.
    const TextEntity *entity;
};

// Gives ranges with 0 <= start <= end <= length, which the sweep relies on. In a text of 10 units,
// offset 8 with length 5 becomes 8 to 10, and offset 12 becomes the empty range 10 to 10.
QList<Span> clampToText(const QList<TextEntity> &entities, int length)
{
    QList<Span> spans;
    spans.reserve(entities.size());
    for (int i = 0; i < entities.size(); ++i) {
        const TextEntity &e = entities[i];
        if (e.Offset < 0 || e.Length < 0)
            continue; // not expected from content; never cut or styled
        const int start = int(std::min<qint64>(e.Offset, length));
        // Offset + Length may pass the largest qint64: a range that reaches
        // past the text ends at the text's end.
        const int end = e.Length > length - start ? int(length) : int(start + e.Length);
        spans.append({i, start, end, &e});
    }
    return spans;
}

bool isHighlight(const QString &type)
{
    return type == u"highlight" || type == u"current_highlight";
}

// Calls `run(start, end, covering)` for every run between neighbouring cut
// positions, `covering` holding the covering spans in list order. One sweep:
// spans enter at their start and leave at their end.
template<typename RunFn>
void segment(const QString &text, const QList<Span> &spans, bool cutAtLineFeeds, RunFn run)
{
    const int length = int(text.size());
    // Both text bounds are cuts, so a text without annotations still gives one run. For an empty
    // text the two collapse into one cut and `run` is not called.
    QList<int> cuts{0, length};
    cuts.reserve(spans.size() * 2 + 2);
    for (const Span &s : spans)
        cuts << s.start << s.end;
    if (cutAtLineFeeds) {
        // A cut on both sides of a line feed isolates it in a run of one unit, which the caller
        // can recognize.
        for (int p = 0; p < length; ++p)
            if (text[p] == u'\n')
                cuts << p << p + 1;
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // Two orders over the same spans let the sweep move each index forward only, instead of
    // testing every span at every cut. Spans 2 to 6 and 4 to 8 in a text of 10 give the runs 0-2,
    // 2-4, 4-6, 6-8 and 8-10, with both spans active in 4-6.
    QList<int> byStart(spans.size()), byEnd(spans.size());
    for (int i = 0; i < spans.size(); ++i)
        byStart[i] = byEnd[i] = i;
    std::stable_sort(byStart.begin(), byStart.end(), [&](int a, int b) { return spans[a].start < spans[b].start; });
    std::stable_sort(byEnd.begin(), byEnd.end(), [&](int a, int b) { return spans[a].end < spans[b].end; });

    std::set<int> active; // positions in `spans`, which keeps list order
    QList<const Span *> covering;
    qsizetype nextStart = 0, nextEnd = 0;
    for (qsizetype k = 0; k + 1 < cuts.size(); ++k) {
        const int start = cuts[k], end = cuts[k + 1];
        // Entering must come before leaving: an empty span enters and leaves at the same cut and
        // so covers nothing. The other way round, its removal would pass before its insertion and
        // it would stay active to the end.
        while (nextStart < byStart.size() && spans[byStart[nextStart]].start <= start)
            active.insert(byStart[nextStart++]);
        while (nextEnd < byEnd.size() && spans[byEnd[nextEnd]].end <= start)
            active.erase(byEnd[nextEnd++]);
        covering.clear();
        // The set iterates by list position, not by order of entry: if span 0 starts at 5 and span
        // 1 at 2, a run under both still lists span 0 first.
        for (int i : active)
            covering.append(&spans[i]);
        run(start, end, covering);
    }
}

// Styles by annotation type, made once per rendering.
class StyleCache
{
public:
    explicit StyleCache(const StyleTheme &theme) : m_theme(theme), m_base(baseStyle(theme)) {}
    const TextStyle &base() const { return m_base; }
    // The reference points into the hash, where a later insertion may move the entry, so use it
    // before asking for another type.
    const TextStyle &of(const QString &type)
    {
        auto it = m_styles.find(type);
        if (it == m_styles.end())
            it = m_styles.insert(type, AppUtils::getTextStyleForEntity(type, m_theme));
        return *it;
    }

private:
    // Only a reference: the theme must outlive the cache, as it does when both belong to one
    // builder call.
    const StyleTheme &m_theme;
    TextStyle m_base;
    QHash<QString, TextStyle> m_styles;
};

StyledPiece makeRun(const QString &text, int start, int end)
{
    StyledPiece p;
    p.kind = StyledPiece::Run;
    p.start = start;
    p.end = end;
    p.text = text.mid(start, end - start);
    return p;
}

// An anchor has an empty range at the start of the run that follows it in the list.
StyledPiece makeAnchor(const QString &key, int at)
{
    StyledPiece p;
    p.kind = StyledPiece::Anchor;
    p.start = p.end = at;
    p.key = key;
    return p;
}

} // namespace

TextStyle baseStyle(const StyleTheme &theme)
{
    TextStyle s;
    s.color = theme.onSurface;
    s.fontSize = theme.bodyMediumSize + 2;
    s.lineHeight = 1.6;
    return s;
}

QList<StyledPiece> buildInlineSpan(const QString &text, const QList<TextEntity> &entities, const StyleTheme &theme,
                                   const std::optional<QStringList> &highlightKeys)
{
    const QList<Span> spans = clampToText(entities, int(text.size()));
    StyleCache styles(theme);

    // Image and frame annotations by the offset where their piece goes.
    QMap<int, QList<const Span *>> embedsAt;
    // Grouped beforehand so that each run needs one lookup of its start. The stored pointers go
    // into `spans`, which must not change from here on.
    for (const Span &s : spans)
        if (s.entity->Type == u"image" || s.entity->Type == u"inlineframe")
            embedsAt[s.start].append(&s);

    QList<StyledPiece> out;
    out.reserve(spans.size() * 3 + text.count(u'\n') * 2 + 1);
    QSet<int> placed;
    segment(text, spans, true, [&](int start, int end, const QList<const Span *> &covering) {
        const auto embeds = embedsAt.constFind(start);
        if (embeds != embedsAt.constEnd()) {
            // Where several embeds share an offset, frames come before images whatever their list
            // order; within one kind the list order holds.
            for (const QString &kind : {QStringLiteral("inlineframe"), QStringLiteral("image")}) {
                for (const Span *s : *embeds) {
                    if (s->entity->Type != kind)
                        continue;
                    StyledPiece p;
                    p.kind = kind == u"image" ? StyledPiece::Image : StyledPiece::LinkChip;
                    p.start = p.end = s->start;
                    p.url = s->entity->Url;
                    if (p.kind == StyledPiece::LinkChip) {
                        p.tap.kind = TapTarget::Link;
                        p.tap.url = s->entity->Url.value_or(QString());
                    }
                    out.append(p);
                    // This break has an empty range and comes in addition to the one from the line
                    // feed's own run. For "x\nab" with an image on 0 to 1 the pieces are the
                    // image, a break 1-1, a break 1-2 and the run "ab".
                    if (s->end < text.size() && text[s->end] == u'\n') {
                        StyledPiece br;
                        br.kind = StyledPiece::LineBreak;
                        br.start = br.end = s->end;
                        out.append(br);
                    }
                }
            }
            // The embed stands in for the run that begins at its offset, so that run's text is not
            // emitted.
            return;
        }
        if (end - start == 1 && text[start] == u'\n') {
            StyledPiece br;
            br.kind = StyledPiece::LineBreak;
            br.start = start;
            br.end = end;
            out.append(br);
            return;
        }
        StyledPiece run = makeRun(text, start, end);
        run.style = styles.base();
        // EntityId serves as an index into highlightKeys; -1 means no highlight covers the run.
        // With several, the last in list order counts.
        qint64 highlight = -1;
        for (const Span *s : covering) {
            const QString &type = s->entity->Type;
            run.style = run.style.merged(styles.of(type));
            if (type == u"link") {
                run.tap.kind = TapTarget::Link;
                run.tap.url = s->entity->Url;
            } else if (isHighlight(type)) {
                highlight = s->entity->EntityId;
            }
        }
        // A highlight split over several runs gets its anchor before the first text run only. Line
        // breaks and embeds returned earlier without marking it as placed, so a highlight that
        // begins with one is anchored at the text after it.
        if (highlight >= 0 && highlightKeys && highlight < highlightKeys->size()
            && !placed.contains(int(highlight))) {
            placed.insert(int(highlight));
            out.append(makeAnchor(highlightKeys->at(highlight), start));
        }
        out.append(std::move(run));
    });
    return out;
}

QList<StyledPiece> buildTextSpansWithKeys(const QString &text, const QList<TextEntity> &entities,
                                          const StyleTheme &theme, const QStringList &subjects,
                                          const QList<Footnote> &footnotes,
                                          const QHash<qint64, QString> &footnoteKeys,
                                          const std::optional<QStringList> &highlightKeys,
                                          const QHash<QString, QString> &subjectKeys)
{
    // The merged list is a temporary that lives until this call has returned, which is long enough
    // for the spans pointing into it.
    return buildTextSpansWithMarkers(text, AppUtils::addSubjectsAndFootnotesToEntities(footnotes, entities, subjects, text),
                                     theme, subjects, footnotes, footnoteKeys, highlightKeys, subjectKeys);
}

QList<StyledPiece> buildTextSpansWithMarkers(const QString &text, const QList<TextEntity> &all,
                                             const StyleTheme &theme, const QStringList &subjects,
                                             const QList<Footnote> &footnotes,
                                             const QHash<qint64, QString> &footnoteKeys,
                                             const std::optional<QStringList> &highlightKeys,
                                             const QHash<QString, QString> &subjectKeys)
{
    const QList<Span> spans = clampToText(all, int(text.size()));
    StyleCache styles(theme);

    QList<StyledPiece> out;
    QSet<QString> placed;
    // Line feeds are no cuts here: they stay inside the text of their run.
    segment(text, spans, false, [&](int start, int end, const QList<const Span *> &covering) {
        if (start >= end)
            return;
        StyledPiece run = makeRun(text, start, end);
        run.style = styles.base();
        QString subjectTarget;
        qint64 numberTarget = -1;
        Footnote picked;
        for (const Span *s : covering) {
            const TextEntity &e = *s->entity;
            run.style = run.style.merged(styles.of(e.Type));
            if (e.Type == u"subject") {
                // An index outside the subject list gives an empty name instead of reading past
                // the list.
                subjectTarget = e.EntityId >= 0 && e.EntityId < subjects.size() ? subjects[e.EntityId] : QString();
            } else if (e.Type == u"footnote") {
                numberTarget = e.EntityId;
                const auto found = std::find_if(footnotes.begin(), footnotes.end(),
                                                [&](const Footnote &f) { return f.number == e.EntityId; });
                // A marker whose number has no footnote still yields one with that number and an
                // empty string, so the tap has something to hand over.
                picked = found != footnotes.end() ? *found : Footnote{e.EntityId, QString()};
            } else if (isHighlight(e.Type)) {
                numberTarget = e.EntityId;
            } else if (e.Type == u"link" || e.Type == u"inlineframe") {
                run.tap.kind = TapTarget::Link;
                run.tap.url = e.Url;
            }
        }
        QString key;
        bool footnoteAnchor = false;
        // Only the last covering annotation can supply the anchor. The loop ended with it, so
        // numberTarget or subjectTarget holds its own value: a footnote listed after a highlight
        // looks its number up in footnoteKeys, not in highlightKeys.
        if (!covering.isEmpty()) {
            const QString &last = covering.last()->entity->Type;
            if (isHighlight(last)) {
                if (highlightKeys && numberTarget >= 0 && numberTarget < highlightKeys->size())
                    key = highlightKeys->at(numberTarget);
            } else if (last == u"footnote") {
                key = footnoteKeys.value(numberTarget);
                footnoteAnchor = footnoteKeys.contains(numberTarget);
            } else if (last == u"subject") {
                key = subjectKeys.value(subjectTarget);
            }
        }
        // Keys are compared as strings across all three kinds, so one key gives one anchor in the
        // whole text. An empty key, which is also what a failed lookup returns, gives none.
        if (!key.isEmpty() && !placed.contains(key)) {
            placed.insert(key);
            out.append(makeAnchor(key, start));
            if (footnoteAnchor) {
                // The footnote tap goes on the run that receives the anchor and replaces a link
                // found there; the address is cleared so that the target holds the footnote alone.
                run.tap.kind = TapTarget::Footnote;
                run.tap.url.reset();
                run.tap.footnote = picked;
            }
        }
        out.append(std::move(run));
    });
    return out;
}

QList<StyledPiece> buildTextSpans(const QString &text, const QList<TextEntity> &entities, const StyleTheme &theme)
{
    const QList<Span> spans = clampToText(entities, int(text.size()));
    StyleCache styles(theme);
    QList<StyledPiece> out;
    // No anchors or embedded pieces arise here: image and frame annotations only add their style
    // to the text they cover.
    segment(text, spans, false, [&](int start, int end, const QList<const Span *> &covering) {
        if (start >= end)
            return;
        StyledPiece run = makeRun(text, start, end);
        run.style = styles.base();
        for (const Span *s : covering) {
            run.style = run.style.merged(styles.of(s->entity->Type));
            if (s->entity->Type == u"link") {
                run.tap.kind = TapTarget::Link;
                run.tap.url = s->entity->Url;
            }
        }
        out.append(std::move(run));
    });
    return out;
}

} // namespace StyledTextBuilder
