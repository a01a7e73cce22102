/*
 * Makes small media files on disk, overwriting a file of the same name. The picture functions save
 * one shared gradient and the PDF is painted page by page, while the sound and video functions
 * only put together input and codec arguments for a common runner, which starts the child process
 * and blocks until it ends. No state is kept between calls, so they can come in any order.
 */
#include "test_media.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QtDebug>

namespace TestMedia {

namespace {
QString ffmpeg(const QString &path, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty()) {
        qWarning("ffmpeg is not installed (scripts/deps.sh --tests installs it)");
        return {};
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess process;
    // "-v error" leaves only errors in the output, which the warning below prints; "-y" overwrites
    // an existing file instead of asking. The path comes last because the options before it apply
    // to that output.
    process.start(program,
        QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments
            + QStringList{path});
    // The wait also fails when the program did not start or runs past 60 s; the exit code means
    // something only once it has finished.
    if (!process.waitForFinished(60000) || process.exitCode() != 0 || !QFileInfo(path).isFile()) {
        qWarning("ffmpeg failed for %s: %s", qPrintable(path), process.readAllStandardError().constData());
        return {};
    }
    return path;
}

QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Red grows to the right and green downwards: in a 320 wide picture, x = 160 gives red 160 *
    // 255 / 320 = 127. An empty size skips the loops, and the callers' save then fails.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 160));
    return image;
}
} // namespace

QString png(const QString &dir, const QString &name, QSize size)
{
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    return pattern(size).save(path, "PNG") ? path : QString();
}

QString jpeg(const QString &dir, const QString &name, QSize size)
{
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    return pattern(size).save(path, "JPEG", 85) ? path : QString();
}

QString pdf(const QString &dir, int pages, const QString &name)
{
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    QPdfWriter writer(path);
    // At 72 dpi one painter unit is one point, so the margins and the digit height below are in
    // points.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The painter starts on a first page, so a new one is needed only between pages.
        if (i > 0)
            writer.newPage();
        const QRect page = painter.viewport();
        // The hue moves 60 degrees a page and wraps: the seventh page (i = 6) has the first one's
        // hue again.
        painter.fillRect(page.adjusted(40, 40, -40, -40), QColor::fromHsv(i * 60 % 360, 80, 230));
        if (qGuiApp) {
            QFont font;
            font.setPixelSize(120);
            painter.setFont(font);
            painter.drawText(page, Qt::AlignCenter, QString::number(i + 1));
        }
    }
    // Ending the painter completes the file; it returns false if painting never began, as with a
    // path that can't be opened.
    return painter.end() ? path : QString();
}

QString audio(const QString &dir, double seconds, const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    // Stays empty for other extensions such as wav, where ffmpeg picks the codec from the file
    // name.
    QStringList codec;
    if (suffix == QLatin1String("mp3"))
        codec = {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
            QStringLiteral("64k")};
    else if (suffix == QLatin1String("ogg"))
        codec = {QStringLiteral("-c:a"), QStringLiteral("libvorbis")};
    return ffmpeg(QDir(dir).filePath(name),
        QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=22050:duration=%1").arg(seconds)}
            + codec);
}

QString video(const QString &dir, double seconds, const QString &name)
{
    // Any extension but webm gets H.264 and AAC. The test source yields RGB, so yuv420p is forced
    // for players that can't decode H.264 with full colour resolution.
    const bool webm = QFileInfo(name).suffix().compare(QLatin1String("webm"), Qt::CaseInsensitive) == 0;
    const QStringList codecs = webm
        ? QStringList{QStringLiteral("-c:v"), QStringLiteral("libvpx"), QStringLiteral("-b:v"),
            QStringLiteral("200k"), QStringLiteral("-c:a"), QStringLiteral("libvorbis")}
        : QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac")};
    return ffmpeg(QDir(dir).filePath(name),
        QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=160x120:rate=15:duration=%1").arg(seconds), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=660:duration=%1").arg(seconds)}
            + codecs + QStringList{QStringLiteral("-shortest")});
}

} // namespace TestMedia
