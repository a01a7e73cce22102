#include "full_screen_gallery_controller.h"

#include <algorithm>

FullScreenGalleryController::FullScreenGalleryController(QObject *parent) : QObject(parent) { }

QVariantList FullScreenGalleryController::sources() const
{
    QVariantList list;
    for (const ImageSource &s : m_sources)
        list.append(s.toMap());
    return list;
}

void FullScreenGalleryController::setSources(const QVariantList &sources)
{
    QList<ImageSource> list;
    for (const QVariant &v : sources)
        list.append(ImageSource::fromMap(v.toMap()));
    setImageSources(list);
}

void FullScreenGalleryController::setImageSources(const QList<ImageSource> &sources)
{
    m_sources = sources;
    emit sourcesChanged();
    setIndex(m_startIndex);
    emit indexChanged();
}

void FullScreenGalleryController::setStartIndex(int index)
{
    if (index == m_startIndex)
        return;
    m_startIndex = index;
    emit startIndexChanged();
    setIndex(index);
}

void FullScreenGalleryController::setIndex(int index)
{
    const int bounded = std::clamp(index, 0, qMax(0, count() - 1));
    if (bounded == m_index)
        return;
    m_index = bounded;
    emit indexChanged();
}

QString FullScreenGalleryController::title() const
{
    return m_index < count() ? m_sources.at(m_index).title : QString();
}

QString FullScreenGalleryController::subtitle() const
{
    return m_index < count() ? m_sources.at(m_index).subtitle : QString();
}

QString FullScreenGalleryController::pageSource(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const ImageSource &s = m_sources.at(index);
    return s.url.isEmpty() ? s.file : s.url;
}

void FullScreenGalleryController::_goToNext()
{
    if (m_index < count() - 1)
        emit pageRequested(m_index + 1);
}

void FullScreenGalleryController::_goToPrevious()
{
    if (m_index > 0)
        emit pageRequested(m_index - 1);
}

FullScreenGalleryController::ZoomBounds FullScreenGalleryController::zoomBounds(
    const QSizeF &image, const QSizeF &view)
{
    if (image.isEmpty() || view.isEmpty())
        return {};
    const double sx = view.width() / image.width();
    const double sy = view.height() / image.height();
    return {std::min(sx, sy), 2 * std::max(sx, sy)};
}

double FullScreenGalleryController::minimumScale(double iw, double ih, double vw, double vh) const
{
    return zoomBounds({iw, ih}, {vw, vh}).min;
}

double FullScreenGalleryController::maximumScale(double iw, double ih, double vw, double vh) const
{
    return zoomBounds({iw, ih}, {vw, vh}).max;
}
