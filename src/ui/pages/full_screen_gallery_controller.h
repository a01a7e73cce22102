#pragma once

#include "models/image_source.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The gallery's state: its entries, the page shown (`index`, which follows
// the view) and the two buttons. A button asks the view to move by
// pageRequested; the view reports the page it settles on through setIndex.
class FullScreenGalleryController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Maps with "url", "file", "title", "subtitle" (ImageSource).
    Q_PROPERTY(QVariantList sources READ sources WRITE setSources NOTIFY sourcesChanged)
    Q_PROPERTY(int startIndex READ startIndex WRITE setStartIndex NOTIFY startIndexChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(int count READ count NOTIFY sourcesChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY indexChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY indexChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY indexChanged)
public:
    explicit FullScreenGalleryController(QObject *parent = nullptr);

    QVariantList sources() const;
    void setSources(const QVariantList &sources);
    void setImageSources(const QList<ImageSource> &sources);
    int startIndex() const { return m_startIndex; }
    void setStartIndex(int index);
    int index() const { return m_index; }
    void setIndex(int index);
    int count() const { return int(m_sources.size()); }
    bool canGoPrevious() const { return m_index > 0; }
    bool canGoNext() const { return m_index < count() - 1; }
    QString title() const;
    QString subtitle() const;

    // The address a page loads: `url` when set, else the local `file`.
    Q_INVOKABLE QString pageSource(int index) const;
    Q_INVOKABLE void _goToNext();
    Q_INVOKABLE void _goToPrevious();

    // Zoom limits of a page: from the scale at which the whole image fits
    // the view to twice the scale at which it covers the view.
    struct ZoomBounds
    {
        double min = 1;
        double max = 1;
    };
    static ZoomBounds zoomBounds(const QSizeF &image, const QSizeF &view);
    Q_INVOKABLE double minimumScale(
        double imageWidth, double imageHeight, double viewWidth, double viewHeight) const;
    Q_INVOKABLE double maximumScale(
        double imageWidth, double imageHeight, double viewWidth, double viewHeight) const;

signals:
    void sourcesChanged();
    void startIndexChanged();
    void indexChanged();
    // The view should animate to this page (300 ms, ease in-out).
    void pageRequested(int index);

private:
    QList<ImageSource> m_sources;
    int m_startIndex = 0;
    int m_index = 0;
};
