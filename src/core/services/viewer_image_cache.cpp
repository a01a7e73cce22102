/*
 * Keeps each image under a name hashed from its address and uses the files' modification times as
 * the record of use. fetch() answers from disk, else joins a running transfer for the same path,
 * else starts one; when that ends, its entry leaves the shared map and the folder is pruned. The
 * map has no lock, so fetch() belongs on the interface thread.
 */
#include "services/viewer_image_cache.h"

#include "services/http_fetch.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace ViewerImageCache {

namespace {
QHash<QString, QFuture<QString>> &inFlight()
{
    static QHash<QString, QFuture<QString>> map;
    return map;
}

void touch(const QString &path)
{
    // A file time can only be set on an open file; ReadWrite keeps the content, where WriteOnly
    // alone would empty it.
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}
} // namespace

QString folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("viewer_images"));
}

QString pathFor(const QUrl &url)
{
    const QByteArray key = url.toString(QUrl::FullyEncoded).toUtf8();
    QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
    // Keep a short plain extension, which tells the decoder the format.
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    // Taken from the path without the query: "/a/Photo.JPG?w=200" gives ".jpg", while the query
    // still counts in the hash.
    const QString suffix = QFileInfo(url.path()).suffix();
    if (plainSuffix.match(suffix).hasMatch())
        name += QLatin1Char('.') + suffix.toLower();
    return QDir(folder()).filePath(name);
}

QFuture<QString> fetch(const QUrl &url)
{
    const QString path = pathFor(url);
    if (QFileInfo(path).isFile()) {
        touch(path);
        return QtFuture::makeReadyFuture(path);
    }
    auto &pending = inFlight();
    if (pending.contains(path))
        return pending.value(path);
    QFuture<QString> future = HttpFetch::toFile(url, path);
    // Inserted before the continuation is attached: if the transfer has already ended, that runs
    // at once, and a later insert would leave a finished entry behind.
    pending.insert(path, future);
    // Runs on the interface thread, where the transfer completes.
    // A continuation that takes the future runs on success and on failure.
    future.then(QtFuture::Launch::Sync, [path](QFuture<QString>) {
        inFlight().remove(path);
        prune(kMaxBytes);
    });
    return future;
}

void prune(qint64 maxBytes)
{
    // Only finished images: transfers still running write to temporary
    // names beside them.
    static const QRegularExpression finished(QStringLiteral("^[0-9a-f]{40}(\\.[a-z0-9]{1,5})?$"));
    QFileInfoList files;
    for (const QFileInfo &f : QDir(folder()).entryInfoList(QDir::Files))
        if (finished.match(f.fileName()).hasMatch())
            files << f;
    qint64 total = 0;
    for (const QFileInfo &f : files)
        total += f.size();
    if (total <= maxBytes)
        return;
    std::sort(files.begin(), files.end(),
        [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo &f : files) {
        if (total <= maxBytes)
            break;
        // Oldest first: with 60, 30 and 40 MB and a limit of 100, only the first goes. A file that
        // cannot be removed stays counted, so the next one is tried.
        if (QFile::remove(f.filePath()))
            total -= f.size();
    }
}

} // namespace ViewerImageCache
