#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <utility>

// The footnote shown in the single-footnote sheet, as bounded pieces for a
// list that lays out only those on screen: a footnote of any length opens
// at once (a megabyte in one Text takes tens of seconds without spaces).
class FootnotePiecesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by BookDetailsController")
    Q_PROPERTY(qint64 number READ number NOTIFY footnoteChanged)
public:
    // UTF-16 units at most per piece: a few hundred words of running text.
    static constexpr int kPieceLength = 2000;
    enum Role { TextRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{TextRole, "piece"}}; }

    qint64 number() const { return m_number; }
    const QString &text() const { return m_text; }
    QString pieceText(int row) const;
    void show(qint64 number, const QString &text);

signals:
    void footnoteChanged();

private:
    qint64 m_number = 0;
    QString m_text;
    QList<std::pair<int, int>> m_pieces;
};
