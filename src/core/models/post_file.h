#pragma once

#include "models/ordered_map.h"
#include "models/row.h"

#include <QList>
#include <QString>

// One attachment of a post (or, converted by the book reader, of a book).
// The address is absolute: a relative stored address is resolved against
// the file server when the record is read.
struct PostFile
{
    qint64 Id = 0;
    qint64 PostId = 0;
    qint64 DisplayOrder = 0;
    QString Title;
    QString UrlAddress; // empty when the row has none

    // From a row with "Id", "PostId", "DisplayOrder", "Title", "UrlAddress".
    // Throws AppError when an integer or the title is missing or of another kind.
    static PostFile fromJson(const Row &row);
    // One record per row, in row order; one bad row fails the whole list.
    static QList<PostFile> fromMap(const QList<Row> &rows);

    // "Id", "PostId", "DisplayOrder", "Title", "UrlAddress", in this order.
    OrderedMap toJson() const;

    // "image", "pdf", "video", "audio" or "other", by the address's extension.
    QString fileType() const;
    // The name in the download folder: the last path segment when it has a
    // dot, otherwise "file_<milliseconds since the epoch>", new at each call.
    QString fileName() const;

    // The stored address made absolute against the file server's base address.
    static QString resolveAddress(const QString &stored);
    static inline const QString kFileServerPath = QStringLiteral("/DataFiles/file/");

    friend bool operator==(const PostFile &, const PostFile &) = default;
};
