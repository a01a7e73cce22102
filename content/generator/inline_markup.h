#pragma once

#include <QList>
#include <QString>
#include <optional>

// The inline markup of post sources, turned into plain text and annotations
// over it (positions in UTF-16 code units):
//   **bold**  *italic*  __underline__  `code`  ==highlight==
//   [text](url) link   ![caption](url) image (the caption stays)
//   [[text|url]] inline frame ([[text|]]: no address)
//   "> " at the start of a line: blockquote over the rest of the line
//   \x: the character x as it is
struct Annotation
{
    QString type;
    qsizetype offset = 0;
    qsizetype length = 0;
    std::optional<QString> url;
};

class InlineMarkup
{
public:
    // Appends the line's plain text to `text` and its annotations to
    // `annotations`. Throws GeneratorError (file, line) for a marker that is
    // not closed on its line, or markers that overlap.
    static void appendLine(const QString &line, const QString &file, int lineNo, QString &text,
                           QList<Annotation> &annotations);
};
