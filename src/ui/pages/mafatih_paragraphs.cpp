/*
 * Joins a topic's rows into one text, a line feed between paragraphs, and gives each paragraph its
 * look and room. make() fills lists beside the text that are indexed by paragraph number, and
 * rowStyle(), pieces() and spacing() look a paragraph up by that same number. The text is shared
 * and const, so another theme or set of matches can be laid over it without building it again.
 */
#include "mafatih_paragraphs.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

std::shared_ptr<const MafatihText> MafatihText::make(const QList<MafatihContent> &rows, bool translations)
{
    auto topic = std::make_shared<MafatihText>();
    QString text;
    auto add = [&](const QString &part, Kind kind) {
        // Asks for earlier paragraphs, not earlier text: a first row with an empty text is still a
        // paragraph, and the next one needs its line feed.
        if (!topic->kinds.isEmpty())
            text += u'\n';
        text += part;
        // A line feed inside a row's text starts a paragraph of the same kind.
        for (qsizetype i = 0, n = part.count(u'\n'); i <= n; ++i) {
            // n line feeds make n + 1 paragraphs, so "a\nb" appends two entries and the lists keep
            // step with the text.
            topic->kinds.append(kind);
            topic->lastOfRow.append(false);
            topic->emptyTranslationAfter.append(false);
        }
    };
    for (const MafatihContent &row : rows) {
        const bool highlighted = row.Type == MafatihContent::kHighlighted;
        add(row.Text, highlighted ? HighlightedLine : Line);
        if (translations && row.Translate && !row.Translate->isEmpty())
            add(*row.Translate, highlighted ? HighlightedTranslation : Translation);
        else if (translations && row.Translate)
            topic->emptyTranslationAfter.last() = true;
        // Marked once the translation is in, so the mark falls on its last paragraph, or on the
        // line's last when none was added.
        topic->lastOfRow.last() = true;
    }
    topic->text = BookText::make(text, {}, {}, {}, {});
    if (rows.isEmpty()) {
        // An empty text is still one (empty) paragraph for the book's cut;
        // a topic without rows has none.
        auto empty = std::make_shared<BookText>(*topic->text);
        empty->starts.clear();
        topic->text = empty;
    }
    return topic;
}

MafatihParagraphs::MafatihParagraphs(std::shared_ptr<const MafatihText> topic, const StyleTheme &theme,
    QList<std::pair<int, int>> matches, int current)
    : BookParagraphs(topic->text, theme, std::move(matches), current), m_topic(std::move(topic)), m_theme(theme)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(m_theme.bodyMediumSize));
    m_emptyLineHeight = QFontMetricsF(font).height();
}

TextStyle MafatihParagraphs::rowStyle(int row) const
{
    TextStyle s;
    const double base = m_theme.bodyMediumSize;
    // A number out of range takes the look of a plain line. With a bodyMediumSize of 14, a line
    // gets 16, a highlighted line or a translation 14, a highlighted translation 12.
    switch (m_topic->kinds.value(row, MafatihText::Line)) {
    case MafatihText::Line:
        s.fontFamily = kLineFamily;
        s.fontSize = base + 2;
        s.color = m_theme.onSurface;
        break;
    case MafatihText::HighlightedLine:
        s.fontFamily = kLineFamily;
        s.fontSize = base;
        s.weight = 500;
        s.color = m_theme.primary;
        break;
    case MafatihText::Translation:
    case MafatihText::HighlightedTranslation: {
        s.fontSize = m_topic->kinds[row] == MafatihText::Translation ? base : base - 2;
        QColor c = m_theme.onSurface;
        c.setAlphaF(0.7f);
        s.color = c;
        break;
    }
    }
    return s;
}

QList<StyledPiece> MafatihParagraphs::pieces(int row) const
{
    QList<StyledPiece> list = BookParagraphs::pieces(row);
    // What the book's rendering took from its base style takes the row's
    // instead; what a match sets (its colours, the current one's weight)
    // stays.
    const TextStyle base = StyledTextBuilder::baseStyle(m_theme);
    const TextStyle own = rowStyle(row);
    for (StyledPiece &piece : list) {
        if (piece.kind != StyledPiece::Run)
            continue;
        TextStyle &s = piece.style;
        // Each property is compared on its own, so a run whose colour a match set still takes the
        // row's size and face.
        if (s.color == base.color)
            s.color = own.color;
        if (s.fontSize == base.fontSize)
            s.fontSize = own.fontSize;
        if (s.weight == base.weight)
            s.weight = own.weight;
        if (s.fontFamily == base.fontFamily)
            s.fontFamily = own.fontFamily;
    }
    return list;
}

StyledParagraphs::Spacing MafatihParagraphs::spacing(int row) const
{
    Spacing s;
    if (row < 0 || row >= m_topic->kinds.size())
        return s;
    const bool line = MafatihText::isLine(m_topic->kinds[row]);
    // A row's first paragraph has the row's room above it; a translation
    // the room between it and its line.
    const bool first = row == 0 || m_topic->lastOfRow[row - 1];
    s.lineHeight = line ? kLineHeight : 100;
    // For a one-paragraph line and its one-paragraph translation: 16 above the line, 0 below it, 8
    // above the translation, 16 below.
    s.above = first ? kRowSpace : line ? 0 : kTranslationSpace;
    s.below = m_topic->lastOfRow[row] ? kRowSpace : 0;
    if (m_topic->emptyTranslationAfter[row])
        s.below += kTranslationSpace + m_emptyLineHeight;
    return s;
}
