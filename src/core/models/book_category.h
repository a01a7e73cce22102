#pragma once

#include "models/ordered_map.h"
#include "models/row.h"

#include <QString>
#include <optional>

// A category of the library; top-level ones have no parent.
struct BookCategory
{
    std::optional<qint64> Id;
    QString Name;
    std::optional<QString> Description;
    qint64 LanguageId = 0;
    std::optional<qint64> ParentId;
    qint64 DisplayOrder = 0;

    static BookCategory fromMap(const Row &row);
    static QList<BookCategory> fromMapList(const QList<Row> &rows);
    // "id", "name", "description", "languageId", "parentId", "displayOrder".
    OrderedMap toMap() const;

    friend bool operator==(const BookCategory &, const BookCategory &) = default;
};
