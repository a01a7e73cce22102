/*
 * Converts annotations from database rows to objects and on to an ordered map for JSON. The row
 * getters check each column, so a bad one throws before an entity is returned. Column names start
 * with a capital and the JSON keys do not, so toJson's result cannot be fed back to fromMap.
 */
#include "text_entity.h"

namespace {
const char kRecord[] = "TextEntity";
}

TextEntity TextEntity::fromMap(const Row &row)
{
    using namespace RowValue;
    TextEntity e;
    e.Id = requireInt(row, QStringLiteral("Id"), kRecord);
    e.EntityName = requireText(row, QStringLiteral("EntityName"), kRecord);
    e.EntityId = requireInt(row, QStringLiteral("EntityId"), kRecord);
    e.Type = requireText(row, QStringLiteral("Type"), kRecord);
    e.Offset = requireInt(row, QStringLiteral("Offset"), kRecord);
    e.Length = requireInt(row, QStringLiteral("Length"), kRecord);
    // A missing column and a null one both leave Url unset.
    e.Url = optionalText(row, QStringLiteral("Url"), kRecord);
    return e;
}

QList<TextEntity> TextEntity::fromMapList(const QList<Row> &rows)
{
    // One bad row makes the whole call throw; no partial list comes back.
    return RowValue::readAll(rows, &fromMap);
}

OrderedMap TextEntity::toJson() const
{
    OrderedMap m{{QStringLiteral("id"), Id},
                 {QStringLiteral("entityId"), EntityId},
                 {QStringLiteral("entityName"), EntityName},
                 {QStringLiteral("type"), Type},
                 {QStringLiteral("offset"), Offset},
                 {QStringLiteral("length"), Length}};
    if (Url)
        m.insert(QStringLiteral("url"), *Url);
    return m;
}
