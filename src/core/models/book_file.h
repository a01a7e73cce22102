#pragma once

#include "models/ordered_map.h"
#include "models/row.h"

#include <QString>
#include <optional>

// A file attached to a book. The book reader turns these into PostFile
// records for the file manager, using the address as stored.
struct BookFile
{
    std::optional<qint64> Id;
    QString Name;
    QString CreatedOn;
    std::optional<QString> EditedOn;
    qint64 DisplayOrder = 0;
    qint64 BookId = 0;
    std::optional<QString> Type;
    std::optional<QString> UrlAddress;
    std::optional<QString> Version;

    static BookFile fromMap(const Row &row);
    static QList<BookFile> fromMapList(const QList<Row> &rows);
    // "id", "name", "createdOn", "editedOn", "displayOrder", "bookId", "type",
    // "urlAddress", "version".
    OrderedMap toMap() const;

    friend bool operator==(const BookFile &, const BookFile &) = default;
};
