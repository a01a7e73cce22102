#pragma once

#include "services/file_downloader_service.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

// The program's attachment downloads, one per file name. A download runs
// on when the sheet or the screen that started it closes; every file
// manager showing a file of that name sees its progress and its end, and
// can cancel it. There is one, owned by the application.
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    static DownloadManager *instance();

    // Starts fetching `url` for the file `name` (the name the file manager
    // looks it up by). Completes when the transfer has begun or failed to
    // start. While a download of that name runs, nothing new starts and
    // the future is finished at once.
    QFuture<void> start(const QString &name, const QString &url, FileDownloaderService::Translate translate);
    bool isRunning(const QString &name) const { return m_entries.contains(name); }
    // The fraction received: 0 until the first bytes, -1 when the server
    // announced no length (or when nothing of that name runs).
    double fraction(const QString &name) const;
    QStringList running() const { return m_entries.keys(); }
    // Stops the download of `name` without a message: its temporary file
    // is removed and nothing is saved. False when none runs.
    bool cancel(const QString &name);
    void cancelAll();

signals:
    // A download of `name` started, moved on or was cancelled.
    void changed(const QString &name);
    void completed(const QString &name, const QString &path);
    void failed(const QString &name, const QString &message);

private:
    explicit DownloadManager(QObject *parent);

    struct Entry
    {
        FileDownloaderService *service = nullptr;
        qint64 received = 0;
        qint64 total = 0;
        bool reported = false;
    };
    QHash<QString, Entry> m_entries;
};
