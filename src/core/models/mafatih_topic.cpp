/*
 * Reads prayer-book topics from rows and writes them out as ordered maps, with only the id
 * optional.
 */
#include "mafatih_topic.h"

namespace {
const char kRecord[] = "MafatihTopic";
}

MafatihTopic MafatihTopic::fromMap(const Row &row)
{
    using namespace RowValue;
    MafatihTopic t;
    t.Id = optionalInt(row, QStringLiteral("Id"), kRecord);
    t.Text = requireText(row, QStringLiteral("Text"), kRecord);
    t.MafatihSectionId = requireInt(row, QStringLiteral("MafatihSectionId"), kRecord);
    // Taken as stored, without a check against kReadable or kHeading, so a value such as 3 reaches
    // the caller.
    t.Type = requireInt(row, QStringLiteral("Type"), kRecord);
    t.DisplayOrder = requireInt(row, QStringLiteral("DisplayOrder"), kRecord);
    return t;
}

QList<MafatihTopic> MafatihTopic::fromMapList(const QList<Row> &rows)
{
    return RowValue::readAll(rows, &fromMap);
}

OrderedMap MafatihTopic::toMap() const
{
    // The id key is present even without an id, then holding null.
    return OrderedMap{{QStringLiteral("id"), RowValue::orNull(Id)},
                      {QStringLiteral("text"), Text},
                      {QStringLiteral("mafatihSectionId"), MafatihSectionId},
                      {QStringLiteral("type"), Type},
                      {QStringLiteral("displayOrder"), DisplayOrder}};
}
