/*
 * Turns rows into prayer-book sections and sections into ordered maps; on reading, only the id may
 * be absent.
 */
#include "mafatih_section.h"

namespace {
const char kRecord[] = "MafatihSection";
}

MafatihSection MafatihSection::fromMap(const Row &row)
{
    using namespace RowValue;
    MafatihSection s;
    s.Id = optionalInt(row, QStringLiteral("Id"), kRecord);
    s.Text = requireText(row, QStringLiteral("Text"), kRecord);
    s.LanguageId = requireInt(row, QStringLiteral("LanguageId"), kRecord);
    return s;
}

QList<MafatihSection> MafatihSection::fromMapList(const QList<Row> &rows)
{
    return RowValue::readAll(rows, &fromMap);
}

OrderedMap MafatihSection::toMap() const
{
    // OrderedMap keeps this listing order, so moving an entry changes the text that toJsonText
    // writes.
    return OrderedMap{{QStringLiteral("id"), RowValue::orNull(Id)},
                      {QStringLiteral("text"), Text},
                      {QStringLiteral("languageId"), LanguageId}};
}
