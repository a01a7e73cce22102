/*
 * Offers each row of the source model as two list entries, worked out on demand. No text is stored
 * here: counts and texts are read from the source at each call, so its resets and insertions are
 * passed on in matching begin and end pairs.
 */
#include "mafatih_selection_rows.h"

#include "mafatih_rows_model.h"

MafatihSelectionRows::MafatihSelectionRows(MafatihRowsModel *rows, QObject *parent)
    : QAbstractListModel(parent), m_rows(rows)
{
    // A new topic: new pieces (a selection over the old ones is dropped).
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(rows, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    // The rest of a long topic: two pieces per row.
    connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this](const QModelIndex &, int first, int last) { beginInsertRows({}, 2 * first, 2 * last + 1); });
    // Closes the insertion opened above: source rows 3 to 5 arrive as pieces 6 to 11.
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

int MafatihSelectionRows::rowCount(const QModelIndex &parent) const
{
    // The guarded pointer turns null when the source is destroyed, and the list is then empty.
    return parent.isValid() || !m_rows ? 0 : int(m_rows->rows().size() * 2);
}

QVariant MafatihSelectionRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_rows || index.row() >= rowCount())
        return {};
    // Piece 7 is the translation of row 3: 7 / 2 is 3, and 7 % 2 is 1.
    const MafatihContent &row = m_rows->rows().at(index.row() / 2);
    const bool line = index.row() % 2 == 0;
    // A hidden translation has no text to select.
    const QString text = line ? row.Text : m_showTranslations ? row.Translate.value_or(QString()) : QString();
    switch (role) {
    case TextRole:
        return text;
    case KindRole:
        // A line stays "text" even when it is empty.
        return line || !text.isEmpty() ? QStringLiteral("text") : QStringLiteral("none");
    default:
        return {};
    }
}

QHash<int, QByteArray> MafatihSelectionRows::roleNames() const
{
    return {{TextRole, "text"}, {KindRole, "kind"}};
}

void MafatihSelectionRows::setShowTranslations(bool show)
{
    if (show == m_showTranslations)
        return;
    m_showTranslations = show;
    // An empty list has no last index to report.
    if (const int count = rowCount())
        emit dataChanged(index(0), index(count - 1), {TextRole, KindRole});
}
