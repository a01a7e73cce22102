#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class MafatihRowsModel;

// The topic's lines and translations as the pieces one selection runs over:
// piece 2i is row i's line, piece 2i+1 its translation. A translation that
// is hidden, absent or empty is not text (kind "none"): the copied text
// leaves it out, as the full text of the topic does.
class MafatihSelectionRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by MafatihContentController")
public:
    enum Role { TextRole = Qt::UserRole + 1, KindRole };

    MafatihSelectionRows(MafatihRowsModel *rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shown translations are text; hidden ones are not.
    void setShowTranslations(bool show);

private:
    QPointer<MafatihRowsModel> m_rows;
    bool m_showTranslations = true;
};
