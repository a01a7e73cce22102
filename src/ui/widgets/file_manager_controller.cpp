/*
 * Keeps the attachments of a post and turns them into the cards, groups and gallery entries that
 * QML shows. setPostFiles fills m_files, m_names and m_types in step, so one index means the same
 * attachment in all three. On completion a worker scans the download folder; its result fills
 * m_localFiles, keyed by file name, and sets m_ready, after which the gallery list is kept
 * current. Transfers run in the shared DownloadManager, whose signals are matched to this view by
 * name. The lists are built when read, and the change signals tell QML to read them again.
 */
#include "file_manager_controller.h"

#include "attachment_opener.h"
#include "helper/when_finished.h"
#include "l10n/localization_scope.h"
#include "services/download_folder.h"
#include "services/download_manager.h"
#include "services/file_downloader_service.h"
#include "services/network.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {
const QString kImage = QStringLiteral("image");
const QString kPdf = QStringLiteral("pdf");
const QString kVideo = QStringLiteral("video");
const QString kAudio = QStringLiteral("audio");

// n / unit with one decimal, halves rounded up, in exact integer steps.
QString oneDecimal(qint64 n, qint64 unit)
{
    // Adds half a tenth before dividing, with everything doubled to stay in whole numbers. For
    // 1280 bytes in KB, (25600 + 1024) / 2048 = 13, shown as "1.3" for the exact 1.25.
    const qint64 tenths = (20 * n + unit) / (2 * unit);
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
}

qint64 integerOf(const QVariant &v)
{
    // A number from QML may arrive as a double, which is cut toward zero: 2.7 gives 2. A missing
    // key gives 0.
    return v.typeId() == QMetaType::Double ? qint64(v.toDouble()) : v.toLongLong();
}
} // namespace

FileManagerController::FileManagerController(QObject *parent) : QObject(parent)
{
    // Texts follow the language in force.
    connect(LocalizationScope::instance(), &LocalizationScope::tableChanged, this, [this] {
        emit groupsChanged();
        emit cardsChanged();
    });
    DownloadManager *downloads = DownloadManager::instance();
    connect(downloads, &DownloadManager::changed, this, [this](const QString &name) {
        // The manager signals the downloads of the whole program, so names that this view does not
        // show are passed over.
        if (m_names.contains(name))
            emit cardsChanged();
    });
    connect(downloads, &DownloadManager::completed, this, &FileManagerController::onDownloadCompleted);
    connect(downloads, &DownloadManager::failed, this, [this](const QString &name, const QString &message) {
        if (!m_names.contains(name))
            return;
        emit cardsChanged();
        emit showMessage(translate(QStringLiteral("Error downloading")) + QStringLiteral(": ") + message);
    });
}

bool FileManagerController::isDownloading(int index) const
{
    return DownloadManager::instance()->isRunning(localName(index));
}

void FileManagerController::onDownloadCompleted(const QString &name, const QString &path)
{
    if (!m_names.contains(name))
        return;
    // Stored even when the folder scan is still running; the scan does not overwrite an entry that
    // is already there.
    m_localFiles.insert(name, path);
    // The gallery's captions follow: a downloaded picture shows its size.
    if (m_ready) {
        // Several attachments can share a name, so the loop goes on after the first hit. Before
        // m_ready there is no gallery list to mend, and _loadImageSources will find the new path
        // in m_localFiles.
        for (int i = 0; i < m_names.size(); ++i)
            if (m_names.at(i) == name && i < m_imageSources.size())
                m_imageSources[i] = imageSourceAt(i);
        emit imageSourcesChanged();
    }
    emit cardsChanged();
}

FileManagerController::~FileManagerController() = default;

QString FileManagerController::translate(const QString &key)
{
    // A key without a translation is shown as it is, so the keys have to be readable English.
    const QString text = LocalizationScope::instance()->translate(key);
    return text.isEmpty() ? key : text;
}

QVariantList FileManagerController::files() const
{
    QVariantList list;
    for (const PostFile &f : m_files)
        list.append(f.toJson().toVariantMap());
    return list;
}

