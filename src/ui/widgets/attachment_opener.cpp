/*
 * Chooses the QML viewer and its properties for an attachment's type, and hands files or their
 * folders to the desktop. openWithSystem first asks mayOpenWithSystem, which refuses by suffix
 * and, outside Windows, by the executable flag too. showInFolder passes on the folder instead of
 * the file, so it does without that check. Both report failure as false and log a launch that the
 * system refused.
 */
#include "attachment_opener.h"

#include "helper/console_log.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace AttachmentOpener {

namespace {
const QString kImage = QStringLiteral("image");
const QString kPdf = QStringLiteral("pdf");
const QString kVideo = QStringLiteral("video");
const QString kAudio = QStringLiteral("audio");

// Names that systems run rather than open: programs, installers, scripts,
// shortcuts and launchers.
const QSet<QString> &runnableExtensions()
{
    // Entries are lower case and without the dot, because mayOpenWithSystem lowers the name and
    // looks up what follows the last dot. An entry in capitals would never match.
    static const QSet<QString> set{QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("scr"),
        QStringLiteral("pif"), QStringLiteral("msi"), QStringLiteral("msp"), QStringLiteral("msix"),
        QStringLiteral("appx"), QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("ps1"),
        QStringLiteral("psm1"), QStringLiteral("vbs"), QStringLiteral("vbe"), QStringLiteral("js"),
        QStringLiteral("jse"), QStringLiteral("wsf"), QStringLiteral("wsh"), QStringLiteral("hta"),
        QStringLiteral("cpl"), QStringLiteral("lnk"), QStringLiteral("url"), QStringLiteral("reg"),
        QStringLiteral("inf"), QStringLiteral("scf"), QStringLiteral("jar"), QStringLiteral("sh"),
        QStringLiteral("bash"), QStringLiteral("csh"), QStringLiteral("ksh"), QStringLiteral("zsh"),
        QStringLiteral("command"), QStringLiteral("run"), QStringLiteral("bin"), QStringLiteral("desktop"),
        QStringLiteral("appimage"), QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("py"),
        QStringLiteral("pyw"), QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("php"),
        QStringLiteral("app"), QStringLiteral("pkg"), QStringLiteral("dmg"), QStringLiteral("workflow"),
        QStringLiteral("action"), QStringLiteral("dll"), QStringLiteral("so"), QStringLiteral("sys"),
        QStringLiteral("drv"), QStringLiteral("ocx"), QStringLiteral("gadget"), QStringLiteral("application"),
        QStringLiteral("settingcontent-ms"), QStringLiteral("library-ms"),
        QStringLiteral("searchconnector-ms")};
    return set;
}
} // namespace

QString viewerPage(const QString &fileType, bool local)
{
    // Images are the one type whose page depends on `local`: a downloaded one opens in the
    // gallery, an online one in the single image viewer.
    if (fileType == kImage)
        return local ? QStringLiteral("FullScreenGallery.qml") : QStringLiteral("ImageViewerWidget.qml");
    if (fileType == kPdf)
        return QStringLiteral("PdfViewerWidget.qml");
    if (fileType == kVideo)
        return QStringLiteral("VideoPlayerWidget.qml");
    if (fileType == kAudio)
        return QStringLiteral("AudioPlayerWidget.qml");
    return {};
}

QVariantMap viewerProperties(const QString &fileType, const QString &localPath, const QString &url)
{
    // An empty localPath selects the address; otherwise the local copy wins and `url` is ignored.
    // The video page takes its path as filePath, the others as file.
    if (localPath.isEmpty())
        return {{QStringLiteral("url"), url}};
    if (fileType == kVideo)
        return {{QStringLiteral("filePath"), localPath}};
    return {{QStringLiteral("file"), localPath}};
}

bool mayOpenWithSystem(const QString &localPath)
{
    const QFileInfo info(localPath);
    // isFile() is false for a missing path and for a folder, so neither gets as far as the name
    // check.
    if (localPath.isEmpty() || !info.isFile())
        return false;
    // The last suffix decides ("notes.exe.zip" is an archive); trailing
    // dots and blanks, which Windows drops, do not hide it.
    QString name = info.fileName().toLower();
    // "setup.exe. ." loses its last four characters one by one and ends as "setup.exe", which the
    // lookup below then refuses.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    // A name without a dot gives -1 and skips the list.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && runnableExtensions().contains(name.mid(dot + 1)))
        return false;
#ifndef Q_OS_WIN
    // Catches what the name does not tell, such as a script called notes.txt that has its
    // executable flag set.
    if (info.isExecutable())
        return false;
#endif
    return true;
}

bool openWithSystem(const QString &localPath)
{
    if (!mayOpenWithSystem(localPath))
        return false;
    // Made absolute first, as a file URL built from a relative path would not say where the file
    // lies.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(localPath).absoluteFilePath());
    if (QDesktopServices::openUrl(url))
        return true;
    ConsoleLog::write(QStringLiteral("Could not launch ") + url.toString());
    return false;
}

bool showInFolder(const QString &localPath)
{
    const QFileInfo info(localPath);
    if (localPath.isEmpty() || !info.exists())
        return false;
    const QUrl url = QUrl::fromLocalFile(info.absolutePath());
    if (QDesktopServices::openUrl(url))
        return true;
    ConsoleLog::write(QStringLiteral("Could not launch ") + url.toString());
    return false;
}

} // namespace AttachmentOpener
