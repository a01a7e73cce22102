/*
 * Flattens a category's subcategories and posts into rows and serves them to a view through item
 * roles. The static build makes the rows without touching the model; reset then installs them as a
 * whole, and nothing else changes them.
 */
#include "category_rows_model.h"

CategoryRowsModel::CategoryRowsModel(QObject *parent) : QAbstractListModel(parent) { }

QList<CategoryRowsModel::RowData> CategoryRowsModel::build(
    const QList<PostCategory> &subcategories, const QList<Post> &posts, bool postsLoading)
{
    const auto row = [](Kind kind, qint64 id = 0, const QString &text = {}, int index = -1) {
        return RowData{kind, id, text, index};
    };
    QList<RowData> rows;
    // At most three rows come on top of the items, such as two headings and the end space, so this
    // reserve always suffices.
    rows.reserve(subcategories.size() + posts.size() + 4);
    if (!subcategories.isEmpty()) {
        rows.append(row(SubcategoriesHeading));
        for (int i = 0; i < subcategories.size(); ++i)
            rows.append(row(Subcategory, subcategories[i].Id, subcategories[i].Name, i));
    }
    if (postsLoading) {
        rows.append(row(PostsLoading));
    } else {
        if (!posts.isEmpty()) {
            rows.append(row(ContentsHeading));
            // The index counts within the posts, not the rows: with 2 subcategories and 3 posts,
            // the first post is row 4 but has index 0.
            for (int i = 0; i < posts.size(); ++i)
                rows.append(row(PostItem, posts[i].Id, posts[i].Title, i));
        }
        if (posts.isEmpty() && subcategories.isEmpty())
            rows.append(row(Empty));
    }
    rows.append(row(EndSpace));
    return rows;
}

void CategoryRowsModel::reset(QList<RowData> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CategoryRowsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CategoryRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RowData &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case IdRole:
        return row.id;
    case TextRole:
        return row.text;
    case IndexRole:
        return row.index;
    }
    return {};
}

QHash<int, QByteArray> CategoryRowsModel::roleNames() const
{
    return {{KindRole, "kind"}, {IdRole, "itemId"}, {TextRole, "text"}, {IndexRole, "itemIndex"}};
}
