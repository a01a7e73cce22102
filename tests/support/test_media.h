#pragma once

#include <QSize>
#include <QString>

// Real media files for the tests, made on the spot: pictures and PDFs by
// Qt itself, sound and video by ffmpeg (installed with the test packages).
// Each function writes into `dir` and returns the file's path, or an empty
// text when the file could not be made (the reason goes to the test log).
namespace TestMedia {

QString png(const QString &dir, const QString &name = QStringLiteral("picture.png"), QSize size = {320, 200});
QString jpeg(const QString &dir, const QString &name = QStringLiteral("photo.jpg"), QSize size = {200, 320});
// Pages numbered in large digits; text needs a QGuiApplication.
QString pdf(const QString &dir, int pages, const QString &name = QStringLiteral("document.pdf"));
// A tone of `seconds`; the format follows the name's extension (mp3, ogg, wav).
QString audio(const QString &dir, double seconds, const QString &name = QStringLiteral("sound.mp3"));
// A test pattern with sound; mp4 (H.264/AAC) or webm (VP8/Vorbis) by extension.
QString video(const QString &dir, double seconds, const QString &name = QStringLiteral("clip.mp4"));

} // namespace TestMedia
