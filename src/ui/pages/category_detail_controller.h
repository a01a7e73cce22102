#pragma once

#include "category_list.h"
#include "category_rows_model.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One category page: its subcategories and posts, the path from the
// topmost ancestor, and its picture (or, lacking one, the topmost
// ancestor's). Started once, when the page is complete.
class CategoryDetailController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Inputs: the category to show and every category of the language.
    Q_PROPERTY(QVariantMap category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QVariant allCategories READ allCategories WRITE setAllCategories NOTIFY categoryChanged)

    Q_PROPERTY(QString name READ name NOTIFY categoryChanged)
    Q_PROPERTY(QVariantList breadcrumb READ breadcrumb NOTIFY breadcrumbChanged)
    Q_PROPERTY(bool pageLoading READ pageLoading NOTIFY stateChanged)
    Q_PROPERTY(bool postsLoading READ postsLoading NOTIFY stateChanged)
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY stateChanged)
    Q_PROPERTY(bool isAsset READ isAsset NOTIFY stateChanged)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY stateChanged)
    Q_PROPERTY(CategoryRowsModel *rows READ rows CONSTANT)
public:
    explicit CategoryDetailController(QObject *parent = nullptr);

    // The path from the topmost ancestor down to `category` by ParentId
    // through `all`; it ends at an ancestor missing from `all` and at a
    // category already on the path (a cycle).
    static QList<PostCategory> _buildBreadcrumbPath(
        const PostCategory &category, const QList<PostCategory> &all);

    QVariantMap category() const { return CategoryView::toVariant(m_current); }
    void setCategory(const QVariantMap &category);
    QVariant allCategories() const { return m_all.toVariant(); }
    void setAllCategories(const QVariant &all);

    QString name() const { return m_current.Name; }
    QVariantList breadcrumb() const;
    bool pageLoading() const { return m_pageLoading; }
    bool postsLoading() const { return m_postsLoading; }
    QString imagePath() const { return m_image.path; }
    bool isAsset() const { return m_image.isAsset; }
    QString imageSource() const { return CategoryView::imageSource(m_image); }
    CategoryRowsModel *rows() { return &m_rows; }
    const QList<PostCategory> &subcategories() const { return m_subcategories; }
    const QList<Post> &posts() const { return m_posts; }
    const QList<PostCategory> &breadcrumbPath() const { return m_breadcrumb; }

    // Maps for the pages a tap opens.
    Q_INVOKABLE QVariantMap subcategoryAt(int index) const;
    Q_INVOKABLE QVariantMap breadcrumbAt(int index) const;

    void classBegin() override { }
    void componentComplete() override;

signals:
    void categoryChanged();
    void breadcrumbChanged();
    void stateChanged();

private:
    void _loadCategoryDetails();
    void _loadImage();
    void _loadImageByUrl(const QString &url);
    void _applyImage(const ImagePathResult &result);
    void _buildBreadcrumbPath();
    void rebuildRows();

    PostCategory m_current;
    CategoryList m_all;
    QList<PostCategory> m_subcategories;
    QList<Post> m_posts;
    QList<PostCategory> m_breadcrumb;
    bool m_pageLoading = true;
    bool m_postsLoading = true;
    ImagePathResult m_image;
    CategoryRowsModel m_rows;
};
