/*
 * Serves footnotes as a flat list whose row texts are shortened only when a view asks for them, so
 * setting a long list prepares no text. The cut flag and the shortened text rest on the same
 * length test and cannot disagree.
 */
#include "footnote_list_model.h"

#include "text_pieces.h"

int FootnoteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_footnotes.size());
}

QHash<int, QByteArray> FootnoteListModel::roleNames() const
{
    return {{NumberRole, "number"}, {TextRole, "firstPart"}, {CutRole, "cut"}};
}

QVariant FootnoteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_footnotes.size())
        return {};
    switch (role) {
    case NumberRole:
        return m_footnotes[index.row()].number;
    case TextRole:
        return shownText(index.row());
    case CutRole:
        return isCut(index.row());
    default:
        return {};
    }
}

bool FootnoteListModel::isCut(int row) const
{
    return row >= 0 && row < m_footnotes.size() && m_footnotes[row].text.size() > kFirstPartLength;
}

QString FootnoteListModel::shownText(int row) const
{
    if (row < 0 || row >= m_footnotes.size())
        return QString();
    const QString &text = m_footnotes[row].text;
    if (!isCut(row))
        return text;
    // The cut falls after unit 300 and at 600 at the latest, often just behind a space or newline;
    // trimming lets the ellipsis follow the last word directly.
    return text.left(TextPieces::pieceEnd(text, 0, kFirstPartLength)).trimmed() + QChar(0x2026);
}

void FootnoteListModel::setFootnotes(const QList<Footnote> &footnotes)
{
    beginResetModel();
    m_footnotes = footnotes;
    endResetModel();
}
