/*
 * Guards a reply with a restarting single-shot timer and a byte ceiling, and afterwards explains
 * why its body fell short. watch() and failure() meet only through the reply: the ceiling and the
 * reason of an abort are kept on it as dynamic properties, so failure() must be asked before the
 * reply is deleted. The stall limit is the one value shared by the whole process.
 */
#include "services/transfer.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QStorageInfo>
#include <QTimer>
#include <atomic>

namespace Transfer {

namespace {
std::atomic<int> g_stallMs{kStallTimeoutMs};
constexpr char kReason[] = "velorin_transfer_failure";
constexpr char kCeiling[] = "velorin_transfer_ceiling";

void stop(QNetworkReply *reply, const QString &reason)
{
    // The first reason stands: a reply that has finished or was already stopped keeps what it has.
    if (!reply->isRunning() || reply->property(kReason).isValid())
        return;
    // Stored before abort(), which emits finished() during the call; handlers of that signal may
    // already ask failure() for the reason.
    reply->setProperty(kReason, reason);
    reply->abort();
}

QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}
} // namespace

int stallTimeoutMs()
{
    return g_stallMs.load();
}

void setStallTimeoutMs(int ms)
{
    g_stallMs.store(ms > 0 ? ms : kStallTimeoutMs);
}

void watch(QNetworkReply *reply, qint64 maxBytes)
{
    reply->setProperty(kCeiling, maxBytes);
    // Child of the reply and context of the connections below, so the timer and its handlers go
    // when the reply does.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // Read once, so a later change of the limit reaches only replies watched after it.
    const int ms = stallTimeoutMs();
    timer->setInterval(ms);
    // Whole seconds, at least 1: 30000 ms reads as 30, a shortened 200 ms as 1.
    const QString stalled = QStringLiteral("No data received for %1 seconds").arg(qMax(1, ms / 1000));
    QObject::connect(timer, &QTimer::timeout, reply, [reply, stalled] { stop(reply, stalled); });
    auto alive = [timer] { timer->start(); };
    const QString tooLarge = QStringLiteral("The answer is larger than %1 MB").arg(megabytes(maxBytes));
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, [reply, timer, maxBytes, tooLarge] {
        timer->start();
        // Refused on its announced length, before any of the body is read.
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (maxBytes >= 0 && known && announced > maxBytes)
            stop(reply, tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::redirected, timer, alive);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer,
        [reply, timer, maxBytes, tooLarge](qint64 received, qint64 total) {
            // An unknown total arrives as -1, which passes no ceiling.
            timer->start();
            if (maxBytes >= 0 && (received > maxBytes || total > maxBytes))
                stop(reply, tooLarge);
        });
    // Progress reports are throttled; what waits unread is counted at once.
    if (maxBytes >= 0)
        QObject::connect(reply, &QNetworkReply::readyRead, timer, [reply, maxBytes, tooLarge] {
            if (reply->bytesAvailable() > maxBytes)
                stop(reply, tooLarge);
        });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start();
}

bool tooManyRedirects(const QNetworkReply *reply)
{
    return reply->error() == QNetworkReply::TooManyRedirectsError;
}

QString failure(const QNetworkReply *reply, qint64 received)
{
    // Asked before the network error: an abort sets an error of its own, whose text would hide the
    // real cause.
    const QVariant reason = reply->property(kReason);
    if (reason.isValid())
        return reason.toString();
    bool watched = false;
    // A reply without the property leaves `watched` false and has no ceiling.
    const qint64 ceiling = reply->property(kCeiling).toLongLong(&watched);
    if (watched && ceiling >= 0 && received > ceiling)
        return QStringLiteral("The answer is larger than %1 MB").arg(megabytes(ceiling));
    if (tooManyRedirects(reply))
        return QStringLiteral("Too many redirects");
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    // A compressed body is counted after decompression, so its announced
    // length says nothing about what we read.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return {};
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced >= 0 && received != announced)
        return QStringLiteral("The connection closed after %1 of %2 bytes").arg(received).arg(announced);
    return {};
}

QString writeFailure(const QString &path, const QString &errorString)
{
    // The folder is asked, since the file itself may not exist; less than 64 KiB free counts as
    // full.
    QStorageInfo storage(QFileInfo(path).absolutePath());
    storage.refresh();
    if (storage.isValid() && storage.isReady() && storage.bytesAvailable() < 64 * 1024)
        return QStringLiteral("No space left on the disk");
    return errorString;
}

} // namespace Transfer
