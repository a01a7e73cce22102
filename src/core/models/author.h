#pragma once

#include "models/ordered_map.h"
#include "models/row.h"

#include <QString>
#include <optional>

// An author of the library's books. Dates are kept as stored texts.
struct Author
{
    std::optional<qint64> Id;
    QString FirstName;
    QString LastName;
    QString CreatedOn;
    std::optional<QString> EditedOn;
    QString Bio;
    std::optional<QString> Academy;
    std::optional<QString> BirthDate;
    std::optional<QString> Nationality;
    std::optional<QString> Religion;
    std::optional<QString> Gender;
    qint64 LanguageId = 0;
    qint64 DisplayOrder = 0;
    std::optional<QString> UrlAddress; // picture

    static Author fromMap(const Row &row);
    static QList<Author> fromMapList(const QList<Row> &rows);
    // "id", "firstName", "lastName", "createdOn", "editedOn", "bio", "academy",
    // "birthDate", "nationality", "religion", "gender", "languageId",
    // "displayOrder", "urlAddress".
    OrderedMap toMap() const;

    friend bool operator==(const Author &, const Author &) = default;
};
