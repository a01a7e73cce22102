#include "services/download_manager.h"

#include <QCoreApplication>
#include <QPointer>

DownloadManager::DownloadManager(QObject *parent) : QObject(parent) { }

DownloadManager *DownloadManager::instance()
{
    // Owned by the application, so the running transfers end before the
    // network layer does.
    static QPointer<DownloadManager> manager;
    if (!manager) {
        Q_ASSERT(QCoreApplication::instance());
        manager = new DownloadManager(QCoreApplication::instance());
    }
    return manager;
}

QFuture<void> DownloadManager::start(
    const QString &name, const QString &url, FileDownloaderService::Translate translate)
{
    if (m_entries.contains(name))
        return QtFuture::makeReadyFuture();

    // A cancelled download is deleted and calls nothing back, so the
    // callbacks' entry is always their own.
    auto *download = new FileDownloaderService(
        std::move(translate),
        [this, name](qint64 received, qint64 total) {
            auto it = m_entries.find(name);
            if (it == m_entries.end())
                return;
            it->received = received;
            it->total = total;
            it->reported = true;
            emit changed(name);
        },
        [this, name](const QString &path) {
            m_entries.remove(name);
            emit completed(name, path);
        },
        [this, name](const QString &message) {
            m_entries.remove(name);
            emit failed(name, message);
        },
        url, this);
    connect(download, &FileDownloaderService::finished, download, &QObject::deleteLater);
    m_entries.insert(name, Entry{download});
    emit changed(name);
    return download->startDownload();
}

double DownloadManager::fraction(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        return -1.0;
    // Nothing has arrived yet: an empty bar.
    if (!it->reported)
        return 0.0;
    if (it->total <= 0)
        return -1.0;
    return double(it->received) / double(it->total);
}

bool DownloadManager::cancel(const QString &name)
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    FileDownloaderService *service = it->service;
    m_entries.erase(it);
    // Dropping the service aborts the transfer without calling back and
    // removes its temporary file.
    delete service;
    emit changed(name);
    return true;
}

void DownloadManager::cancelAll()
{
    const QStringList names = m_entries.keys();
    for (const QString &name : names)
        cancel(name);
}
