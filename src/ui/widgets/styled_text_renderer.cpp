/*
 * Turns a list of styled pieces into the contents of a TextEdit's document and keeps the two in
 * step. Each render first plans the pieces into write steps, format ranges, anchors and embeds
 * without touching the document, then compares the planned text with what was last written. Equal
 * text has only its differing formats replaced; otherwise the document is cleared and written
 * again in chunks across turns of the event loop. Waiting steps refer to the stored pieces by
 * index, so unfinished writing must be completed or dropped before those pieces are replaced.
 */
#include "styled_text_renderer.h"

#include "helper/app_utils.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <limits>

namespace {

// Stands for a paragraph boundary in the skeleton: one character, just as a boundary takes one
// position in the document.
constexpr QChar kParagraph = QChar::ParagraphSeparator;

QTextBlockFormat paragraphFormat()
{
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignJustify);
    f.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    return f;
}

// The paragraph of an embed holds no text, so this fixed line height alone reserves the room for
// the item laid over it.
QTextBlockFormat embedFormat(double height)
{
    QTextBlockFormat f;
    f.setLineHeight(height, QTextBlockFormat::FixedHeight);
    return f;
}

// Only the properties the style sets are written; the others stay absent from the format and fall
// back to the document's defaults. The pixel size is a whole number, so 14.6 becomes 15.
QTextCharFormat charFormat(const TextStyle &s)
{
    QTextCharFormat f;
    if (s.color)
        f.setForeground(*s.color);
    if (s.background)
        f.setBackground(*s.background);
    if (s.fontSize)
        f.setProperty(QTextFormat::FontPixelSize, qRound(*s.fontSize));
    if (s.weight)
        f.setFontWeight(*s.weight);
    if (s.italic)
        f.setFontItalic(*s.italic);
    if (s.underline)
        f.setFontUnderline(*s.underline);
    if (s.fontFamily)
        f.setFontFamilies(QStringList{*s.fontFamily});
    return f;
}

// An embedded block takes the direction of the text around it: the run
// before it, or the one after it at the start of the text.
bool nearestRunIsRightToLeft(const QList<StyledPiece> &pieces, int at)
{
    // Runs of nothing but white space are passed over, since they tell no direction. Without any
    // other run the answer is left to right.
    for (int i = at - 1; i >= 0; --i)
        if (pieces[i].kind == StyledPiece::Run && !pieces[i].text.trimmed().isEmpty())
            return pieces[i].text.isRightToLeft();
    for (int i = at + 1; i < pieces.size(); ++i)
        if (pieces[i].kind == StyledPiece::Run && !pieces[i].text.trimmed().isEmpty())
            return pieces[i].text.isRightToLeft();
    return false;
}

} // namespace

// The result of plan(). Positions in it are document positions, and the format numbers in ops and
// segments index its own formats list, not the one kept from the last render.
struct StyledTextRenderer::Layout
{
    QList<Op> ops;
    QList<Segment> segments;
    QList<QTextCharFormat> formats;
    QList<TapTarget> taps;
    QHash<QString, int> anchors;
    QVariantList embeds;
    QString skeleton; // the document's text, embeds marked, to tell a restyle from a rebuild
};

void StyledTextRenderer::setTextEdit(QQuickItem *item)
{
    if (m_textEdit == item)
        return;
    m_textEdit = item;
    // Drops the steps still waiting for the previous view; otherwise the finishWriting() inside
    // render() would go on writing into the old document.
    m_pending = Pending{};
    if (item) {
        // A document built by cursor needs this, or memory and frame times
        // grow with the document.
        item->setFlag(QQuickItem::ItemObservesViewport);
    }
    emit textEditChanged();
    m_skeleton.clear(); // a new view needs a whole document
    if (!m_pieces.isEmpty())
        render(m_pieces);
}

// A variant that holds no such list yields an empty one, which empties the document.
void StyledTextRenderer::setPieces(const QVariant &pieces)
{
    render(pieces.value<QList<StyledPiece>>());
}

