#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QNetworkReply;
class QSaveFile;
template <typename T> class QPromise;

// Fetches one attachment over HTTP into the download folder, reporting
// progress, the saved file or a translated message to its creator.
//
// The body streams into a temporary file beside the target, which takes
// the target's name only once the whole body has arrived: memory stays
// flat for large videos, and a failed transfer leaves nothing under the
// final name (an earlier download of that name stays as it was).
class FileDownloaderService : public QObject
{
    Q_OBJECT
public:
    // Translates a message key in the creator's language.
    using Translate = std::function<QString(const QString &key)>;
    using ProgressCallback = std::function<void(qint64 received, qint64 total)>;
    using CompleteCallback = std::function<void(const QString &filePath)>;
    using ErrorCallback = std::function<void(const QString &message)>;

    FileDownloaderService(Translate translate, ProgressCallback onProgress, CompleteCallback onComplete,
        ErrorCallback onError, QString url, QObject *parent = nullptr);
    // Dropping a running download cancels it without calling back.
    ~FileDownloaderService() override;

    // Completes once the response has been accepted and its body flows (or
    // once the start has failed); the outcome arrives later through the
    // callbacks: exactly one of onComplete and onError per started
    // download, after zero or more onProgress. Callbacks must not delete
    // the service; use finished() with deleteLater().
    QFuture<void> startDownload();
    bool isDownloading() const { return m_inProgress; }
    const QString &url() const { return m_url; }

    // The target: the download folder, "/", the name from the address.
    QString _getSavePath() const;
    // The last path segment of `address`, percent-decoded and without the
    // query, reduced to a plain name; "downloaded_file" when the address
    // has no path segment.
    static QString _getFileNameFromUrl(const QString &address);
    // What is left of `name` as a name inside one folder: the part after
    // its last "/" or "\", without control characters, shortened by
    // shortFileName(); "" for "." and "..".
    static QString plainFileName(const QString &name);
    // `name` cut to at most kMaxNameBytes bytes of UTF-8 (file systems take
    // 255, the temporary name adds a few), keeping its extension.
    static QString shortFileName(const QString &name);
    static constexpr qsizetype kMaxNameBytes = 200;
    // Nothing to ask on the desktop.
    static bool _requestStoragePermission() { return true; }

signals:
    // After onComplete or onError of a started download.
    void finished();

private:
    QString t(const QString &key) const;
    bool begin();
    bool pump();
    void onFinished();
    void end(const std::function<void()> &report);
    void failStart(const QString &text);
    void failReceive(const QString &text);
    void failSave(const QString &text);

    Translate m_translate;
    ProgressCallback m_onProgress;
    CompleteCallback m_onComplete;
    ErrorCallback m_onError;
    QString m_url;

    bool m_inProgress = false;
    bool m_started = false;
    qint64 m_total = 0;
    qint64 m_received = 0;
    QString m_target;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    std::shared_ptr<QPromise<void>> m_promise;
};
