#include "text_pieces.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace TextPieces {

int pieceEnd(const QString &text, int start, int maxLength)
{
    const int size = int(text.size());
    maxLength = std::max(maxLength, 2);
    const int bound = start + maxLength;
    if (bound >= size)
        return size;
    // Only the last half is looked at, so that every piece is at least half
    // the bound long and cutting a text costs one pass over half of it.
    const int from = bound - maxLength / 2;
    // (Searched in that half only: a text without paragraph breaks would
    // be read back to its start for every piece.)
    const qsizetype newline = QStringView(text).mid(from, bound - from).lastIndexOf(u'\n');
    if (newline >= 0)
        return from + int(newline) + 1;
    // One character past the bound, so that a break right at the bound is
    // told from the end of the window (always a boundary).
    const int window = bound + 1 - from;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text.constData() + from, window);
    lines.setPosition(bound - from);
    if (lines.isAtBoundary())
        return bound;
    const qsizetype line = lines.toPreviousBoundary();
    if (line > 0)
        return from + int(line);
    // No break opportunity: between two whole characters (never inside a
    // surrogate pair or before a combining mark).
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.constData() + from, window);
    graphemes.setPosition(bound - from);
    if (graphemes.isAtBoundary())
        return bound;
    const qsizetype grapheme = graphemes.toPreviousBoundary();
    return grapheme > 0 ? from + int(grapheme) : bound;
}

QList<std::pair<int, int>> cut(const QString &text, int maxLength)
{
    QList<std::pair<int, int>> pieces;
    for (int start = 0; start < text.size();) {
        const int end = pieceEnd(text, start, maxLength);
        pieces.append({start, end - start});
        start = end;
    }
    return pieces;
}

} // namespace TextPieces
