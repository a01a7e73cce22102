/*
 * Keeps picture bytes in two levels, a map in memory and one file per address. getCachedImage()
 * answers from the map when it can; otherwise a pool thread checks the file's age and reads or
 * deletes it, and a continuation on the interface thread puts the bytes into the map. cacheImage()
 * fills the map at once and writes the file on the pool. The maps have no lock: pool tasks work on
 * captured copies and must not call state().
 */
#include "services/image_cache_manager.h"

#include "config/preferences.h"
#include "helper/app_error.h"
#include "services/transfer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostInfo>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent>
#include <memory>

namespace {

// Both maps and the order list hold the same addresses, and bytes is the sum of the sizes in
// memoryCache. Changing one of them alone would break the count and the eviction.
struct State
{
    QHash<QString, QByteArray> memoryCache;
    QHash<QString, QDateTime> cacheTimestamps;
    // Addresses held in memory, least recently used first.
    QStringList order;
    qint64 bytes = 0;
    qint64 maxBytes = ImageCacheManager::kMaxMemoryBytes;
    std::function<QDateTime()> clock;
};

State &state()
{
    static State s;
    return s;
}

QDateTime now()
{
    const auto &clock = state().clock;
    return clock ? clock() : QDateTime::currentDateTime();
}

// An address that is not held changes nothing, as its size reads as 0. The order list must be
// changed last: the eviction loops pass a reference to its first element, which is gone
// afterwards.
void forget(const QString &url)
{
    State &s = state();
    s.bytes -= s.memoryCache.value(url).size();
    s.memoryCache.remove(url);
    s.cacheTimestamps.remove(url);
    s.order.removeOne(url);
}

void touch(const QString &url)
{
    State &s = state();
    s.order.removeOne(url);
    s.order.append(url);
}

void remember(const QString &url, const QByteArray &bytes, const QDateTime &at)
{
    State &s = state();
    // Dropping the older copy first keeps its size from being counted twice; it goes even when the
    // new bytes are too large to hold.
    forget(url);
    if (bytes.size() > s.maxBytes)
        return;
    s.memoryCache.insert(url, bytes);
    s.cacheTimestamps.insert(url, at);
    s.order.append(url);
    s.bytes += bytes.size();
    // With a limit of 64 MiB, 60 held and 10 added, the oldest pictures leave until the 70 are
    // down to 64 or less. The new one is last in the order and fits alone, so it stays.
    while (s.bytes > s.maxBytes && !s.order.isEmpty())
        forget(s.order.constFirst());
}

// At most the picture ceiling from a regular file: a planted link to a
// device or a huge file reads as no entry.
std::optional<QByteArray> readEntry(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The one extra byte tells a file of exactly the ceiling, which is accepted, from a longer
    // one, without reading the longer one whole.
    QByteArray bytes = file.read(Transfer::kMaxPictureBytes + 1);
    if (bytes.size() > Transfer::kMaxPictureBytes)
        return std::nullopt;
    return bytes;
}

// Continuations that touch the maps run on the interface thread.
QObject *interfaceThread()
{
    return QCoreApplication::instance();
}

} // namespace

bool ImageCacheManager::isFresh(const QDateTime &stored, const QDateTime &at)
{
    // An age of 604,799,999 ms is fresh, 604,800,000 ms is stale. An unset time is never fresh; a
    // time later than the given moment has a negative age and is.
    return stored.isValid() && stored.msecsTo(at) < kLifetimeMs;
}

QString ImageCacheManager::localFilePath(const QString &url)
{
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    // The per-user cache folder: no other user can plant a file there.
    return cacheDirectory() + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".cache");
}

QString ImageCacheManager::cacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pictures");
}

QFuture<QString> ImageCacheManager::_getLocalFile(const QString &url)
{
    return QtFuture::makeReadyFuture(localFilePath(url));
}

QFuture<std::optional<QByteArray>> ImageCacheManager::getCachedImage(const QString &url)
{
    State &s = state();
    // Taken here because the clock is part of the state, which the pool task must not touch; both
    // levels are judged against this one moment.
    const QDateTime at = now();
    if (s.memoryCache.contains(url)) {
        if (isFresh(s.cacheTimestamps.value(url), at)) {
            touch(url);
            return QtFuture::makeReadyFuture(std::optional<QByteArray>(s.memoryCache.value(url)));
        }
        // The file is still asked afterwards, but a picture read from a six-day-old file goes
        // stale in memory when that file is 13 days old, so both are dropped together.
        forget(url);
    }

    const QString path = localFilePath(url);
    return QtConcurrent::run([path, at]() -> std::optional<QByteArray> {
        const QFileInfo info(path);
        if (!info.exists())
            return std::nullopt;
        if (isFresh(info.lastModified(), at))
            return readEntry(path);
        if (!QFile::remove(path))
            throw AppError(QStringLiteral("Could not delete the stale cache file ") + path);
        return std::nullopt;
    }).then(interfaceThread(), [url](std::optional<QByteArray> bytes) {
        // Held with the time of reading: served from memory for up to
        // seven days from now, whatever the file's own age.
        if (bytes)
            remember(url, *bytes, now());
        return bytes;
    });
}

QFuture<void> ImageCacheManager::cacheImage(const QString &url, const QByteArray &bytes)
{
    // Held before the write starts, so a picture that fits is served from memory while the file is
    // being written, and also if writing fails.
    remember(url, bytes, now());
    const QString path = localFilePath(url);
    return QtConcurrent::run([path, bytes] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw AppError(QStringLiteral("Could not write the cache file ") + path);
    });
}

// Tells whether the host name resolves to an address; no connection to the server is opened. The
// answer is delivered through the interface thread's event loop, so blocking that thread on the
// future would keep it from ever arriving.
QFuture<bool> ImageCacheManager::hasInternetConnection()
{
    const QString host = QUrl(Preferences::contentServerBaseUrl()).host();
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    QHostInfo::lookupHost(host, interfaceThread(), [promise](const QHostInfo &info) {
        const QList<QHostAddress> addresses = info.addresses();
        promise->addResult(
            info.error() == QHostInfo::NoError && !addresses.isEmpty() && !addresses.constFirst().isNull());
        promise->finish();
    });
    return future;
}

void ImageCacheManager::setClock(std::function<QDateTime()> clock)
{
    state().clock = std::move(clock);
}

void ImageCacheManager::clearMemoryForTesting()
{
    State &s = state();
    s.memoryCache.clear();
    s.cacheTimestamps.clear();
    s.order.clear();
    s.bytes = 0;
}

void ImageCacheManager::setMemoryLimitForTesting(qint64 maxBytes)
{
    State &s = state();
    s.maxBytes = maxBytes > 0 ? maxBytes : kMaxMemoryBytes;
    while (s.bytes > s.maxBytes && !s.order.isEmpty())
        forget(s.order.constFirst());
}

qint64 ImageCacheManager::memoryBytes()
{
    return state().bytes;
}

bool ImageCacheManager::holdsInMemory(const QString &url)
{
    return state().memoryCache.contains(url);
}
