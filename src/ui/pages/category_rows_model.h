#pragma once

#include "models/post.h"
#include "models/post_category.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The scrolling part of a category page as one list of rows, in the order
// they show: the subcategories under their heading, the posts under theirs
// (or the posts' progress row), the empty-state text, and the end space.
class CategoryRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by CategoryDetailController")
public:
    enum Kind {
        SubcategoriesHeading,
        Subcategory,
        ContentsHeading,
        PostItem,
        PostsLoading,
        Empty,
        EndSpace,
    };
    Q_ENUM(Kind)
    enum Role { KindRole = Qt::UserRole + 1, IdRole, TextRole, IndexRole };

    struct RowData
    {
        Kind kind;
        qint64 id = 0;
        QString text;
        int index = -1; // into the subcategories or the posts
        bool operator==(const RowData &) const = default;
    };

    explicit CategoryRowsModel(QObject *parent = nullptr);

    static QList<RowData> build(
        const QList<PostCategory> &subcategories, const QList<Post> &posts, bool postsLoading);
    void reset(QList<RowData> rows);
    const QList<RowData> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<RowData> m_rows;
};
