#pragma once

#include "book/book_paragraphs.h"
#include "models/mafatih_content.h"

#include <QList>
#include <memory>

// A prayer-book topic as the one reader shows it: each row's Arabic line is
// a paragraph, and its translation, when shown and not empty, the next one.
// The paragraphs are the lines of one text (joined by line feeds), which
// the in-text search runs over as it does over a book's.
struct MafatihText
{
    enum Kind : quint8 { Line, HighlightedLine, Translation, HighlightedTranslation };
    std::shared_ptr<const BookText> text;
    QList<Kind> kinds; // per paragraph
    QList<bool> lastOfRow; // per paragraph: nothing of its row follows
    // Per paragraph: a line whose row has a translation that is empty. It
    // shows as an empty line under it (room, not a paragraph: the copied
    // text has no line for it, as the topic's full text has none).
    QList<bool> emptyTranslationAfter;

    static std::shared_ptr<const MafatihText> make(const QList<MafatihContent> &rows, bool translations);
    static bool isLine(Kind kind) { return kind == Line || kind == HighlightedLine; }
};

// One look of a topic: its paragraphs, the matches of a search with the
// current one, and the theme. Lines are set in a face made for Quranic
// text with room for their vowel marks, translations in the body face.
class MafatihParagraphs : public BookParagraphs
{
public:
    static inline const QString kLineFamily = QStringLiteral("Amiri");
    static constexpr int kLineHeight = 125; // percent: the vowel marks of adjacent lines stay apart
    static constexpr double kRowSpace = 16; // above and below a row
    static constexpr double kTranslationSpace = 8; // between a line and its translation

    MafatihParagraphs(std::shared_ptr<const MafatihText> topic, const StyleTheme &theme,
        QList<std::pair<int, int>> matches = {}, int current = -1);

    QList<StyledPiece> pieces(int row) const override;
    Spacing spacing(int row) const override;
    // The style a paragraph's text takes where nothing marks it.
    TextStyle rowStyle(int row) const;

private:
    std::shared_ptr<const MafatihText> m_topic;
    StyleTheme m_theme;
    // The height an empty translation line takes in the body face.
    double m_emptyLineHeight = 0;
};
