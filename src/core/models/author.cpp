/*
 * Converts authors from rows and into ordered maps. A row goes through fromMap, directly or by way
 * of fromMapList, which reads each column as required or optional and fills the field of the same
 * name. toMap then lists the same fields in their declared order, under keys that start with a
 * small letter where the columns start with a capital.
 */
#include "author.h"

namespace {
const char kRecord[] = "Author";
}

Author Author::fromMap(const Row &row)
{
    using namespace RowValue;
    Author a;
    // An author may come without an Id; the optional keeps that apart from an Id of 0.
    a.Id = optionalInt(row, QStringLiteral("Id"), kRecord);
    a.FirstName = requireText(row, QStringLiteral("FirstName"), kRecord);
    a.LastName = requireText(row, QStringLiteral("LastName"), kRecord);
    // Dates are taken as texts and no format is checked here.
    a.CreatedOn = requireText(row, QStringLiteral("CreatedOn"), kRecord);
    a.EditedOn = optionalText(row, QStringLiteral("EditedOn"), kRecord);
    a.Bio = requireText(row, QStringLiteral("Bio"), kRecord);
    a.Academy = optionalText(row, QStringLiteral("Academy"), kRecord);
    a.BirthDate = optionalText(row, QStringLiteral("BirthDate"), kRecord);
    a.Nationality = optionalText(row, QStringLiteral("Nationality"), kRecord);
    a.Religion = optionalText(row, QStringLiteral("Religion"), kRecord);
    a.Gender = optionalText(row, QStringLiteral("Gender"), kRecord);
    a.LanguageId = requireInt(row, QStringLiteral("LanguageId"), kRecord);
    a.DisplayOrder = requireInt(row, QStringLiteral("DisplayOrder"), kRecord);
    a.UrlAddress = optionalText(row, QStringLiteral("UrlAddress"), kRecord);
    return a;
}

QList<Author> Author::fromMapList(const QList<Row> &rows)
{
    return RowValue::readAll(rows, &fromMap);
}

OrderedMap Author::toMap() const
{
    using RowValue::orNull;
    // What is read as optional above passes through orNull here, so an absent value keeps its key;
    // a field that changes between required and optional must change in both places.
    return OrderedMap{{QStringLiteral("id"), orNull(Id)},
                      {QStringLiteral("firstName"), FirstName},
                      {QStringLiteral("lastName"), LastName},
                      {QStringLiteral("createdOn"), CreatedOn},
                      {QStringLiteral("editedOn"), orNull(EditedOn)},
                      {QStringLiteral("bio"), Bio},
                      {QStringLiteral("academy"), orNull(Academy)},
                      {QStringLiteral("birthDate"), orNull(BirthDate)},
                      {QStringLiteral("nationality"), orNull(Nationality)},
                      {QStringLiteral("religion"), orNull(Religion)},
                      {QStringLiteral("gender"), orNull(Gender)},
                      {QStringLiteral("languageId"), LanguageId},
                      {QStringLiteral("displayOrder"), DisplayOrder},
                      {QStringLiteral("urlAddress"), orNull(UrlAddress)}};
}
