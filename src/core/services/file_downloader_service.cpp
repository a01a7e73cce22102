#include "services/file_downloader_service.h"

#include "services/download_folder.h"
#include "services/network.h"
#include "services/transfer.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSaveFile>
#include <QUrl>

namespace {
// Bytes the network layer may hold for us before it stops reading the
// socket: bounds memory whatever the speed of the disk.
constexpr qint64 kReadBufferSize = 1024 * 1024;
constexpr int kMaxRedirects = 5;

QString exceptionText(const QString &message)
{
    return QStringLiteral("Exception: ") + message;
}
} // namespace

FileDownloaderService::FileDownloaderService(Translate translate, ProgressCallback onProgress,
    CompleteCallback onComplete, ErrorCallback onError, QString url, QObject *parent)
    : QObject(parent), m_translate(std::move(translate)), m_onProgress(std::move(onProgress)),
      m_onComplete(std::move(onComplete)), m_onError(std::move(onError)), m_url(std::move(url))
{
}

FileDownloaderService::~FileDownloaderService()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
    // An uncommitted QSaveFile removes its temporary file.
    m_file.reset();
    if (m_promise && !m_promise->future().isFinished())
        m_promise->finish();
}

QString FileDownloaderService::t(const QString &key) const
{
    return m_translate ? m_translate(key) : key;
}

QString FileDownloaderService::_getSavePath() const
{
    return DownloadFolder::path() + QLatin1Char('/') + _getFileNameFromUrl(m_url);
}

QString FileDownloaderService::_getFileNameFromUrl(const QString &address)
{
    const QString path = QUrl(address).path(QUrl::FullyEncoded);
    // Segments as the address gives them: "" and "/" have none; "/a/" has
    // two, the last one empty.
    QStringList segments = path.split(QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        segments.removeFirst();
    if (path.isEmpty() || path == QLatin1String("/") || segments.isEmpty())
        return QStringLiteral("downloaded_file");
    return plainFileName(QUrl::fromPercentEncoding(segments.last().toUtf8()));
}

QString FileDownloaderService::plainFileName(const QString &name)
{
    // A decoded segment may hold "/" (from %2F) or "\": keep the last
    // component so that no address can name a place outside the folder.
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString plain = name.mid(cut + 1);
    plain.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (plain == QLatin1String(".") || plain == QLatin1String(".."))
        plain.clear();
    return shortFileName(plain);
}

QString FileDownloaderService::shortFileName(const QString &name)
{
    if (name.toUtf8().size() <= kMaxNameBytes)
        return name;
    // Keep a plausible extension: it tells the viewers what the file is.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension
        = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString base = name.left(name.size() - extension.size());
    const qsizetype room = kMaxNameBytes - extension.toUtf8().size();
    while (!base.isEmpty() && base.toUtf8().size() > room) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + extension;
}

QFuture<void> FileDownloaderService::startDownload()
{
    if (m_inProgress) {
        if (m_onError)
            m_onError(t(QStringLiteral("Downloading is in progress.")));
        return QtFuture::makeReadyFuture();
    }
    m_inProgress = true;
    m_started = false;
    m_total = 0;
    m_received = 0;
    m_promise = std::make_shared<QPromise<void>>();
    m_promise->start();
    QFuture<void> future = m_promise->future();

    if (!_requestStoragePermission()) {
        failStart(exceptionText(t(QStringLiteral("Access to storage space was not granted."))));
        return future;
    }
    m_target = _getSavePath();
    const QString folder = QFileInfo(m_target).absolutePath();
    if (!QDir().mkpath(folder)) {
        failStart(QStringLiteral("Cannot create the folder ") + folder);
        return future;
    }

    QNetworkRequest request{QUrl(m_url)};
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    m_reply = Network::manager()->get(request);
    m_reply->setParent(this);
    m_reply->setReadBufferSize(kReadBufferSize);
    Transfer::watch(m_reply);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (m_started || begin())
            pump();
    });
    connect(m_reply, &QNetworkReply::finished, this, &FileDownloaderService::onFinished);
    return future;
}

// The response's headers are in: accept a 200 and open the temporary file.
bool FileDownloaderService::begin()
{
    if (Transfer::tooManyRedirects(m_reply)) {
        failReceive(Transfer::failure(m_reply, 0));
        return false;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.toInt() != 200) {
        if (status.isValid())
            failStart(exceptionText(t(QStringLiteral("Error receiving file: Status code")) + QLatin1Char(' ')
                + QString::number(status.toInt())));
        else
            failStart(Transfer::failure(m_reply, 0));
        return false;
    }
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    m_total = known && length > 0 ? length : 0;
    m_file = std::make_unique<QSaveFile>(m_target);
    if (!m_file->open(QIODevice::WriteOnly)) {
        failSave(Transfer::writeFailure(m_target, m_file->errorString()));
        return false;
    }
    m_started = true;
    m_promise->finish();
    return true;
}

// Moves what has arrived into the temporary file: one chunk, one report.
bool FileDownloaderService::pump()
{
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return true;
    if (m_file->write(chunk) != chunk.size()) {
        failSave(Transfer::writeFailure(m_target, m_file->errorString()));
        return false;
    }
    m_received += chunk.size();
    if (m_onProgress)
        m_onProgress(m_received, m_total);
    return true;
}

void FileDownloaderService::onFinished()
{
    // A body may end before its first byte: the status decides as for any
    // other start.
    if (!m_started && !begin())
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        failReceive(Transfer::failure(m_reply, m_received));
        return;
    }
    if (!pump())
        return;
    // The network layer may end a reset connection without an error: a
    // body shorter than announced is a failed download, never a file.
    if (const QString cut = Transfer::failure(m_reply, m_received); !cut.isEmpty()) {
        failReceive(cut);
        return;
    }
    if (!m_file->commit()) {
        failSave(Transfer::writeFailure(m_target, m_file->errorString()));
        return;
    }
    const QString saved = QFileInfo(m_target).absoluteFilePath();
    end([this, saved] {
        if (m_onComplete)
            m_onComplete(saved);
    });
}

void FileDownloaderService::end(const std::function<void()> &report)
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->isRunning()
            && (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200))) {
            // An error answer (a 404 page still coming) winds down by
            // itself: aborting it meanwhile makes the network layer report
            // its error twice.
            reply->setParent(Network::manager());
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        } else {
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
        }
    }
    m_file.reset();
    m_inProgress = false;
    report();
    if (m_promise && !m_promise->future().isFinished())
        m_promise->finish();
    emit finished();
}

void FileDownloaderService::failStart(const QString &text)
{
    end([this, text] {
        if (m_onError)
            m_onError(t(QStringLiteral("Error starting download")) + QStringLiteral(": ") + text);
    });
}

void FileDownloaderService::failReceive(const QString &text)
{
    end([this, text] {
        if (m_onError)
            m_onError(t(QStringLiteral("Error downloading")) + QStringLiteral(": ") + text);
    });
}

void FileDownloaderService::failSave(const QString &text)
{
    end([this, text] {
        if (m_onError)
            m_onError(t(QStringLiteral("Error saving file")) + QStringLiteral(": ") + text);
    });
}
