#pragma once

#include "helper/styled_text_builder.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

// A long text handed to StyledTextModel a paragraph at a time: the model
// asks for the pieces of a paragraph only when a view lays it out (or
// measures it), so the cost of showing, restyling or searching a text of
// many megabytes follows what is on screen, not the length of the text.
//
// Immutable once handed over: a new look (highlights, a theme) is a new
// object; `sameTextAs` tells the model whether its rows stay.
class StyledParagraphs
{
public:
    virtual ~StyledParagraphs() = default;

    // Paragraphs are the lines of the text (a book's: `count` is one more
    // than its line feeds, and empty lines are paragraphs of their own).
    virtual int count() const = 0;
    virtual QString text(int row) const = 0;
    virtual int length(int row) const = 0;
    // The runs of one paragraph (no line breaks; anchors among them are
    // not used: see `anchor`).
    virtual QList<StyledPiece> pieces(int row) const = 0;
    // A row that shows a picture or a link chip instead of text (kind
    // StyledPiece::Image or LinkChip; its text is empty). Text rows are
    // kind StyledPiece::Run.
    struct Embedded
    {
        StyledPiece::Kind kind = StyledPiece::Run;
        std::optional<QString> url;
        bool rightToLeft = false; // the direction of the text around it
    };
    virtual Embedded embedded(int row) const
    {
        Q_UNUSED(row);
        return {};
    }
    // How a paragraph stands among the others: its line height (a percent
    // of its font's own) and the room above and below it, inside its row.
    struct Spacing
    {
        int lineHeight = 160;
        double above = 0;
        double below = 0;
        friend bool operator==(const Spacing &, const Spacing &) = default;
    };
    virtual Spacing spacing(int row) const
    {
        Q_UNUSED(row);
        return {};
    }
    // The paragraph and the place inside it of an anchor's key; {-1, -1}
    // when the key has no place.
    virtual QPair<int, int> anchor(const QString &key) const = 0;
    virtual bool sameTextAs(const StyledParagraphs &other) const = 0;
    // Whether `before`'s paragraphs are this one's first ones, with the
    // same texts (the start of a text shown while the rest was read).
    virtual bool extends(const StyledParagraphs &before) const = 0;
    // The paragraphs whose fonts may differ from `before`'s (a match that
    // turned bold), whose measured heights are dropped; nothing when any
    // paragraph may have changed.
    virtual std::optional<QList<int>> metricsChangedFrom(const StyledParagraphs &before) const = 0;
    // The paragraphs whose runs may differ from `before`'s (ascending), for
    // the same text in another look; nothing when any of them may have.
    virtual std::optional<QList<int>> rowsChangedFrom(const StyledParagraphs &before) const
    {
        Q_UNUSED(before);
        return std::nullopt;
    }
};

using StyledParagraphsPtr = std::shared_ptr<const StyledParagraphs>;
Q_DECLARE_METATYPE(StyledParagraphsPtr)
