/*
 * Loads one picture by its address and paints it centred in the item. A load asks the cache first,
 * then whether there is a connection, and downloads last; its result ends in finish, which sets
 * the status and repaints. The steps are asynchronous, so each load carries a generation number,
 * and a callback whose number is no longer m_generation is ignored. retry starts the same path
 * again under a new number.
 */
#include "cached_image_item.h"

#include "helper/when_finished.h"
#include "services/image_cache_manager.h"
#include "services/network.h"
#include "services/transfer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QUrl>

CachedImageItem::CachedImageItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CachedImageItem::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
}

void CachedImageItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    _loadImage();
}

void CachedImageItem::retry()
{
    _loadImage();
}

void CachedImageItem::_loadImage()
{
    const int generation = ++m_generation;
    // The first load finds the status already at Loading, its initial value, and signals nothing.
    // A retry after a failure drops the old image and brings the placeholder back.
    if (m_status != Loading) {
        m_status = Loading;
        m_image = QImage();
        update();
        emit statusChanged();
    }
    whenFinished(this, ImageCacheManager::getCachedImage(m_url),
        [this, generation](const std::optional<QByteArray> &bytes) {
            // A newer load has begun while the cache was being read, and that load reports its own
            // result.
            if (generation != m_generation)
                return;
            if (bytes) {
                finish(generation, bytes);
                return;
            }
            // Asked only after a cache miss, so a cached picture shows without a connection as
            // well.
            whenFinished(this, ImageCacheManager::hasInternetConnection(),
                [this, generation](bool online) {
                    if (online)
                        _download(generation);
                    else
                        finish(generation, std::nullopt);
                },
                [this, generation] { finish(generation, std::nullopt); });
        },
        [this, generation] { finish(generation, std::nullopt); });
}

void CachedImageItem::_download(int generation)
{
    if (generation != m_generation)
        return;
    const QUrl address(m_url, QUrl::StrictMode);
    // StrictMode makes a malformed address invalid instead of repairing it. Other schemes, such as
    // file, end as Failed before a request is made.
    if (!address.isValid()
        || (address.scheme() != QStringLiteral("http") && address.scheme() != QStringLiteral("https"))) {
        finish(generation, std::nullopt);
        return;
    }
    setDownloading(true);
    // Copied, since m_url may change while the transfer runs and the bytes must be cached under
    // the address they came from.
    const QString url = m_url;
    QNetworkReply *reply = Network::manager()->get(QNetworkRequest(address));
    Transfer::watch(reply, Transfer::kMaxPictureBytes);
    // deleteLater waits for the event loop, so the reply can still be read in the handler
    // connected after this one.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(this, &QObject::destroyed, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation, url] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        // A cut body is never cached: it would be served for a week.
        if (status != 200 || !Transfer::failure(reply, body.size()).isEmpty()) {
            setDownloading(false);
            finish(generation, std::nullopt);
            return;
        }
        // downloading stays true until the cache write has ended, not just the transfer.
        whenFinished(this, ImageCacheManager::cacheImage(url, body),
            [this, generation, body] {
                setDownloading(false);
                finish(generation, body);
            },
            [this, generation] {
                setDownloading(false);
                finish(generation, std::nullopt);
            });
    });
}

void CachedImageItem::finish(int generation, const std::optional<QByteArray> &bytes)
{
    if (generation != m_generation)
        return;
    // No bytes at all means Failed, which offers a retry; bytes that do not decode, an empty body
    // included, mean Undecodable.
    if (!bytes) {
        m_status = Failed;
    } else {
        m_image = QImage::fromData(*bytes);
        m_status = m_image.isNull() ? Undecodable : Ready;
    }
    update();
    emit statusChanged();
}

void CachedImageItem::setDownloading(bool downloading)
{
    if (m_downloading == downloading)
        return;
    m_downloading = downloading;
    emit downloadingChanged();
}

void CachedImageItem::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    // A 400 x 200 image in a 100 x 100 item is scaled to 100 x 50 and drawn from (0, 25). Smaller
    // images are enlarged in the same way.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}