void FileManagerController::setFiles(const QVariantList &files)
{
    // Fields missing from an entry become 0 or empty text. The records then take the same way as
    // those set from C++, so names, types and sizes are renewed alike.
    QList<PostFile> records;
    for (const QVariant &v : files) {
        const QVariantMap m = v.toMap();
        PostFile f;
        f.Id = integerOf(m.value(QStringLiteral("Id")));
        f.PostId = integerOf(m.value(QStringLiteral("PostId")));
        f.DisplayOrder = integerOf(m.value(QStringLiteral("DisplayOrder")));
        f.Title = m.value(QStringLiteral("Title")).toString();
        f.UrlAddress = m.value(QStringLiteral("UrlAddress")).toString();
        records.append(f);
    }
    setPostFiles(records);
}

void FileManagerController::setPostFiles(const QList<PostFile> &files)
{
    m_files = files;
    m_names.clear();
    m_types.clear();
    for (const PostFile &f : files) {
        // Taken once per attachment: a name made from the time would
        // otherwise differ at every look.  The plain form is the name the
        // downloader saves under.
        const QString name = f.fileName();
        const QString plain = FileDownloaderService::plainFileName(name);
        m_names.append(plain.isEmpty() ? name : plain);
        m_types.append(f.fileType());
    }
    // Both are keyed by index, and an index now means another attachment. m_localFiles is keyed by
    // name and stays valid.
    m_remoteSizes.clear();
    m_sizePending.clear();
    emit filesChanged();
    emit groupsChanged();
    emit cardsChanged();
    // Until the folder scan is done the gallery is left alone, as the scan builds it when it ends.
    if (m_ready)
        _loadImageSources();
}

void FileManagerController::componentComplete()
{
    _checkExistingFiles();
}

QFuture<void> FileManagerController::_checkExistingFiles()
{
    const QString folder = DownloadFolder::path();
    // Finished once the entries are applied (or the screen is gone).
    auto applied = std::make_shared<QPromise<void>>();
    applied->start();
    // The worker gets its own copy of the folder path and does not touch this object, so the scan
    // may outlast the screen. The results are applied in the callback below.
    QFuture<QHash<QString, QString>> scan = QtConcurrent::run([folder] {
        QHash<QString, QString> found;
        // Files and links to files; folders are skipped.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        // The System filter also lists broken links and, on Unix, sockets and devices; isFile()
        // leaves these out.
        for (const QFileInfo &entry : entries)
            if (entry.isFile())
                found.insert(entry.fileName(), entry.absoluteFilePath());
        return found;
    });
    whenFinished(
        this, scan,
        [this, applied](const QHash<QString, QString> &found) {
            // Downloads finished meanwhile keep their entries.
            for (auto it = found.begin(); it != found.end(); ++it)
                if (!m_localFiles.contains(it.key()))
                    m_localFiles.insert(it.key(), it.value());
            // The flag and the gallery list are both in place before readyChanged, so a handler
            // that reads them at once finds the finished state.
            m_ready = true;
            _loadImageSources();
            emit readyChanged();
            emit cardsChanged();
            // Comes last, so whoever waits on the returned future finds the local files applied.
            // The failure callback finishes it too, or the waiting would never end.
            applied->finish();
        },
        [applied] { applied->finish(); });
    return applied->future();
}

ImageSource FileManagerController::imageSourceAt(int index) const
{
    // The index must be in range, as at() does not tolerate another; the callers loop over the
    // valid ones.
    const PostFile &f = m_files.at(index);
    // value() gives an empty string for a name that is not downloaded, and that selects the online
    // entry.
    const QString local = m_localFiles.value(m_names.at(index));
    if (!local.isEmpty())
        return ImageSource::local(local, f.Title,
            translate(QStringLiteral("Size")) + QStringLiteral(": ")
                + _getFileSizeText(QFileInfo(local).size()));
    return ImageSource::online(
        f.UrlAddress, f.Title, translate(QStringLiteral("Online file - download to save")));
}

