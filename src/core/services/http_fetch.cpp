/*
 * Streams the body of a GET into a file and reports the outcome through a future. toFile() starts
 * the request and shares one Job between the reply's two handlers: readyRead writes each piece as
 * it comes, finished writes the rest, commits the file and ends the promise. Both go through
 * accept(), which judges the status and opens the file. A refusal or a failed write during the
 * transfer is noted in the job's error, which finished turns into the future's exception.
 */
#include "services/http_fetch.h"

#include "helper/app_error.h"
#include "services/network.h"
#include "services/transfer.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSaveFile>
#include <memory>

namespace HttpFetch {

namespace {
// While the transfer runs, an open file means the answer was accepted, a non-empty error that it
// was refused or a write failed, and neither that nothing has been decided yet.
struct Job
{
    QPromise<QString> promise;
    std::unique_ptr<QSaveFile> file;
    QString error;
    qint64 received = 0;
};
} // namespace

QFuture<QString> toFile(const QUrl &url, const QString &path)
{
    auto job = std::make_shared<Job>();
    job->promise.start();
    QFuture<QString> future = job->promise.future();
    // Dropping an uncommitted QSaveFile removes its temporary file and leaves whatever stood at
    // the path before. Callers return right after this, since the promise can finish only once.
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
    // With a bounded buffer the reply stops taking data from the network while a megabyte waits
    // unread, so memory stays flat for large bodies.
    reply->setReadBufferSize(1024 * 1024);
    Transfer::watch(reply);

    // Status checked once, before the first byte is kept.
    auto accept = [job, reply, path]() -> bool {
        if (job->file)
            return true;
        if (!job->error.isEmpty())
            return false;
        if (Transfer::tooManyRedirects(reply)) {
            job->error = Transfer::failure(reply, 0);
            return false;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.toInt() != 200) {
            job->error = status.isValid() ? QStringLiteral("Status code ") + QString::number(status.toInt())
                                          : Transfer::failure(reply, 0);
            if (job->error.isEmpty())
                job->error = reply->errorString();
            return false;
        }
        job->file = std::make_unique<QSaveFile>(path);
        if (!job->file->open(QIODevice::WriteOnly)) {
            job->error = Transfer::writeFailure(path, job->file->errorString());
            job->file.reset();
            return false;
        }
        return true;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [job, reply, accept, path] {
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
        job->received += chunk.size();
        if (job->file->write(chunk) != chunk.size()) {
            // Set before abort(), which makes the reply emit finished: that handler then reports
            // the write failure rather than a cancelled transfer.
            job->error = Transfer::writeFailure(path, job->file->errorString());
            job->file.reset();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [job, reply, accept, fail, path] {
        reply->deleteLater();
        if (!job->error.isEmpty())
            return fail(job->error);
        // An answer with an empty body gets here without any readyRead, so the file may have to be
        // opened now.
        if (!accept())
            return fail(job->error);
        const QByteArray rest = reply->readAll();
        job->received += rest.size();
        // A reset connection may end without an error: a body shorter than
        // announced is a failure and leaves no file.
        if (const QString cut = Transfer::failure(reply, job->received); !cut.isEmpty())
            return fail(cut);
        if (job->file->write(rest) != rest.size() || !job->file->commit())
            return fail(Transfer::writeFailure(path, job->file->errorString()));
        job->file.reset();
        job->promise.addResult(path);
        job->promise.finish();
    });
    return future;
}

} // namespace HttpFetch
