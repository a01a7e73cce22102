/*
 * Converts categories from rows and into ordered maps, one flat record at a time: the tree exists
 * only through ParentId, and nothing here links or orders the records.
 */
#include "book_category.h"

namespace {
const char kRecord[] = "BookCategory";
}

BookCategory BookCategory::fromMap(const Row &row)
{
    using namespace RowValue;
    BookCategory c;
    c.Id = optionalInt(row, QStringLiteral("Id"), kRecord);
    c.Name = requireText(row, QStringLiteral("Name"), kRecord);
    c.Description = optionalText(row, QStringLiteral("Description"), kRecord);
    c.LanguageId = requireInt(row, QStringLiteral("LanguageId"), kRecord);
    // Absent for a top-level category. Whether the parent exists is not checked here.
    c.ParentId = optionalInt(row, QStringLiteral("ParentId"), kRecord);
    c.DisplayOrder = requireInt(row, QStringLiteral("DisplayOrder"), kRecord);
    return c;
}

QList<BookCategory> BookCategory::fromMapList(const QList<Row> &rows)
{
    return RowValue::readAll(rows, &fromMap);
}

OrderedMap BookCategory::toMap() const
{
    using RowValue::orNull;
    // For a top-level category "parentId" is still present, with a null value.
    return OrderedMap{{QStringLiteral("id"), orNull(Id)},
                      {QStringLiteral("name"), Name},
                      {QStringLiteral("description"), orNull(Description)},
                      {QStringLiteral("languageId"), LanguageId},
                      {QStringLiteral("parentId"), orNull(ParentId)},
                      {QStringLiteral("displayOrder"), DisplayOrder}};
}
