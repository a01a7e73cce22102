/*
 * Turns a source string into a status and an image address for QML. setSource() settles empty and
 * non-http sources at once and hands the others to the cache, whose answer comes later and counts
 * only if its generation is still the current one.
 */
#include "viewer_image_loader.h"

#include "helper/console_log.h"
#include "media_source.h"
#include "services/viewer_image_cache.h"
#include "helper/when_finished.h"

#include <QException>

ViewerImageLoader::ViewerImageLoader(QObject *parent) : QObject(parent) { }

void ViewerImageLoader::set(Status status, const QUrl &url)
{
    // Both fields are written before the signal they share, so no binding sees Ready with the old
    // address.
    m_status = status;
    m_imageUrl = url;
    emit imageUrlChanged();
}

void ViewerImageLoader::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    // Raised for empty and local sources too, so a pending download cannot replace them.
    const int generation = ++m_generation;
    const QUrl url(source);
    const bool remote = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (source.isEmpty())
        return set(Idle, {});
    if (!remote)
        return set(Ready, MediaSource::fromFileOrUrl(source, {}));
    set(Loading, {});
    // A later source wins over an earlier one still on its way.
    whenFinished(this, ViewerImageCache::fetch(url),
        [this, generation](const QString &path) {
            if (generation == m_generation)
                set(Ready, QUrl::fromLocalFile(path));
        },
        [this, generation](const QString &message) {
            ConsoleLog::write(QStringLiteral("Viewer image not loaded: ") + message);
            if (generation == m_generation)
                set(Failed, {});
        });
}