QTextDocument *StyledTextRenderer::document() const
{
    if (!m_textEdit)
        return nullptr;
    auto *doc = m_textEdit->property("textDocument").value<QQuickTextDocument *>();
    return doc ? doc->textDocument() : nullptr;
}

StyledTextRenderer::Layout StyledTextRenderer::plan(const QList<StyledPiece> &pieces)
{
    Layout l;
    l.ops.reserve(pieces.size() + 8);
    l.segments.reserve(pieces.size());
    int pos = 0;
    bool atBlockStart = true;
    bool inEmbedBlock = false;
    QHash<QString, int> formatIndex; // one format per distinct style (taps are their own)
    // Keeps the step, the skeleton and the position in step: each new paragraph is one character
    // further on. For "ab", an image, "cd": "ab" covers 0 to 2, the image's paragraph starts at 3,
    // and "cd" covers 4 to 6.
    auto addBlock = [&](int piece) {
        l.ops.append({OpBlock, piece, -1});
        l.skeleton += kParagraph;
        ++pos;
        atBlockStart = true;
        inEmbedBlock = false;
    };
    for (int i = 0; i < pieces.size(); ++i) {
        const StyledPiece &p = pieces[i];
        switch (p.kind) {
        case StyledPiece::Anchor:
            // The first of several anchors with the same key wins. An anchor takes no room, so
            // what follows it starts at the same position.
            if (!l.anchors.contains(p.key))
                l.anchors.insert(p.key, pos);
            break;
        case StyledPiece::LineBreak:
            addBlock(i);
            break;
        case StyledPiece::Run: {
            if (p.text.isEmpty())
                break;
            // Text must not share the embed's paragraph, or it would get its fixed line height. A
            // line break after the embed has already closed that paragraph, so no second one is
            // added then.
            if (inEmbedBlock)
                addBlock(-1);
            QTextCharFormat f = charFormat(p.style);
            int format;
            // A tap's format carries its index in the taps list as the link, such as "tap:3",
            // which activate() reads back. Two taps of equal style therefore still need separate
            // formats.
            if (p.tap.kind != TapTarget::None) {
                f.setAnchor(true);
                f.setAnchorHref(QStringLiteral("tap:") + QString::number(l.taps.size()));
                l.taps.append(p.tap);
                format = int(l.formats.size());
                l.formats.append(f);
            } else {
                // Styles repeat a lot (every plain run): share their format.
                const QString key = p.style.color.value_or(QColor()).name(QColor::HexArgb) + u'|'
                      + p.style.background.value_or(QColor()).name(QColor::HexArgb) + u'|'
                      + QString::number(p.style.fontSize.value_or(0)) + u'|'
                      + QString::number(p.style.weight.value_or(0)) + u'|'
                      + QString::number(p.style.italic.value_or(false)) + QString::number(p.style.underline.value_or(false))
                      + u'|' + p.style.fontFamily.value_or(QString());
                auto it = formatIndex.constFind(key);
                if (it == formatIndex.constEnd()) {
                    it = formatIndex.insert(key, int(l.formats.size()));
                    l.formats.append(f);
                }
                format = *it;
            }
            l.ops.append({OpText, i, format});
            QString text = p.text;
            // Inserting a newline starts a new paragraph in the document, so the skeleton shows it
            // as one. The length stays the same, which keeps the segment positions right.
            text.replace(u'\n', kParagraph);
            l.skeleton += text;
            l.segments.append({pos, pos + int(text.size()), format});
            pos += int(text.size());
            atBlockStart = text.endsWith(kParagraph);
            break;
        }
        case StyledPiece::Image:
        case StyledPiece::LinkChip: {
            // An embed reuses a paragraph that is still empty, as at the start of the text or
            // after a line break, and opens its own otherwise, also right after another embed.
            if (!atBlockStart || inEmbedBlock)
                addBlock(-1);
            const bool image = p.kind == StyledPiece::Image;
            const double height = image ? kImageBlockHeight : kChipBlockHeight;
            l.ops.append({OpEmbed, i, -1, height});
            // The markers and the address exist only in the skeleton, so a changed address leads
            // to a rebuild. The document gets no characters here, which is why the position does
            // not advance.
            l.skeleton += QChar(0xFFFC) + p.url.value_or(QString()) + QChar(0xFFFC);
            l.embeds.append(QVariantMap{{QStringLiteral("kind"), image ? QStringLiteral("image") : QStringLiteral("chip")},
                                        {QStringLiteral("rightToLeft"), nearestRunIsRightToLeft(pieces, i)},
                                        {QStringLiteral("url"), p.url.value_or(QString())},
                                        {QStringLiteral("hasUrl"), p.url.has_value()},
                                        {QStringLiteral("position"), pos},
                                        {QStringLiteral("height"), height}});
            atBlockStart = false;
            inEmbedBlock = true;
            break;
        }
        }
    }
    return l;
}

