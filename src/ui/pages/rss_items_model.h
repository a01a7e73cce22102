#pragma once

#include "models/rss_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The items of the feed on screen, one card each, in feed order.
class RssItemsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        LinkRole,
        SummaryRole, // the description as one line of plain text
        HasDateRole,
        DateTextRole, // the publication date as shown
        ImageUrlRole, // empty when the item has no picture
    };

    explicit RssItemsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<RssItem> &items() const { return m_items; }
    void setItems(const QList<RssItem> &items);

signals:
    void countChanged();

private:
    QList<RssItem> m_items;
};
