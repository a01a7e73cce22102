#include "services/image_cache_manager.h"

#include "config/preferences.h"
#include "helper/app_error.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostInfo>
#include <QPromise>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent>
#include <memory>

namespace {

struct State
{
    QHash<QString, QByteArray> memoryCache;
    QHash<QString, QDateTime> cacheTimestamps;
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

void remember(const QString &url, const QByteArray &bytes, const QDateTime &at)
{
    state().memoryCache.insert(url, bytes);
    state().cacheTimestamps.insert(url, at);
}

// Continuations that touch the maps run on the interface thread.
QObject *interfaceThread()
{
    return QCoreApplication::instance();
}

} // namespace

bool ImageCacheManager::isFresh(const QDateTime &stored, const QDateTime &at)
{
    return stored.isValid() && stored.msecsTo(at) < kLifetimeMs;
}

QString ImageCacheManager::localFilePath(const QString &url)
{
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    return QDir::tempPath() + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".cache");
}

QFuture<QString> ImageCacheManager::_getLocalFile(const QString &url)
{
    return QtFuture::makeReadyFuture(localFilePath(url));
}

QFuture<std::optional<QByteArray>> ImageCacheManager::getCachedImage(const QString &url)
{
    State &s = state();
    const QDateTime at = now();
    if (s.memoryCache.contains(url)) {
        if (isFresh(s.cacheTimestamps.value(url), at))
            return QtFuture::makeReadyFuture(std::optional<QByteArray>(s.memoryCache.value(url)));
        s.memoryCache.remove(url);
        s.cacheTimestamps.remove(url);
    }

    const QString path = localFilePath(url);
    return QtConcurrent::run([path, at]() -> std::optional<QByteArray> {
        const QFileInfo info(path);
        if (!info.exists())
            return std::nullopt;
        if (isFresh(info.lastModified(), at)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                return file.readAll();
            return std::nullopt;
        }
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
    remember(url, bytes, now());
    const QString path = localFilePath(url);
    return QtConcurrent::run([path, bytes] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw AppError(QStringLiteral("Could not write the cache file ") + path);
    });
}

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
    state().memoryCache.clear();
    state().cacheTimestamps.clear();
}

bool ImageCacheManager::holdsInMemory(const QString &url)
{
    return state().memoryCache.contains(url);
}