void StyledTextRenderer::rebuild(const Layout &l, const QList<StyledPiece> &pieces)
{
    Q_UNUSED(pieces)
    QTextDocument *doc = document();
    m_pending = Pending{};
    if (!doc)
        return;
    doc->clear();
    QTextCursor c(doc);
    // The first paragraph exists already in a cleared document, so no insertBlock() will ever give
    // it its format.
    c.setBlockFormat(paragraphFormat());
    c.setBlockCharFormat(QTextCharFormat());
    m_pending.ops = l.ops;
    m_pending.formats = l.formats;
    m_pending.cursor = c;
    m_pending.next = 0;
    // The first screenful at once, the rest a chunk per turn of the event
    // loop, so a long post shows its beginning without waiting for all of it.
    writeChunk(kFirstChunk);
    if (m_pending.next >= 0)
        QTimer::singleShot(0, this, &StyledTextRenderer::writeMore);
}

void StyledTextRenderer::writeChunk(int budget)
{
    if (m_pending.next < 0)
        return;
    // A reference into m_pending: the edit block has to be ended before m_pending is reset below.
    QTextCursor &c = m_pending.cursor;
    const QTextBlockFormat paragraph = paragraphFormat();
    c.beginEditBlock();
    int written = 0;
    qsizetype i = m_pending.next;
    // The budget is checked between steps and a run is never split, so a run of 10000 characters
    // goes in whole even with a budget of 6000.
    for (; i < m_pending.ops.size() && written < budget; ++i) {
        const Op &op = m_pending.ops[i];
        switch (op.kind) {
        case OpBlock:
            // With both formats given, neither anchors nor backgrounds bleed
            // into the next paragraph.
            c.insertBlock(paragraph, QTextCharFormat());
            ++written;
            break;
        case OpText:
            c.insertText(m_pieces[op.piece].text, m_pending.formats[op.format]);
            written += int(m_pieces[op.piece].text.size());
            break;
        case OpEmbed:
            // Replaces the format of the current, still empty paragraph, which an earlier step
            // opened or which is the document's first.
            c.setBlockFormat(embedFormat(op.height));
            break;
        }
    }
    c.endEditBlock();
    m_pending.next = i < m_pending.ops.size() ? int(i) : -1;
    if (m_pending.next < 0) {
        m_pending = Pending{};
        ++m_revision;
        emit revisionChanged();
    }
}

void StyledTextRenderer::writeMore()
{
    // finishWriting() may have written everything before this timer fires; then there is nothing
    // left to do.
    if (m_pending.next < 0)
        return;
    writeChunk(kLaterChunk);
    if (m_pending.next >= 0)
        QTimer::singleShot(0, this, &StyledTextRenderer::writeMore);
}

void StyledTextRenderer::finishWriting()
{
    writeChunk(std::numeric_limits<int>::max());
}

