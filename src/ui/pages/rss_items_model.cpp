/*
 * Serves the feed's items to the view as a flat list. RssFeedController fills it through setItems,
 * which swaps the whole list inside a model reset. Summary and date text are not stored: data()
 * derives them from the raw item at each reading, with the controller's static helpers.
 */
#include "rss_items_model.h"

#include "rss_feed_controller.h"

RssItemsModel::RssItemsModel(QObject *parent) : QAbstractListModel(parent) { }

int RssItemsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is an item, and items have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant RssItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const RssItem &item = m_items.at(index.row());
    switch (role) {
    case TitleRole:
        return item.title;
    case LinkRole:
        return item.link;
    case SummaryRole:
        return RssFeedController::_cleanHtml(item.description);
    case HasDateRole:
        return item.pubDate.has_value();
    case DateTextRole:
        return item.pubDate ? RssFeedController::_formatDate(*item.pubDate) : QString();
    case ImageUrlRole:
        return item.imageUrl.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> RssItemsModel::roleNames() const
{
    return {{TitleRole, "title"}, {LinkRole, "link"}, {SummaryRole, "summary"}, {HasDateRole, "hasDate"},
        {DateTextRole, "dateText"}, {ImageUrlRole, "imageUrl"}};
}

void RssItemsModel::setItems(const QList<RssItem> &items)
{
    // Compared before the swap, since afterwards the sizes are equal; the signal waits until the
    // reset is over.
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = items;
    endResetModel();
    if (countChanges)
        emit countChanged();
}
