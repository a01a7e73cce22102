#include "services/http_fetch.h"

#include "helper/app_error.h"
#include "services/network.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSaveFile>
#include <memory>

namespace HttpFetch {

namespace {
struct Job
{
    QPromise<QString> promise;
    std::unique_ptr<QSaveFile> file;
    QString error;
};
} // namespace

QFuture<QString> toFile(const QUrl &url, const QString &path)
{
    auto job = std::make_shared<Job>();
    job->promise.start();
    QFuture<QString> future = job->promise.future();
    auto fail = [job](const QString &message) {
        job->file.reset();
        job->promise.setException(std::make_exception_ptr(AppError(message)));
        job->promise.finish();
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        fail(QStringLiteral("Cannot create the folder of ") + path);
        return future;
    }
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = Network::manager()->get(request);
    reply->setReadBufferSize(1024 * 1024);

    // Status checked once, before the first byte is kept.
    auto accept = [job, reply, path]() -> bool {
        if (job->file)
            return true;
        if (!job->error.isEmpty())
            return false;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.toInt() != 200) {
            job->error = status.isValid() ? QStringLiteral("Status code ") + QString::number(status.toInt())
                                          : reply->errorString();
            return false;
        }
        job->file = std::make_unique<QSaveFile>(path);
        if (!job->file->open(QIODevice::WriteOnly)) {
            job->error = job->file->errorString();
            job->file.reset();
            return false;
        }
        return true;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [job, reply, accept] {
        if (!accept()) {
            // An error answer winds down by itself (aborting it makes the
            // network layer report its error twice); its body is dropped.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 200 && reply->error() == QNetworkReply::NoError)
                reply->abort();
            reply->readAll();
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (job->file->write(chunk) != chunk.size()) {
            job->error = job->file->errorString();
            job->file.reset();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [job, reply, accept, fail, path] {
        reply->deleteLater();
        if (!job->error.isEmpty())
            return fail(job->error);
        if (!accept())
            return fail(job->error);
        if (reply->error() != QNetworkReply::NoError)
            return fail(reply->errorString());
        const QByteArray rest = reply->readAll();
        if (job->file->write(rest) != rest.size() || !job->file->commit())
            return fail(job->file->errorString());
        job->file.reset();
        job->promise.addResult(path);
        job->promise.finish();
    });
    return future;
}

} // namespace HttpFetch
