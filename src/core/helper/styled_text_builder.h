#pragma once

#include "helper/text_style.h"
#include "models/footnote.h"
#include "models/text_entity.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What a tap on a run or an embedded piece does.
struct TapTarget
{
    enum Kind { None, Link, Footnote };
    Kind kind = None;
    std::optional<QString> url; // Link: the address to open (absent: nothing happens)
    ::Footnote footnote;        // Footnote: handed to the screen's footnote action

    friend bool operator==(const TapTarget &, const TapTarget &) = default;
};

// One piece of styled text, in display order.
struct StyledPiece
{
    enum Kind {
        Run,       // `text` in `style`, with an optional tap
        LineBreak, // a bare line break: no style, no anchor, no tap
        Anchor,    // zero-size, carries `key`
        Image,     // an image block for `url`
        LinkChip,  // a link chip for `url` (absent: the chip reads "لینک")
    };
    Kind kind = Run;
    int start = 0; // the range of the text the piece stands for
    int end = 0;   // (embedded pieces: their annotation's Offset, empty)
    QString text;
    TextStyle style;
    TapTarget tap;
    QString key;
    std::optional<QString> url;

    friend bool operator==(const StyledPiece &, const StyledPiece &) = default;
};

// Pieces are moved in memory as they are (strings, colours and optionals
// of them hold no pointer to themselves), which keeps long lists cheap.
Q_DECLARE_TYPEINFO(TapTarget, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(StyledPiece, Q_RELOCATABLE_TYPE);

// Turns a text and its annotations into the ordered pieces a reader shows.
// Pure: the same inputs give the same pieces; nothing is kept between calls.
//
// Offsets and lengths count UTF-16 code units. Annotations with a negative
// offset or length are skipped; annotations reaching past the text are cut
// at its end in every rendering, so no run ever reads outside the text.
namespace StyledTextBuilder {

// Colour on-surface, size B + 2, line height 1.6.
TextStyle baseStyle(const StyleTheme &theme);

// The post reader's rendering: cut at annotation bounds and every line
// break; highlight anchors (each key once); image blocks and link chips.
QList<StyledPiece> buildInlineSpan(const QString &text, const QList<TextEntity> &entities,
                                   const StyleTheme &theme,
                                   const std::optional<QStringList> &highlightKeys = std::nullopt);

// The book reader's rendering: subject and footnote markers added, anchors
// for highlights, footnotes and subjects (each key once), footnote taps.
QList<StyledPiece> buildTextSpansWithKeys(const QString &text, const QList<TextEntity> &entities,
                                          const StyleTheme &theme, const QStringList &subjects,
                                          const QList<Footnote> &footnotes,
                                          const QHash<qint64, QString> &footnoteKeys,
                                          const std::optional<QStringList> &highlightKeys,
                                          const QHash<QString, QString> &subjectKeys);

// The same with the markers already among the annotations (the result of
// AppUtils::addSubjectsAndFootnotesToEntities), so that a reader finds them
// once per text rather than at every keystroke of a search.
QList<StyledPiece> buildTextSpansWithMarkers(const QString &text, const QList<TextEntity> &entitiesWithMarkers,
                                             const StyleTheme &theme, const QStringList &subjects,
                                             const QList<Footnote> &footnotes,
                                             const QHash<qint64, QString> &footnoteKeys,
                                             const std::optional<QStringList> &highlightKeys,
                                             const QHash<QString, QString> &subjectKeys);

// The plain rendering: runs at annotation bounds with their styles and link taps.
QList<StyledPiece> buildTextSpans(const QString &text, const QList<TextEntity> &entities,
                                  const StyleTheme &theme);

} // namespace StyledTextBuilder
