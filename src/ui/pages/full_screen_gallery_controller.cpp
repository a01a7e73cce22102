/*
 * Keeps the entries of a gallery and the page shown, and decides how an entry opens. Sources,
 * types and names are three lists matched by position, of which the last two may be empty. Entries
 * change in two places, assign and onDownloadCompleted; both raise the revision and emit
 * entriesChanged, which gives QML something to bind to, since it cannot track the results of
 * invokable methods by itself.
 */
#include "full_screen_gallery_controller.h"

#include "attachment_opener.h"
#include "file_manager_controller.h"
#include "models/post_file.h"
#include "services/download_manager.h"

#include <QFileInfo>
#include <algorithm>

FullScreenGalleryController::FullScreenGalleryController(QObject *parent) : QObject(parent)
{
    connect(DownloadManager::instance(), &DownloadManager::completed, this,
        &FullScreenGalleryController::onDownloadCompleted);
}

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
    QStringList types;
    QStringList names;
    for (const QVariant &v : sources) {
        const QVariantMap map = v.toMap();
        list.append(ImageSource::fromMap(map));
        types.append(map.value(QStringLiteral("fileType")).toString());
        names.append(map.value(QStringLiteral("fileName")).toString());
    }
    assign(list, types, names);
}

void FullScreenGalleryController::setImageSources(const QList<ImageSource> &sources)
{
    // Empty lists are enough here: value() past the end returns an empty string, so entryType
    // falls back to the address and entryName to the title.
    assign(sources, {}, {});
}

void FullScreenGalleryController::assign(
    const QList<ImageSource> &sources, const QStringList &types, const QStringList &names)
{
    m_sources = sources;
    m_types = types;
    m_names = names;
    ++m_revision;
    emit entriesChanged();
    emit sourcesChanged();
    // The sources must be in place by now, because setIndex clamps against their count. Applying
    // the start index again lets the two properties be set in either order: a start index of 3 set
    // before the sources leaves the index at 0, and this call moves it to 3.
    setIndex(m_startIndex);
    // setIndex is silent when the number stays the same, yet the title, subtitle and button states
    // may differ with the new entries.
    emit indexChanged();
}

void FullScreenGalleryController::setStartIndex(int index)
{
    // Setting the same value again does not bring the gallery back to that page.
    if (index == m_startIndex)
        return;
    m_startIndex = index;
    emit startIndexChanged();
    setIndex(index);
}

void FullScreenGalleryController::setIndex(int index)
{
    // Without entries the upper bound is qMax(0, -1) = 0, since std::clamp requires it not to lie
    // below the lower one. The index is then 0 with nothing behind it, which is why title and
    // subtitle check the count.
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

QString FullScreenGalleryController::entryType(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const QString given = m_types.value(index);
    if (!given.isEmpty())
        return given;
    // Without a type, the entry's address tells it, as for an attachment.
    PostFile f;
    f.UrlAddress = pageSource(index);
    return f.fileType();
}

QString FullScreenGalleryController::entryName(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const QString name = m_names.value(index);
    return name.isEmpty() ? m_sources.at(index).title : name;
}

bool FullScreenGalleryController::canOpen(int index) const
{
    if (index < 0 || index >= count())
        return false;
    const QString type = entryType(index);
    const ImageSource &s = m_sources.at(index);
    // A type with a viewer needs only some address, local or online. Without a viewer, the local
    // file alone decides.
    if (!AttachmentOpener::viewerPage(type, !s.file.isEmpty()).isEmpty())
        return !s.file.isEmpty() || !s.url.isEmpty();
    return AttachmentOpener::mayOpenWithSystem(s.file);
}

void FullScreenGalleryController::openEntry(int index)
{
    if (!canOpen(index))
        return;
    const QString type = entryType(index);
    const ImageSource &s = m_sources.at(index);
    if (type == QLatin1String("image"))
        return; // shown on its page already
    // An empty page means canOpen has already put the file through mayOpenWithSystem.
    const QString page = AttachmentOpener::viewerPage(type, !s.file.isEmpty());
    if (page.isEmpty())
        AttachmentOpener::openWithSystem(s.file);
    else
        emit openViewer(page, AttachmentOpener::viewerProperties(type, s.file, s.url));
}

void FullScreenGalleryController::onDownloadCompleted(const QString &name, const QString &path)
{
    bool touched = false;
    for (int i = 0; i < m_names.size() && i < m_sources.size(); ++i) {
        // Downloads are matched by file name, so every entry with that name is updated. Unnamed
        // entries are skipped, and after setImageSources there are no names to match at all.
        if (m_names.at(i).isEmpty() || m_names.at(i) != name)
            continue;
        m_sources[i] = ImageSource::local(path, m_sources.at(i).title,
            FileManagerController::translate(QStringLiteral("Size")) + QStringLiteral(": ")
                + FileManagerController::_getFileSizeText(QFileInfo(path).size()));
        touched = true;
    }
    if (!touched)
        return;
    ++m_revision;
    emit entriesChanged();
    emit indexChanged(); // the caption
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
    // A side of zero or less counts as empty and would break the divisions below; the default
    // bounds of 1 to 1 are returned instead.
    if (image.isEmpty() || view.isEmpty())
        return {};
    const double sx = view.width() / image.width();
    const double sy = view.height() / image.height();
    // The smaller ratio fits the whole image, the larger one covers the view. A 2000 by 1000 image
    // in a 1000 by 800 view has ratios 0.5 and 0.8, so the scale runs from 0.5 to 1.6.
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
