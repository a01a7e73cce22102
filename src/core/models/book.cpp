/*
 * Converts books from rows and into ordered maps. Lists go row by row through the same fromMap as
 * single books, so both follow one set of column rules, and toMap writes every field back out in
 * declared order.
 */
#include "book.h"

namespace {
const char kRecord[] = "Book";
}

Book Book::fromMap(const Row &row)
{
    using namespace RowValue;
    Book b;
    // Id is required, where an author's is optional, so toMap can write it without orNull.
    b.Id = requireInt(row, QStringLiteral("Id"), kRecord);
    b.AuthorId = requireInt(row, QStringLiteral("AuthorId"), kRecord);
    b.Name = requireText(row, QStringLiteral("Name"), kRecord);
    b.Description = requireText(row, QStringLiteral("Description"), kRecord);
    b.CreatedOn = requireText(row, QStringLiteral("CreatedOn"), kRecord);
    b.EditedOn = optionalText(row, QStringLiteral("EditedOn"), kRecord);
    b.ReleaseDate = requireText(row, QStringLiteral("ReleaseDate"), kRecord);
    b.LanguageId = requireInt(row, QStringLiteral("LanguageId"), kRecord);
    // The flag stays an integer from row to map; it is neither turned into a bool nor limited to 0
    // and 1 here.
    b.IsMain = requireInt(row, QStringLiteral("IsMain"), kRecord);
    b.DisplayOrder = requireInt(row, QStringLiteral("DisplayOrder"), kRecord);
    b.UrlAddress = optionalText(row, QStringLiteral("UrlAddress"), kRecord);
    return b;
}

QList<Book> Book::fromMapList(const QList<Row> &rows)
{
    return RowValue::readAll(rows, &fromMap);
}

OrderedMap Book::toMap() const
{
    using RowValue::orNull;
    // Only EditedOn and UrlAddress can be absent, so only these two need orNull.
    return OrderedMap{{QStringLiteral("id"), Id},
                      {QStringLiteral("authorId"), AuthorId},
                      {QStringLiteral("name"), Name},
                      {QStringLiteral("description"), Description},
                      {QStringLiteral("createdOn"), CreatedOn},
                      {QStringLiteral("editedOn"), orNull(EditedOn)},
                      {QStringLiteral("releaseDate"), ReleaseDate},
                      {QStringLiteral("languageId"), LanguageId},
                      {QStringLiteral("isMain"), IsMain},
                      {QStringLiteral("displayOrder"), DisplayOrder},
                      {QStringLiteral("urlAddress"), orNull(UrlAddress)}};
}
