#include "mafatih_rows_model.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

int MafatihRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MafatihRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MafatihContent &row = m_rows.at(index.row());
    switch (role) {
    case TextRole:
        return row.Text;
    case TranslateRole:
        return row.Translate.value_or(QString());
    case HasTranslateRole:
        return row.Translate.has_value();
    case HighlightedRole:
        return row.Type == MafatihContent::kHighlighted;
    default:
        return {};
    }
}

QHash<int, QByteArray> MafatihRowsModel::roleNames() const
{
    return {{TextRole, "text"}, {TranslateRole, "translate"}, {HasTranslateRole, "hasTranslate"},
        {HighlightedRole, "highlighted"}};
}

void MafatihRowsModel::setRows(QList<MafatihContent> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void MafatihRowsModel::spaceLines(QQuickItem *textEdit, int percent) const
{
    auto *handle = textEdit ? textEdit->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    QTextDocument *doc = handle ? handle->textDocument() : nullptr;
    if (!doc)
        return;
    // Only blocks not spaced yet: a change to the document tells the
    // TextEdit its text changed, which calls this again.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat current = block.blockFormat();
        if (current.lineHeightType() == QTextBlockFormat::ProportionalHeight && current.lineHeight() == percent)
            continue;
        QTextBlockFormat format = current;
        format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
        QTextCursor(block).setBlockFormat(format);
    }
}
