#include "search_results_model.h"

SearchResultsModel::SearchResultsModel(QObject *parent) : QAbstractListModel(parent) { }

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const int at = m_shown.at(index.row());
    const Item &item = m_all.at(at);
    switch (role) {
    case EntityIdRole:
        return item.hit.entityId;
    case EntityNameRole:
        return item.hit.entityName;
    case IsPostRole:
        return item.hit.entityName == u"Post";
    case TitleRole:
        return item.hit.title;
    case SnippetRole:
        if (!item.snippetReady && !item.snippetAsked)
            emit snippetWanted(at);
        return item.hit.snippet;
    case SnippetReadyRole:
        return item.snippetReady;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const
{
    return {{EntityIdRole, "entityId"}, {EntityNameRole, "entityName"}, {IsPostRole, "isPost"},
        {TitleRole, "title"}, {SnippetRole, "snippet"}, {SnippetReadyRole, "snippetReady"}};
}

bool SearchResultsModel::passes(const SearchResult &hit) const
{
    return (hit.entityName == u"Post" && m_showArticles) || (hit.entityName == u"BookContent" && m_showBooks);
}

void SearchResultsModel::refilter()
{
    const int before = count();
    beginResetModel();
    m_shown.clear();
    for (int i = 0; i < m_all.size(); ++i)
        if (passes(m_all.at(i).hit))
            m_shown.append(i);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void SearchResultsModel::setAll(const QList<Item> &items)
{
    m_all = items;
    refilter();
}

void SearchResultsModel::append(const QList<Item> &items)
{
    QList<int> added;
    for (int i = 0; i < items.size(); ++i)
        if (passes(items.at(i).hit))
            added.append(int(m_all.size()) + i);
    m_all += items;
    if (added.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(added.size()) - 1);
    m_shown += added;
    endInsertRows();
    emit countChanged();
}

void SearchResultsModel::setFilters(bool showArticles, bool showBooks)
{
    if (showArticles == m_showArticles && showBooks == m_showBooks)
        return;
    m_showArticles = showArticles;
    m_showBooks = showBooks;
    refilter();
}

void SearchResultsModel::setSnippets(int first, const QStringList &snippets)
{
    for (int i = 0; i < snippets.size() && first + i < m_all.size(); ++i) {
        Item &item = m_all[first + i];
        item.hit.snippet = snippets.at(i);
        item.snippetReady = true;
    }
    // The shown rows among them.
    const auto lo = std::lower_bound(m_shown.cbegin(), m_shown.cend(), first);
    const auto hi = std::lower_bound(m_shown.cbegin(), m_shown.cend(), first + int(snippets.size()));
    if (lo != hi)
        emit dataChanged(index(int(lo - m_shown.cbegin())), index(int(hi - m_shown.cbegin()) - 1),
            {SnippetRole, SnippetReadyRole});
}

QList<int> SearchResultsModel::takeMissingSnippets(int from, int max)
{
    QList<int> out;
    for (int i = from; i < m_all.size() && out.size() < max; ++i) {
        Item &item = m_all[i];
        if (item.snippetReady || item.snippetAsked) {
            if (!out.isEmpty())
                break; // keep the run contiguous
            continue;
        }
        item.snippetAsked = true;
        out.append(i);
    }
    return out;
}
