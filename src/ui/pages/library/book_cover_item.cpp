/*
 * Shows a book cover by looking in the picture cache first and going to the network when that
 * yields no usable picture. A change of id or address, or the completion of the item, calls
 * load(), which leads to finish() directly from the cache or by way of download(). Each load takes
 * a new generation number, and the asynchronous steps carry it along so that an answer to an
 * outdated load cannot replace the current picture. paint() draws whatever finish() last stored.
 */
#include "book_cover_item.h"

#include "services/image_cache_manager.h"
#include "services/network.h"
#include "helper/when_finished.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QUrl>

BookCoverItem::BookCoverItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void BookCoverItem::setBookId(const QString &id)
{
    if (m_bookId == id)
        return;
    m_bookId = id;
    emit sourceChanged();
    // Before completion the value is only stored, so setting both id and address at creation leads
    // to one load from componentComplete().
    if (isComponentComplete())
        load();
}

void BookCoverItem::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit sourceChanged();
    if (isComponentComplete())
        load();
}

void BookCoverItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

QImage BookCoverItem::decodeCover(const QByteArray &bytes, int width)
{
    if (bytes.isEmpty() || bytes.size() > kMaxBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The reader learns the size before decoding, so a large picture can be scaled as it is read:
    // 680 by 1000 at width 340 becomes 340 by 500. The height is kept at 1 or more for very flat
    // pictures.
    if (size.isValid() && size.width() > width)
        reader.setScaledSize(QSize(width, qMax(1, qRound(double(size.height()) * width / size.width()))));
    QImage image = reader.read();
    // Catches pictures whose size the reader could not tell in advance.
    if (!image.isNull() && image.width() > width)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    return image;
}

void BookCoverItem::load()
{
    const int generation = ++m_generation;
    // The old cover goes at once, so it is not shown under a new id or address.
    m_image = QImage();
    const Status next = m_url.trimmed().isEmpty() ? None : Loading;
    if (m_status != next) {
        m_status = next;
        emit statusChanged();
    }
    update();
    if (next == None)
        return;
    whenFinished(this, ImageCacheManager::getCachedImage(cacheKey(m_bookId)),
        [this, generation](const std::optional<QByteArray> &bytes) {
            if (generation != m_generation)
                return;
            // Cached bytes that do not decode count as a miss and lead to a download.
            const QImage image = bytes ? decodeCover(*bytes) : QImage();
            if (!image.isNull())
                finish(generation, image);
            else
                download(generation);
        },
        [this, generation] { download(generation); });
}

void BookCoverItem::download(int generation)
{
    if (generation != m_generation)
        return;
    const QUrl address(m_url.trimmed(), QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https")) {
        finish(generation, QImage());
        return;
    }
    // The key is taken now because the id may change before the reply comes, and the bytes belong
    // to the id they were requested for.
    const QString key = cacheKey(m_bookId);
    QNetworkReply *reply = Network::manager()->get(QNetworkRequest(address));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(this, &QObject::destroyed, reply, &QNetworkReply::abort);
    // A cover larger than the bound is abandoned as soon as that is known.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 when the length is unknown, so the received count is checked as well.
        // The abort ends in finished() with an error, which gives Failed.
        if ((received > kMaxBytes || total > kMaxBytes) && reply->isRunning()) {
            QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation, key] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200 || reply->error() != QNetworkReply::NoError) {
            finish(generation, QImage());
            return;
        }
        const QByteArray body = reply->readAll();
        // A reply to an outdated load is still decoded and cached here; only finish() ignores it.
        const QImage image = decodeCover(body);
        if (image.isNull()) {
            finish(generation, QImage());
            return;
        }
        // Shown at once; kept for the next time whether or not the write succeeds.
        finish(generation, image);
        ImageCacheManager::cacheImage(key, body).onFailed([] {});
    });
}

void BookCoverItem::finish(int generation, const QImage &image)
{
    if (generation != m_generation)
        return;
    m_image = image;
    m_status = image.isNull() ? Failed : Ready;
    update();
    emit statusChanged();
}

void BookCoverItem::paint(QPainter *painter)
{
    // An empty item would also make the divisions below divide by zero.
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Scaled to cover the item, the overflow cut evenly on both sides.
    const QSizeF cover = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    // Picture pixels per painted unit. A 340 by 600 picture on a 170 by 240 item covers 170 by
    // 300, so both factors are 2 and the source is 340 by 480, starting 60 down.
    const double sx = m_image.width() / cover.width(), sy = m_image.height() / cover.height();
    const QRectF source((cover.width() - width()) / 2 * sx, (cover.height() - height()) / 2 * sy,
        width() * sx, height() * sy);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), m_image, source);
}
