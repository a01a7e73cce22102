#pragma once

#include "models/image_source.h"
#include "models/post_file.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QQmlParserStatus>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

// The state behind FileManagerWidget: which attachments are already in the
// download folder, their sizes, the groups by type, and which viewer opens
// an attachment. The downloads themselves live in DownloadManager, so a
// file manager opened again (the sheet reopened, the post read again)
// shows a running download as it goes on.
//
// Attachments are addressed by their position in the input list. The view
// reads `groups` (one entry per type, in order of first occurrence) and
// `cards` (one entry per attachment, by position) and forwards the user's
// actions; opening a viewer and showing a message are signals.
class FileManagerController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The attachments: maps with "Id", "PostId", "DisplayOrder", "Title",
    // "UrlAddress" (the map form of PostFile).
    Q_PROPERTY(QVariantList files READ files WRITE setFiles NOTIFY filesChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(QVariantList imageSources READ imageSourcesList NOTIFY imageSourcesChanged)
public:
    explicit FileManagerController(QObject *parent = nullptr);
    ~FileManagerController() override;

    QVariantList files() const;
    void setFiles(const QVariantList &files);
    void setPostFiles(const QList<PostFile> &files);
    const QList<PostFile> &postFiles() const { return m_files; }

    bool isReady() const { return m_ready; }
    QVariantList groups() const;
    QVariantList cards() const;
    QVariantList imageSourcesList() const;
    const QList<ImageSource> &imageSources() const { return m_imageSources; }

    // Lists the download folder (not recursively) into the local files,
    // then builds the gallery entries. Runs when the view is complete.
    QFuture<void> _checkExistingFiles();
    // Types in order of first occurrence, each with the positions of its
    // attachments sorted by DisplayOrder.
    QList<std::pair<QString, QList<int>>> groupedFiles() const;
    // The name under which an attachment is looked up in the folder.
    QString localName(int index) const { return m_names.value(index); }
    bool isLocal(int index) const { return m_localFiles.contains(localName(index)); }
    bool isDownloading(int index) const;
    // The downloaded copy's path, or "".
    QString localPath(int index) const { return m_localFiles.value(localName(index)); }

    Q_INVOKABLE void toggleGroup(const QString &type);
    Q_INVOKABLE void expandAll();
    // Starts the size lookup of a card (once per attachment; a local file
    // needs none).
    Q_INVOKABLE void requestSize(int index);
    Q_INVOKABLE void downloadFile(int index) { _downloadFile(index); }
    Q_INVOKABLE void downloadAllFiles(const QString &type) { _downloadAllFiles(type); }
    Q_INVOKABLE void openFile(int index);
    Q_INVOKABLE void openOnline(int index);
    // Stops the running download of the attachment's file (its temporary
    // file is removed; the card offers "Download File" again).
    Q_INVOKABLE void cancelDownload(int index);
    // A downloaded file without a viewer of ours: the system's program
    // for it, or its folder.
    Q_INVOKABLE void openWithSystem(int index);
    Q_INVOKABLE void showInFolder(int index);

    // Completes when the transfer has begun (or failed to). A download of
    // the same file name already running (started here, by another file
    // manager or before this one opened) is not started again.
    QFuture<void> _downloadFile(int index);
    // Starts, one after another, every attachment of the group that is not
    // local yet; completes when the last one has begun.
    QFuture<void> _downloadAllFiles(const QString &type);

    // "Image", "PDF documents", ... translated.
    static QString _getFileTypeName(const QString &fileType);
    // Cards: B, KB, MB, GB. Gallery captions: B, KB, MB (no GB).
    static QString _formatFileSize(qint64 bytes);
    static QString _getFileSizeText(qint64 bytes);
    static QString translate(const QString &key);

    // QQmlParserStatus
    void classBegin() override { }
    void componentComplete() override;

signals:
    void filesChanged();
    void readyChanged();
    void groupsChanged();
    void cardsChanged();
    void imageSourcesChanged();
    // A viewer to push: the QML file in the module and its properties.
    void openViewer(const QString &page, const QVariantMap &properties);
    // A message for the snack bar.
    void showMessage(const QString &text);

private:
    QString sizeText(int index) const;
    void _loadImageSources();
    void chainDownloads(QList<int> queue, std::shared_ptr<QPromise<void>> done);
    ImageSource imageSourceAt(int index) const;
    void onDownloadCompleted(const QString &name, const QString &path);

    QList<PostFile> m_files;
    QStringList m_names;
    QStringList m_types;
    bool m_ready = false;
    QHash<QString, QString> m_localFiles; // name -> absolute path
    QHash<int, qint64> m_remoteSizes; // position -> bytes by HEAD, -1 when unknown
    QSet<int> m_sizePending;
    QSet<QString> m_expanded;
    QList<ImageSource> m_imageSources;
};
