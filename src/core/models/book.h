#pragma once

#include "models/ordered_map.h"
#include "models/row.h"

#include <QString>
#include <optional>

// A book of the library. Dates are kept as stored texts.
struct Book
{
    qint64 Id = 0;
    qint64 AuthorId = 0;
    QString Name;
    QString Description;
    QString CreatedOn;
    std::optional<QString> EditedOn;
    QString ReleaseDate;
    qint64 LanguageId = 0;
    qint64 IsMain = 0;
    qint64 DisplayOrder = 0;
    std::optional<QString> UrlAddress; // cover picture

    static Book fromMap(const Row &row);
    static QList<Book> fromMapList(const QList<Row> &rows);
    // "id", "authorId", "name", "description", "createdOn", "editedOn",
    // "releaseDate", "languageId", "isMain", "displayOrder", "urlAddress";
    // absent values as null.
    OrderedMap toMap() const;

    friend bool operator==(const Book &, const Book &) = default;
};
