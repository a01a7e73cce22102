/*
 * Reads prayer-book lines from rows and writes them out as ordered maps. Rows use capitalised
 * column names while the maps use lower-camel keys, so a renamed field needs changing on both
 * sides.
 */
#include "mafatih_content.h"

namespace {
const char kRecord[] = "MafatihContent";
}

MafatihContent MafatihContent::fromMap(const Row &row)
{
    using namespace RowValue;
    MafatihContent c;
    c.Id = optionalInt(row, QStringLiteral("Id"), kRecord);
    c.MafatihTopicId = requireInt(row, QStringLiteral("MafatihTopicId"), kRecord);
    c.Text = requireText(row, QStringLiteral("Text"), kRecord);
    c.Translate = optionalText(row, QStringLiteral("Translate"), kRecord);
    c.DisplayOrder = requireInt(row, QStringLiteral("DisplayOrder"), kRecord);
    c.Type = requireInt(row, QStringLiteral("Type"), kRecord);
    return c;
}

QList<MafatihContent> MafatihContent::fromMapList(const QList<Row> &rows)
{
    // One fromMap call makes each record, so column rules belong there and not here.
    return RowValue::readAll(rows, &fromMap);
}

OrderedMap MafatihContent::toMap() const
{
    using RowValue::orNull;
    // An absent id or translation keeps its key with a null value.
    return OrderedMap{{QStringLiteral("id"), orNull(Id)},
                      {QStringLiteral("mafatihTopicId"), MafatihTopicId},
                      {QStringLiteral("text"), Text},
                      {QStringLiteral("translate"), orNull(Translate)},
                      {QStringLiteral("displayOrder"), DisplayOrder},
                      {QStringLiteral("type"), Type}};
}