void FileManagerController::_loadImageSources()
{
    // Takes in every attachment, not just the pictures, in the order of m_files. openFile relies
    // on this when it passes an attachment's index as the gallery's start page.
    m_imageSources.clear();
    for (int i = 0; i < m_files.size(); ++i)
        m_imageSources.append(imageSourceAt(i));
    emit imageSourcesChanged();
}

// The gallery's entries, each with what the gallery needs beyond the
// picture: the attachment's type (entries that are not pictures offer to
// open instead) and its file name (a download finishing while the gallery
// is open turns the entry local).
QVariantList FileManagerController::imageSourcesList() const
{
    QVariantList list;
    for (int i = 0; i < m_imageSources.size(); ++i) {
        QVariantMap entry = m_imageSources.at(i).toMap();
        // setPostFiles signals its changes before it rebuilds the gallery list, so a handler
        // reading in between can meet more entries than there are files.
        if (i < m_files.size()) {
            entry.insert(QStringLiteral("fileType"), m_types.at(i));
            entry.insert(QStringLiteral("fileName"), m_names.at(i));
        }
        list.append(entry);
    }
    return list;
}

QList<std::pair<QString, QList<int>>> FileManagerController::groupedFiles() const
{
    QList<std::pair<QString, QList<int>>> groups;
    // Groups come in the order in which their types first appear: pdf, image, pdf gives pdf with
    // {0, 2}, then image with {1}.
    for (int i = 0; i < m_files.size(); ++i) {
        auto it = std::find_if(
            groups.begin(), groups.end(), [&](const auto &g) { return g.first == m_types.at(i); });
        if (it == groups.end())
            groups.append({m_types.at(i), {i}});
        else
            it->second.append(i);
    }
    // Stable, so attachments of equal DisplayOrder keep their order in the list: orders 2, 1, 1 at
    // indices 0, 1, 2 give 1, 2, 0.
    for (auto &group : groups)
        std::stable_sort(group.second.begin(), group.second.end(),
            [this](int a, int b) { return m_files.at(a).DisplayOrder < m_files.at(b).DisplayOrder; });
    return groups;
}

QVariantList FileManagerController::groups() const
{
    QVariantList list;
    for (const auto &[type, positions] : groupedFiles()) {
        // These are positions in m_files, the same numbers that cards() gives as "index" and that
        // the index-taking methods expect.
        QVariantList indices;
        for (int i : positions)
            indices.append(i);
        list.append(QVariantMap{
            {QStringLiteral("type"), type},
            {QStringLiteral("name"), _getFileTypeName(type)},
            {QStringLiteral("count"), int(positions.size())},
            {QStringLiteral("countText"),
                QString(QStringLiteral("(") + QString::number(positions.size()) + QLatin1Char(' ')
                    + translate(QStringLiteral("File")) + QLatin1Char(')'))},
            {QStringLiteral("expanded"), m_expanded.contains(type)},
            {QStringLiteral("indices"), indices},
        });
    }
    return list;
}

QString FileManagerController::sizeText(int index) const
{
    const QString local = m_localFiles.value(m_names.at(index));
    if (!local.isEmpty())
        return _formatFileSize(QFileInfo(local).size());
    // No entry means that no answer has come yet, while a negative entry means that one came
    // without a usable size. The two show as different texts.
    if (!m_remoteSizes.contains(index))
        return translate(QStringLiteral("Receiving..."));
    const qint64 size = m_remoteSizes.value(index);
    return size < 0 ? translate(QStringLiteral("Unknown")) : _formatFileSize(size);
}

