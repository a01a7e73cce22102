/*
 * Turns a picture address into a path, looking in the nearest place first: the bundled resources,
 * then the picture folder, then the network, whose answer is saved in that folder for the next
 * time. Pictures are found by file name alone; the host and folders of the address play no part in
 * the lookup. Failures come back as an empty result, not as a failed future, so callers have to
 * check the result itself.
 */
#include "services/image_resolver_service.h"

#include "helper/console_log.h"
#include "services/network.h"
#include "services/transfer.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

namespace {

ImagePathResult noPath()
{
    return {};
}

QFuture<ImagePathResult> ready(const ImagePathResult &result)
{
    return QtFuture::makeReadyFuture(result);
}

QFuture<ImagePathResult> failed(const QString &why)
{
    ConsoleLog::write(QStringLiteral("Error resolving image path: ") + why);
    return ready(noPath());
}

} // namespace

QString ImageResolverService::imagesDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/images");
}

QString ImageResolverService::assetPath(const QString &fileName)
{
    return QStringLiteral("assets/images/") + fileName;
}

QString ImageResolverService::fileNameOf(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return {};
    // The segment is cut from the encoded path, so an encoded "/" stays
    // inside it and is refused below.
    QString path = parsed.path(QUrl::FullyEncoded);
    // The path /pics/b%20c.png/ loses its last slash, is cut to b%20c.png and decodes to "b
    // c.png"; /pics/a%2Fb.png gives "a/b.png" and is refused. A path of slashes alone ends up
    // empty, which is refused too.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString name = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    // A name from the content must never leave the picture folder.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    return name;
}

QFuture<ImagePathResult> ImageResolverService::resolve(const QString &url)
{
    if (url.isEmpty())
        return ready(noPath());

    const QString fileName = fileNameOf(url);
    if (fileName.isEmpty())
        return failed(QStringLiteral("no file name in ") + url);

    // The ":/" prefix serves only to look into the resources; the result carries the path without
    // it, and true marks the picture as bundled.
    if (QFile::exists(QStringLiteral(":/") + assetPath(fileName)))
        return ready({assetPath(fileName), true});

    const QString directory = imagesDirectory();
    if (directory.isEmpty())
        return failed(QStringLiteral("no data folder"));
    const QString localPath = QDir(directory).filePath(fileName);
    if (QFileInfo::exists(localPath))
        return ready({localPath, false});

    const QUrl address(url, QUrl::StrictMode);
    // Checked only after the local lookups, so a relative address such as pics/a.png can still
    // find a bundled or kept picture.
    if (address.scheme() != QStringLiteral("http") && address.scheme() != QStringLiteral("https"))
        return failed(QStringLiteral("unsupported address ") + url);

    auto promise = std::make_shared<QPromise<ImagePathResult>>();
    promise->start();
    QFuture<ImagePathResult> future = promise->future();
    QNetworkReply *reply = Network::manager()->get(QNetworkRequest(address));
    // Nothing reads the reply before it finishes, so the whole body gathers in memory; the picture
    // ceiling is passed along for that reason.
    Transfer::watch(reply, Transfer::kMaxPictureBytes);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, localPath] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        ImagePathResult result;
        const QByteArray body = reply->readAll();
        // The body has to be read first, because this check needs the number of bytes that
        // arrived.
        const QString cut = Transfer::failure(reply, body.size());
        // A reply stopped by too many redirects may carry a status such as 302; keeping it out of
        // this branch lets the log show the transfer's own reason instead of the bare number.
        if (!Transfer::tooManyRedirects(reply) && status.isValid() && status.toInt() != 200) {
            ConsoleLog::write(QStringLiteral("Failed to download image: ") + QString::number(status.toInt()));
        } else if (!cut.isEmpty()) {
            // Never kept: a cut picture would stay in the folder for good.
            ConsoleLog::write(QStringLiteral("Error resolving image path: ") + cut);
        } else {
            // Written whole or not at all, so a broken download never
            // passes for a kept picture at the next start.
            QSaveFile file(localPath);
            const bool ok = QDir().mkpath(QFileInfo(localPath).absolutePath())
                && file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.commit();
            if (ok)
                result = {localPath, false};
            else
                ConsoleLog::write(QStringLiteral("Error resolving image path: ") + file.errorString());
        }
        // Reached on each branch above, so the future completes in any case, with the empty result
        // unless the file was committed.
        promise->addResult(result);
        promise->finish();
    });
    return future;
}
