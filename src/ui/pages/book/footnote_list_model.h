#pragma once

#include "models/footnote.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The footnotes of a book for the all-footnotes sheet: one row per
// footnote, made when a row is laid out (a book may hold tens of thousands),
// each showing the start of its text up to a bound; `cut` tells that there
// is more.
class FootnoteListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by BookDetailsController")
public:
    // UTF-16 units at most of a footnote's text in its row.
    static constexpr int kFirstPartLength = 600;
    enum Role { NumberRole = Qt::UserRole + 1, TextRole, CutRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setFootnotes(const QList<Footnote> &footnotes);
    const QList<Footnote> &footnotes() const { return m_footnotes; }
    // A row's text as shown: the footnote's first part, with an ellipsis
    // when it was cut.
    QString shownText(int row) const;
    bool isCut(int row) const;

private:
    QList<Footnote> m_footnotes;
};
