#pragma once

#include "models/post_category.h"
#include "services/image_resolver_service.h"

#include <QList>
#include <QMetaType>
#include <QVariantMap>
#include <memory>

// Every category of the content language, as the home page loaded it. The
// screens hand it on unchanged (QML carries it as an opaque value), so the
// list is shared, never copied, however deep the user goes.
struct CategoryList
{
    std::shared_ptr<const QList<PostCategory>> items;

    const QList<PostCategory> &list() const;
    static CategoryList of(QList<PostCategory> categories);
    static CategoryList fromVariant(const QVariant &value);
    QVariant toVariant() const;
};
Q_DECLARE_METATYPE(CategoryList)

// How the screens show a category.
namespace CategoryView {

// Keys are the record's field names: Id, Name, Description, ParentId
// (absent for a root), UrlAddress (absent when there is none).
QVariantMap toVariant(const PostCategory &category);
PostCategory fromVariant(const QVariantMap &map);
QVariantList toVariantList(const QList<PostCategory> &categories);

// The picture address: UrlAddress when present and not empty, else the
// first image of the description; empty when there is neither.
QString pictureAddress(const PostCategory &category);

// A source for an Image element: "qrc:/assets/..." or a file URL; empty
// without a path.
QString imageSource(const ImagePathResult &result);

} // namespace CategoryView
