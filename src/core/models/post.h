#pragma once

#include "models/post_file.h"
#include "models/row.h"
#include "models/text_entity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A post (article). Lists from the category page carry the body " " and no
// attachment or annotation lists; the reader's post carries both lists.
struct Post
{
    qint64 Id = 0;
    qint64 CategoryId = 0;
    QString Title;
    QString Body;
    QDateTime CreatedOn; // UTC when the stored text carried a zone, local time otherwise
    std::optional<QList<PostFile>> postFiles;
    std::optional<QList<TextEntity>> textEntities;
    // The stored time below the millisecond (0..999 microseconds).
    int createdOnMicrosecond = 0;

    // Throws AppError when a column is missing, of the wrong kind, or a date
    // does not parse.
    static Post fromMap(const Row &row, std::optional<QList<PostFile>> postFiles = std::nullopt,
                        std::optional<QList<TextEntity>> textEntities = std::nullopt);

    // CreatedOn in ISO 8601 with milliseconds, "Z" only for a zoned stored text:
    // "2024-03-05T10:00:00.000", "2024-03-05T06:30:00.250Z".
    QString createdOnIso8601() const;

    friend bool operator==(const Post &, const Post &) = default;
};