// Needs the complete old text in the document, with m_segments and m_formats still describing it.
// Only character formats are touched, so positions stay valid throughout.
void StyledTextRenderer::restyle(const Layout &l)
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    QTextCursor c(doc);
    c.beginEditBlock();
    // Both segment lists cover the same text in order: walk them together
    // and format anew only where the formats differ.
    qsizetype i = 0, j = 0;
    int pendingStart = -1, pendingEnd = -1, pendingFormat = -1;
    // Neighbouring ranges that get the same new format are gathered and set in one go.
    // setCharFormat() replaces the whole format, so a highlight's background disappears when the
    // new style has none.
    auto flush = [&] {
        if (pendingStart < 0)
            return;
        c.setPosition(pendingStart);
        c.setPosition(pendingEnd, QTextCursor::KeepAnchor);
        c.setCharFormat(l.formats[pendingFormat]);
        pendingStart = -1;
    };
    while (i < m_segments.size() && j < l.segments.size()) {
        const Segment &a = m_segments[i];
        const Segment &b = l.segments[j];
        const int start = std::max(a.start, b.start);
        const int end = std::min(a.end, b.end);
        // Formats are compared by value because the two indexes belong to different lists. A tap
        // whose number shifted differs by its link, and so is rewritten too.
        if (start < end && m_formats[a.format] != l.formats[b.format]) {
            if (pendingStart >= 0 && pendingEnd == start && pendingFormat == b.format) {
                pendingEnd = end;
            } else {
                flush();
                pendingStart = start;
                pendingEnd = end;
                pendingFormat = b.format;
            }
        }
        // The range that ends first is left behind. With old 0–10 against new 0–4 and 4–10, the
        // overlaps are 0–4 and then 4–10. On equal ends only the old list moves on, and the empty
        // overlap that follows is skipped.
        if (a.end <= b.end)
            ++i;
        else
            ++j;
    }
    flush();
    c.endEditBlock();
}

void StyledTextRenderer::render(const QList<StyledPiece> &pieces)
{
    finishWriting(); // a restyle needs the whole text in place
    // Only after finishWriting(), whose steps index the old pieces, and before rebuild(), whose
    // steps index the new ones.
    m_pieces = pieces;
    Layout l = plan(pieces);
    m_lastRestyle = !m_skeleton.isEmpty() && l.skeleton == m_skeleton && document();
    if (m_lastRestyle)
        restyle(l);
    else
        rebuild(l, pieces);
    // Stays empty without a document, so the first render that has one rebuilds. The members below
    // are replaced only now because restyle() compares against their old values.
    m_skeleton = document() ? l.skeleton : QString();
    m_formats = std::move(l.formats);
    m_segments = std::move(l.segments);
    m_taps = std::move(l.taps);
    m_anchors = std::move(l.anchors);
    // Compared before the move. Moving highlights leave the embeds equal, so views bound to them
    // are not notified. The local name hides the signal, hence the `this->` below.
    const bool embedsChanged = m_embeds != l.embeds;
    m_embeds = std::move(l.embeds);
    ++m_revision;
    emit piecesChanged();
    if (embedsChanged)
        emit this->embedsChanged();
    // Comes last, so that bindings woken by it read the new anchors and embeds.
    emit revisionChanged();
}

void StyledTextRenderer::activate(const QString &link)
{
    if (!link.startsWith(u"tap:"))
        return;
    bool ok = false;
    const int index = link.mid(4).toInt(&ok);
    // Links that are malformed or whose number is beyond the current taps are ignored.
    if (!ok || index < 0 || index >= m_taps.size())
        return;
    const TapTarget &tap = m_taps[index];
    if (tap.kind == TapTarget::Footnote)
        emit footnoteTapped(tap.footnote.number, tap.footnote.text);
    else if (tap.kind == TapTarget::Link)
        AppUtils::launchURL(tap.url, [this](const QString &url) { emit feedRequested(url); });
}

void StyledTextRenderer::openUrl(const QString &url)
{
    AppUtils::launchURL(url, [this](const QString &u) { emit feedRequested(u); });
}
