#pragma once

#include "models/mafatih_content.h"

#include <QAbstractListModel>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The content rows of a prayer-book topic, one list row each, for a list
// view that lays out only the rows on screen.
class MafatihRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by MafatihContentController")
public:
    enum Role {
        TextRole = Qt::UserRole + 1,
        TranslateRole, // "" when absent
        HasTranslateRole, // a translation, possibly empty, is present
        HighlightedRole, // Type 2
    };

    explicit MafatihRowsModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<MafatihContent> rows);

    // Sets the line height of a TextEdit's text to `percent` of its font's
    // own, so that the vowel marks of adjacent lines stay apart.
    Q_INVOKABLE void spaceLines(QQuickItem *textEdit, int percent) const;
    const QList<MafatihContent> &rows() const { return m_rows; }

private:
    QList<MafatihContent> m_rows;
};
