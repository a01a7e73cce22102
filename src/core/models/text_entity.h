#pragma once

#include "models/ordered_map.h"
#include "models/row.h"

#include <QString>
#include <optional>

// One annotation over a range of a text, in UTF-16 code units: a style
// ("bold", "italic", ...), a link, an image or a frame. The readers also make
// their own (search highlights, subject and footnote markers).
struct TextEntity
{
    qint64 Id = 0;
    QString EntityName;
    qint64 EntityId = 0;
    QString Type;
    qint64 Offset = 0;
    qint64 Length = 0;
    std::optional<QString> Url;

    // From a row of table TextEntity; throws AppError on a column of the wrong kind.
    static TextEntity fromMap(const Row &row);
    static QList<TextEntity> fromMapList(const QList<Row> &rows);

    // "id", "entityId", "entityName", "type", "offset", "length", then "url"
    // only when there is one.
    OrderedMap toJson() const;

    friend bool operator==(const TextEntity &, const TextEntity &) = default;
};