QVariantList FileManagerController::cards() const
{
    const DownloadManager *downloads = DownloadManager::instance();
    QVariantList list;
    for (int i = 0; i < m_files.size(); ++i) {
        const PostFile &f = m_files.at(i);
        const QString local = m_localFiles.value(m_names.at(i));
        const bool downloading = downloads->isRunning(m_names.at(i));
        // The type that viewerPage has no page for, which is why just these cards offer the
        // system's program or the folder.
        const bool other = m_types.at(i) == QLatin1String("other");
        list.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("title"), f.Title},
            {QStringLiteral("fileType"), m_types.at(i)},
            {QStringLiteral("fileName"), m_names.at(i)},
            {QStringLiteral("isLocal"), !local.isEmpty()},
            {QStringLiteral("downloading"), downloading},
            // The fraction received, or -1 while the total is not known.
            {QStringLiteral("progress"), downloading ? downloads->fraction(m_names.at(i)) : -1.0},
            {QStringLiteral("sizeText"), sizeText(i)},
            // A downloaded file of a type without a viewer goes to the
            // system (unless it is a program) or is shown in its folder.
            {QStringLiteral("canOpenWithSystem"),
                other && !local.isEmpty() && AttachmentOpener::mayOpenWithSystem(local)},
            {QStringLiteral("canShowInFolder"), other && !local.isEmpty()},
        });
    }
    return list;
}

void FileManagerController::toggleGroup(const QString &type)
{
    // remove() returns false when the type was not in the set, so one call both collapses an open
    // group and detects a closed one.
    if (!m_expanded.remove(type))
        m_expanded.insert(type);
    emit groupsChanged();
}

void FileManagerController::expandAll()
{
    // m_types repeats a type for each of its files; the set keeps it once.
    for (const QString &type : m_types)
        m_expanded.insert(type);
    emit groupsChanged();
}

void FileManagerController::requestSize(int index)
{
    // Keeps it to one request per attachment, however often QML asks. A failed answer is stored as
    // -1 and counts as known, so it is not asked for again until the files are set anew.
    if (index < 0 || index >= m_files.size() || isLocal(index) || m_remoteSizes.contains(index)
        || m_sizePending.contains(index))
        return;
    m_sizePending.insert(index);
    // HEAD brings the headers without the body, which is enough to learn the length.
    QNetworkReply *reply = Network::manager()->head(QNetworkRequest(QUrl(m_files.at(index).UrlAddress)));
    connect(reply, &QNetworkReply::finished, this, [this, reply, index] {
        reply->deleteLater();
        m_sizePending.remove(index);
        // Only a successful answer tells the file's size: an error page
        // (404, 500) carries the length of the page, not of the file.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok2xx = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        // Stays -1, shown as "Unknown", when the request fails or the length is missing, negative
        // or not a number.
        qint64 size = -1;
        if (ok2xx && reply->hasRawHeader("content-length")) {
            bool ok = false;
            const qint64 n = reply->rawHeader("content-length").trimmed().toLongLong(&ok);
            if (ok && n >= 0)
                size = n;
        }
        m_remoteSizes.insert(index, size);
        emit cardsChanged();
    });
}

QFuture<void> FileManagerController::_downloadFile(int index)
{
    // A finished future rather than an invalid one, so that a caller waiting on it simply goes on.
    if (index < 0 || index >= m_files.size())
        return QtFuture::makeReadyFuture();
    // The download belongs to the program, not to this view: it goes on
    // and saves its file when the view closes, and any file manager
    // showing this name follows it (see the constructor).
    return DownloadManager::instance()->start(
        m_names.at(index), m_files.at(index).UrlAddress, &FileManagerController::translate);
}

void FileManagerController::cancelDownload(int index)
{
    // The transfer is found by its name in the shared manager, so cancelling it here ends it for
    // other views of that file too.
    if (index >= 0 && index < m_files.size())
        DownloadManager::instance()->cancel(m_names.at(index));
}

// Only for files that no viewer of ours shows: the others open in it.
void FileManagerController::openWithSystem(int index)
{
    // The type is tested again here, as the call can come from QML whatever the card offered;
    // openWithSystem repeats the check on the file itself.
    if (index >= 0 && index < m_files.size() && m_types.at(index) == QLatin1String("other"))
        AttachmentOpener::openWithSystem(localPath(index));
}

