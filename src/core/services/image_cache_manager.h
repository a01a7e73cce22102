#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

// Pictures shown inside texts, kept for seven days in memory and on disk
// (<per-user cache folder>/pictures/<md5 of the address>.cache), so a
// picture is fetched at most once a week and a restart shows it without
// the network. Memory holds at most kMaxMemoryBytes (least recently used
// pictures leave first); a disk entry is read only up to the picture
// ceiling.
//
// Process-wide; call from the interface thread. File work runs on the
// thread pool and the memory maps are only touched on the interface
// thread, between those steps.
class ImageCacheManager
{
public:
    ImageCacheManager() = delete;

    // Seven days: an entry is fresh while its age is strictly less.
    static constexpr qint64 kLifetimeMs = 7LL * 24 * 60 * 60 * 1000;
    static constexpr qint64 kMaxMemoryBytes = 64LL * 1024 * 1024;

    // The bytes of a fresh entry (memory first, then disk), or nothing.
    // A stale entry is dropped; a stale file that cannot be deleted fails
    // the future.
    static QFuture<std::optional<QByteArray>> getCachedImage(const QString &url);
    // Holds the bytes in memory and writes them to the disk file.
    static QFuture<void> cacheImage(const QString &url, const QByteArray &bytes);
    // The disk cache file of an address (it need not exist).
    static QFuture<QString> _getLocalFile(const QString &url);
    static QString localFilePath(const QString &url);
    static QString cacheDirectory();
    // One name lookup of the content server's host.
    static QFuture<bool> hasInternetConnection();

    static bool isFresh(const QDateTime &stored, const QDateTime &now);

    // Tests move time; nullptr restores the system clock.
    static void setClock(std::function<QDateTime()> clock);
    // Tests start from an empty memory level.
    static void clearMemoryForTesting();
    static bool holdsInMemory(const QString &url);
    // Tests bound memory lower; <= 0 restores the default.
    static void setMemoryLimitForTesting(qint64 maxBytes);
    static qint64 memoryBytes();
};
