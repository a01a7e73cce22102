/*
 * Reads post attachments from rows and derives from the address what kind of file each is and what
 * name its download gets. The address is made absolute once, while reading, so the later methods
 * and toJson work on the resolved form. File names without a usable path segment come from a
 * process-wide counter based on the clock.
 */
#include "post_file.h"

#include "config/preferences.h"

#include <QDateTime>
#include <QUrl>
#include <atomic>

namespace {
const char kRecord[] = "PostFile";

// The current time in milliseconds, but never the same value twice in a
// process: two uses within one millisecond still get two names.
qint64 uniqueMillis()
{
    // Shared by all threads; it holds the last value handed out.
    static std::atomic<qint64> last{0};
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 prev = last.load();
    for (;;) {
        // With 1000 handed out last, a clock still at 1000 gives 1001. A clock set back to 900
        // then gives 1002, so values keep rising.
        const qint64 next = now > prev ? now : prev + 1;
        // On failure prev is reloaded with the current value, so the next round computes from what
        // another thread has just stored.
        if (last.compare_exchange_weak(prev, next))
            return next;
    }
}
}

QString PostFile::resolveAddress(const QString &stored)
{
    // Without this an absent address would turn into the address of the server's folder.
    if (stored.isEmpty())
        return stored;
    const QString lower = stored.toLower();
    // The lowered copy serves only this test; the address is returned with its own letter case. An
    // address already resolved also leaves here unchanged.
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")))
        return stored;
    // kFileServerPath ends in a slash, so one leading slash is dropped: "/a/b.pdf" and "a/b.pdf"
    // both end as "/DataFiles/file/a/b.pdf".
    const QString path = stored.startsWith(u'/') ? stored.mid(1) : stored;
    return Preferences::fileServerBaseUrl() + kFileServerPath + path;
}

PostFile PostFile::fromJson(const Row &row)
{
    PostFile f;
    f.Id = RowValue::requireInt(row, QStringLiteral("Id"), kRecord);
    f.PostId = RowValue::requireInt(row, QStringLiteral("PostId"), kRecord);
    f.DisplayOrder = RowValue::requireInt(row, QStringLiteral("DisplayOrder"), kRecord);
    f.Title = RowValue::requireText(row, QStringLiteral("Title"), kRecord);
    f.UrlAddress = resolveAddress(RowValue::optionalText(row, QStringLiteral("UrlAddress"), kRecord).value_or(QString()));
    return f;
}

QList<PostFile> PostFile::fromMap(const QList<Row> &rows)
{
    return RowValue::readAll(rows, &fromJson);
}

OrderedMap PostFile::toJson() const
{
    return OrderedMap{{QStringLiteral("Id"), Id},
                      {QStringLiteral("PostId"), PostId},
                      {QStringLiteral("DisplayOrder"), DisplayOrder},
                      {QStringLiteral("Title"), Title},
                      {QStringLiteral("UrlAddress"), UrlAddress}};
}

QString PostFile::fileType() const
{
    // The whole address counts: a query after the name hides the extension.
    const QString ext = UrlAddress.section(u'.', -1).toLower();
    static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp")};
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("avi"),
                                    QStringLiteral("wmv"), QStringLiteral("flv"), QStringLiteral("webm")};
    static const QStringList audios{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("ogg"),
                                    QStringLiteral("aac"), QStringLiteral("m4a")};
    // Compared in lower case: "b.JPG" gives "image", while "b.jpg?x=1" leaves "jpg?x=1" and falls
    // through to "other".
    if (images.contains(ext))
        return QStringLiteral("image");
    if (ext == QLatin1String("pdf"))
        return QStringLiteral("pdf");
    if (videos.contains(ext))
        return QStringLiteral("video");
    if (audios.contains(ext))
        return QStringLiteral("audio");
    return QStringLiteral("other");
}

QString PostFile::fileName() const
{
    const QUrl url(UrlAddress);
    if (url.isValid()) {
        // Segments are split in their encoded form, then decoded, so that an
        // encoded "/" stays inside its segment.
        QString path = url.path(QUrl::FullyEncoded);
        if (path.startsWith(u'/'))
            path.remove(0, 1);
        if (!path.isEmpty()) {
            QString last = QUrl::fromPercentEncoding(path.section(u'/', -1).toUtf8());
            // The path excludes the query, so a "?" here was written as %3F: "b.pdf%3Fv=1" decodes
            // to "b.pdf?v=1" and is cut to "b.pdf".
            const qsizetype q = last.indexOf(u'?');
            if (q >= 0)
                last.truncate(q);
            if (!last.isEmpty() && last.contains(u'.'))
                return last;
        }
    }
    // Reached for an invalid address, an empty path, a trailing slash or a last segment without a
    // dot. Callers needing a stable name must keep the first result.
    return QStringLiteral("file_") + QString::number(uniqueMillis());
}