void FileManagerController::showInFolder(int index)
{
    if (index >= 0 && index < m_files.size() && m_types.at(index) == QLatin1String("other"))
        AttachmentOpener::showInFolder(localPath(index));
}

QFuture<void> FileManagerController::_downloadAllFiles(const QString &type)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> future = done->future();
    // Taken from groupedFiles, so the files are fetched in the order the group shows them. A type
    // without files leaves the list empty, and chainDownloads then finishes the future at once.
    QList<int> positions;
    for (const auto &[groupType, members] : groupedFiles())
        if (groupType == type)
            positions = members;
    chainDownloads(positions, done);
    return future;
}

void FileManagerController::chainDownloads(QList<int> queue, std::shared_ptr<QPromise<void>> done)
{
    // Each transfer starts once the one before has begun; a file that is
    // local by then is skipped.
    while (!queue.isEmpty() && isLocal(queue.first()))
        queue.removeFirst();
    // The end of the chain: the remaining files are local or have been started, and the future
    // given out by _downloadAllFiles is finished.
    if (queue.isEmpty()) {
        done->finish();
        return;
    }
    const int next = queue.takeFirst();
    // The rest of the queue travels in the callback instead of a member, so chains for two types
    // can run side by side without mixing.
    whenFinished(this, _downloadFile(next), [this, queue, done] { chainDownloads(queue, done); });
}

void FileManagerController::openFile(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    const QString local = m_localFiles.value(m_names.at(index));
    // Nothing to open without a local copy; openOnline serves that case.
    if (local.isEmpty())
        return;
    const QString &type = m_types.at(index);
    // Empty for a type without a viewer, and then no signal is sent. Pictures take the whole
    // gallery list, the other types just their own path.
    const QString page = AttachmentOpener::viewerPage(type, true);
    if (type == kImage)
        // One gallery entry per attachment, so the position is the page.
        emit openViewer(
            page, {{QStringLiteral("sources"), imageSourcesList()}, {QStringLiteral("startIndex"), index}});
    else if (!page.isEmpty())
        emit openViewer(page, AttachmentOpener::viewerProperties(type, local, {}));
}

void FileManagerController::openOnline(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    const QString &type = m_types.at(index);
    const QString page = AttachmentOpener::viewerPage(type, false);
    // The empty local path makes viewerProperties pass the address on. A picture opens alone here,
    // not in the gallery.
    if (!page.isEmpty())
        emit openViewer(page, AttachmentOpener::viewerProperties(type, {}, m_files.at(index).UrlAddress));
}

QString FileManagerController::_getFileTypeName(const QString &fileType)
{
    if (fileType == kImage)
        return translate(QStringLiteral("Image"));
    if (fileType == kPdf)
        return translate(QStringLiteral("PDF documents"));
    if (fileType == kVideo)
        return translate(QStringLiteral("Videos"));
    if (fileType == kAudio)
        return translate(QStringLiteral("Audio files"));
    // Takes "other" and also a type that is not known here, so a group always has a heading.
    return translate(QStringLiteral("Other files"));
}

QString FileManagerController::_formatFileSize(qint64 bytes)
{
    // The unit is chosen from the exact byte count, before rounding: 1023 is "1023 B", 1024 is
    // "1.0 KB", and 1048575 is still in KB, as "1024.0 KB".
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return oneDecimal(bytes, 1024) + QStringLiteral(" KB");
    if (bytes < 1024LL * 1024 * 1024)
        return oneDecimal(bytes, 1024 * 1024) + QStringLiteral(" MB");
    return oneDecimal(bytes, 1024LL * 1024 * 1024) + QStringLiteral(" GB");
}

QString FileManagerController::_getFileSizeText(qint64 bytes)
{
    // Used for the gallery captions and ends at MB, unlike _formatFileSize on the cards:
    // 2147483648 bytes are "2048.0 MB" here and "2.0 GB" there.
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return oneDecimal(bytes, 1024) + QStringLiteral(" KB");
    return oneDecimal(bytes, 1024 * 1024) + QStringLiteral(" MB");
}
