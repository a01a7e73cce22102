/*
 * Gathers what a category's page shows: the path from its topmost ancestor, its subcategories and
 * posts as rows, and a picture. Work starts when the component is complete, from the category and
 * the full list set before that. The path is built at once, while lists and picture arrive through
 * callbacks in either order and each announce a state change. Whichever arrives first ends the
 * page's loading state; the posts' own flag waits for the lists.
 */
#include "category_detail_controller.h"

#include "data/database_helper.h"
#include "helper/when_finished.h"

#include <QSet>

CategoryDetailController::CategoryDetailController(QObject *parent) : QObject(parent), m_rows(this) { }

// Only stores the category and notifies; path, rows and picture are made from it in
// componentComplete, so it has to be set by then.
void CategoryDetailController::setCategory(const QVariantMap &category)
{
    m_current = CategoryView::fromVariant(category);
    emit categoryChanged();
}

void CategoryDetailController::setAllCategories(const QVariant &all)
{
    m_all = CategoryList::fromVariant(all);
    emit categoryChanged();
}

QList<PostCategory> CategoryDetailController::_buildBreadcrumbPath(
    const PostCategory &category, const QList<PostCategory> &all)
{
    // Collected from the category upwards and reversed at the end: 7 with parent 3, whose parent
    // is 1, gives 7, 3, 1 and then 1, 3, 7. An empty list leaves the category alone on its path.
    QList<PostCategory> path{category};
    QSet<qint64> seen{category.Id};
    while (path.constLast().ParentId) {
        const qint64 parentId = *path.constLast().ParentId;
        const auto parent = std::find_if(
            all.cbegin(), all.cend(), [parentId](const PostCategory &c) { return c.Id == parentId; });
        // A missing ancestor ends the path; so does one already on it,
        // which a cycle of ParentId values would otherwise repeat forever.
        if (parent == all.cend() || seen.contains(parent->Id))
            break;
        seen.insert(parent->Id);
        path.append(*parent);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

QVariantList CategoryDetailController::breadcrumb() const
{
    return CategoryView::toVariantList(m_breadcrumb);
}

QVariantMap CategoryDetailController::subcategoryAt(int index) const
{
    return index >= 0 && index < m_subcategories.size() ? CategoryView::toVariant(m_subcategories[index])
                                                        : QVariantMap();
}

QVariantMap CategoryDetailController::breadcrumbAt(int index) const
{
    return index >= 0 && index < m_breadcrumb.size() ? CategoryView::toVariant(m_breadcrumb[index])
                                                     : QVariantMap();
}

void CategoryDetailController::componentComplete()
{
    // The path first: it is complete from the first rendering, and the
    // picture's fallback reads it (a resolve can answer at once).
    _buildBreadcrumbPath();
    // Before the picture, because this raises m_pageLoading and a picture answered at once would
    // already have lowered it.
    _loadCategoryDetails();
    _loadImage();
}

void CategoryDetailController::rebuildRows()
{
    m_rows.reset(CategoryRowsModel::build(m_subcategories, m_posts, m_postsLoading));
}

void CategoryDetailController::_loadCategoryDetails()
{
    m_pageLoading = true;
    m_postsLoading = true;
    rebuildRows();
    emit stateChanged();
    DatabaseHelper &db = DatabaseHelper::instance();
    // Both queries are requested before either is waited for; the nested callbacks then apply the
    // two results together, so the rows are never built from new subcategories with old posts.
    QFuture<QList<PostCategory>> subcategories = db.getSubcategories(m_current.Id);
    QFuture<QList<Post>> posts = db.getPostsByCategory(m_current.Id);
    // Applied only while the page lives; a failure keeps the progress.
    whenFinished(this, subcategories, [this, posts](QList<PostCategory> subs) {
        whenFinished(this, posts, [this, subs](QList<Post> postList) {
            m_subcategories = subs;
            m_posts = std::move(postList);
            m_pageLoading = false;
            m_postsLoading = false;
            rebuildRows();
            emit stateChanged();
        });
    });
}

void CategoryDetailController::_applyImage(const ImagePathResult &result)
{
    m_image = result;
    m_pageLoading = false;
    emit stateChanged();
}

void CategoryDetailController::_loadImage()
{
    const QString address = CategoryView::pictureAddress(m_current);
    whenFinished(this, ImageResolverService::resolve(address), [this](const ImagePathResult &result) {
        _applyImage(result);
        // Without a picture of its own, a category shows its topmost
        // ancestor's.
        if (!result.hasPath() && m_breadcrumb.size() > 1) {
            // A path of one entry is the category itself, whose address was just tried. The second
            // attempt goes through _loadImageByUrl, which has no fallback of its own, so the
            // search ends there.
            const QString rootAddress = CategoryView::pictureAddress(m_breadcrumb.constFirst());
            if (!rootAddress.isEmpty())
                _loadImageByUrl(rootAddress);
        }
    });
}

void CategoryDetailController::_loadImageByUrl(const QString &url)
{
    whenFinished(this, ImageResolverService::resolve(url), [this](const ImagePathResult &result) { _applyImage(result); });
}

void CategoryDetailController::_buildBreadcrumbPath()
{
    m_breadcrumb = _buildBreadcrumbPath(m_current, m_all.list());
    emit breadcrumbChanged();
}
