#pragma once

#include <QFuture>
#include <QString>
#include <QUrl>

// The disk cache of the image viewer and the gallery: one file per image
// address in a folder of its own under the cache location, kept below a
// size limit by dropping the least recently used images. (The pictures of
// categories and texts have their own cache, ImageCacheManager.)
namespace ViewerImageCache {

// The folder, "<cache location>/viewer_images".
QString folder();
// Where the image of `url` is (or would be) kept.
QString pathFor(const QUrl &url);

// The local copy of the image at `url`: at once when cached, otherwise
// after fetching it; fails with AppError when it cannot be fetched.
// Concurrent requests for one address share one transfer.
QFuture<QString> fetch(const QUrl &url);

// Drops the least recently used files until the folder holds at most
// `maxBytes`.
void prune(qint64 maxBytes);
inline constexpr qint64 kMaxBytes = 100LL * 1024 * 1024;

} // namespace ViewerImageCache
