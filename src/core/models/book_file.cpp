/*
 * Converts the file records of books from rows and into ordered maps. These are descriptions only:
 * no file is opened here, and the address and type are carried along as texts. fromMapList applies
 * fromMap to the rows, and toMap writes the values in the order fromMap reads them.
 */
#include "book_file.h"

namespace {
const char kRecord[] = "BookFile";
}

BookFile BookFile::fromMap(const Row &row)
{
    using namespace RowValue;
    BookFile f;
    f.Id = optionalInt(row, QStringLiteral("Id"), kRecord);
    f.Name = requireText(row, QStringLiteral("Name"), kRecord);
    f.CreatedOn = requireText(row, QStringLiteral("CreatedOn"), kRecord);
    f.EditedOn = optionalText(row, QStringLiteral("EditedOn"), kRecord);
    f.DisplayOrder = requireInt(row, QStringLiteral("DisplayOrder"), kRecord);
    // Required, so a record always names its book, though the book's existence is not checked
    // here.
    f.BookId = requireInt(row, QStringLiteral("BookId"), kRecord);
    f.Type = optionalText(row, QStringLiteral("Type"), kRecord);
    f.UrlAddress = optionalText(row, QStringLiteral("UrlAddress"), kRecord);
    // May be absent here, while BookContent requires its Version.
    f.Version = optionalText(row, QStringLiteral("Version"), kRecord);
    return f;
}

QList<BookFile> BookFile::fromMapList(const QList<Row> &rows)
{
    return RowValue::readAll(rows, &fromMap);
}

OrderedMap BookFile::toMap() const
{
    using RowValue::orNull;
    return OrderedMap{{QStringLiteral("id"), orNull(Id)},
                      {QStringLiteral("name"), Name},
                      {QStringLiteral("createdOn"), CreatedOn},
                      {QStringLiteral("editedOn"), orNull(EditedOn)},
                      {QStringLiteral("displayOrder"), DisplayOrder},
                      {QStringLiteral("bookId"), BookId},
                      {QStringLiteral("type"), orNull(Type)},
                      {QStringLiteral("urlAddress"), orNull(UrlAddress)},
                      {QStringLiteral("version"), orNull(Version)}};
}
