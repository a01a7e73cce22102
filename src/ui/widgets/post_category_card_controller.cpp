/*
 * Turns the category into a picture address, hands it to the resolver and, when the answer comes,
 * publishes path, asset flag and image source together through one signal.
 */
#include "post_category_card_controller.h"

#include "category_list.h"
#include "services/image_resolver_service.h"
#include "helper/when_finished.h"

PostCategoryCardController::PostCategoryCardController(QObject *parent) : QObject(parent) { }

void PostCategoryCardController::setCategory(const QVariantMap &category)
{
    if (m_category == category)
        return;
    m_category = category;
    emit categoryChanged();
}

// Runs once, from componentComplete; a later setCategory announces the new category without
// resolving its picture.
void PostCategoryCardController::_loadImage()
{
    const QString address = CategoryView::pictureAddress(CategoryView::fromVariant(m_category));
    whenFinished(this, ImageResolverService::resolve(address), [this](const ImagePathResult &result) {
        m_imagePath = result.path;
        m_isAsset = result.isAsset;
        m_imageSource = CategoryView::imageSource(result);
        m_loading = false;
        emit imageChanged();
    });
}
