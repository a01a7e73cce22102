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
//
// Entries may say their attachment's type ("fileType") and file name
// ("fileName"). An entry that is not a picture is not loaded as one: its
// page offers to open it (openEntry). An entry whose file finishes
// downloading while the gallery is open becomes a local entry with its
// size in the caption.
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
    // Changes when an entry changes (a download finished).
    Q_PROPERTY(int revision READ revision NOTIFY entriesChanged)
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

    int revision() const { return m_revision; }

    // The address a page loads: `url` when set, else the local `file`.
    Q_INVOKABLE QString pageSource(int index) const;
    // "image", "pdf", "video", "audio" or "other": as given, else by the
    // entry's address.
    Q_INVOKABLE QString entryType(int index) const;
    Q_INVOKABLE bool isPicture(int index) const { return entryType(index) == QLatin1String("image"); }
    // The entry's file name, else its title.
    Q_INVOKABLE QString entryName(int index) const;
    // Whether openEntry does something for this entry.
    Q_INVOKABLE bool canOpen(int index) const;
    // A viewer for the entry (its downloaded copy, else online); a
    // downloaded file without a viewer goes to the system.
    Q_INVOKABLE void openEntry(int index);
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
    void entriesChanged();
    // A viewer to push: the QML file in the module and its properties.
    void openViewer(const QString &page, const QVariantMap &properties);

private:
    void assign(const QList<ImageSource> &sources, const QStringList &types, const QStringList &names);
    void onDownloadCompleted(const QString &name, const QString &path);

    QList<ImageSource> m_sources;
    QStringList m_types;
    QStringList m_names;
    int m_revision = 0;
    int m_startIndex = 0;
    int m_index = 0;
};
