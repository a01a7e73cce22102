/*
 * Holds one footnote's text whole and serves it as rows, each copied out by its start and length
 * when asked.
 */
#include "footnote_pieces_model.h"

#include "text_pieces.h"

int FootnotePiecesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_pieces.size());
}

QVariant FootnotePiecesModel::data(const QModelIndex &index, int role) const
{
    if (role != TextRole || !index.isValid() || index.row() >= m_pieces.size())
        return {};
    return pieceText(index.row());
}

QString FootnotePiecesModel::pieceText(int row) const
{
    if (row < 0 || row >= m_pieces.size())
        return QString();
    const auto [start, length] = m_pieces[row];
    return m_text.mid(start, length);
}

void FootnotePiecesModel::show(qint64 number, const QString &text)
{
    beginResetModel();
    m_number = number;
    m_text = text;
    // The pieces are offsets into m_text, so both change within one reset. Without any breaks,
    // 4500 plain letters give 2000, 2000 and 500.
    m_pieces = TextPieces::cut(m_text, kPieceLength);
    endResetModel();
    emit footnoteChanged();
}
