/*
 * Gives the shared category list its accessors and converts single categories to and from the maps
 * QML reads. A CategoryList travels inside a QVariant as one value, so handing it on copies a
 * shared pointer, while the CategoryView functions copy a record field by field.
 */
#include "category_list.h"

#include "helper/app_utils.h"

#include <QUrl>

const QList<PostCategory> &CategoryList::list() const
{
    // A default-constructed list has a null pointer; the static list gives callers a reference
    // that stays valid in that case too.
    static const QList<PostCategory> empty;
    return items ? *items : empty;
}

CategoryList CategoryList::of(QList<PostCategory> categories)
{
    return {std::make_shared<const QList<PostCategory>>(std::move(categories))};
}

CategoryList CategoryList::fromVariant(const QVariant &value)
{
    // A value of another type gives a list without items, which list() reads as empty.
    return value.canConvert<CategoryList>() ? value.value<CategoryList>() : CategoryList{};
}

QVariant CategoryList::toVariant() const
{
    return QVariant::fromValue(*this);
}

namespace CategoryView {

QVariantMap toVariant(const PostCategory &category)
{
    QVariantMap map{{QStringLiteral("Id"), category.Id}, {QStringLiteral("Name"), category.Name},
        {QStringLiteral("Description"), category.Description}};
    if (category.ParentId)
        map.insert(QStringLiteral("ParentId"), *category.ParentId);
    if (category.UrlAddress)
        map.insert(QStringLiteral("UrlAddress"), *category.UrlAddress);
    return map;
}

PostCategory fromVariant(const QVariantMap &map)
{
    PostCategory category;
    category.Id = map.value(QStringLiteral("Id")).toLongLong();
    category.Name = map.value(QStringLiteral("Name")).toString();
    category.Description = map.value(QStringLiteral("Description")).toString();
    const QVariant parent = map.value(QStringLiteral("ParentId"));
    // A missing key yields an invalid QVariant. Checking for it keeps ParentId unset instead of
    // turning it into 0, so a root is still a root after toVariant and back.
    if (parent.isValid() && !parent.isNull())
        category.ParentId = parent.toLongLong();
    const QVariant url = map.value(QStringLiteral("UrlAddress"));
    if (url.isValid() && !url.isNull())
        category.UrlAddress = url.toString();
    return category;
}

QVariantList toVariantList(const QList<PostCategory> &categories)
{
    QVariantList list;
    list.reserve(categories.size());
    for (const PostCategory &c : categories)
        list << toVariant(c);
    return list;
}

QString pictureAddress(const PostCategory &category)
{
    if (category.UrlAddress && !category.UrlAddress->isEmpty())
        return *category.UrlAddress;
    return AppUtils::findFirstUrlFromHtml(category.Description).value_or(QString());
}

QString imageSource(const ImagePathResult &result)
{
    if (!result.hasPath())
        return {};
    if (result.isAsset)
        return QStringLiteral("qrc:/") + result.path;
    return QUrl::fromLocalFile(result.path).toString();
}

} // namespace CategoryView
