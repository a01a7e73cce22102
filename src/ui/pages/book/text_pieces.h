#pragma once

#include <QList>
#include <QString>
#include <utility>

// A long text cut into pieces of a bounded length, each laid out on its own:
// a Text or TextEdit lays out its whole text at once on the interface
// thread, and a megabyte without break opportunities takes tens of seconds.
// A piece ends at a paragraph break, else at a line-break opportunity, in
// the last half of the bound; a text without any there is cut at the bound
// (between whole characters). The pieces cover the text in order.
namespace TextPieces {

// (start, length) of each piece; none for an empty text.
QList<std::pair<int, int>> cut(const QString &text, int maxLength);
// Where the piece that starts at `start` ends.
int pieceEnd(const QString &text, int start, int maxLength);

} // namespace TextPieces
