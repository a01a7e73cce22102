/*
 * Moves search-index records between rows, ordered maps and a short diagnostic text. The two
 * output forms treat absent values differently: toMap leaves the key out, while toString prints
 * the word null.
 */
#include "normalized_content.h"

namespace {
constexpr const char *kRecord = "NormalizedContent";
}

NormalizedContent NormalizedContent::fromMap(const Row &row)
{
    NormalizedContent c;
    c.Id = RowValue::optionalInt(row, QStringLiteral("Id"), kRecord);
    c.EntityId = RowValue::requireInt(row, QStringLiteral("EntityId"), kRecord);
    c.EntityName = RowValue::requireText(row, QStringLiteral("EntityName"), kRecord);
    c.Content = RowValue::requireText(row, QStringLiteral("Content"), kRecord);
    // Kept as plain text; no date parsing happens here, unlike in Post::fromMap.
    c.CreatedOn = RowValue::requireText(row, QStringLiteral("CreatedOn"), kRecord);
    c.EditedOn = RowValue::optionalText(row, QStringLiteral("EditedOn"), kRecord);
    c.LanguageId = RowValue::requireInt(row, QStringLiteral("LanguageId"), kRecord);
    return c;
}

OrderedMap NormalizedContent::toMap() const
{
    OrderedMap m;
    // An absent id adds no key at all, so the map has between five and seven keys, depending on
    // this and editedOn.
    if (Id)
        m.insert(QStringLiteral("id"), *Id);
    m.insert(QStringLiteral("entityId"), EntityId);
    m.insert(QStringLiteral("entityName"), EntityName);
    m.insert(QStringLiteral("content"), Content);
    m.insert(QStringLiteral("createdOn"), CreatedOn);
    if (EditedOn)
        m.insert(QStringLiteral("editedOn"), *EditedOn);
    m.insert(QStringLiteral("languageId"), LanguageId);
    return m;
}

QString NormalizedContent::toString() const
{
    // The size test also guards first(50), which needs at least 50 units. A text of 50 units is
    // printed whole; one of 51 becomes its first 50 plus three dots.
    const QString content = Content.size() > 50 ? Content.first(50) + QStringLiteral("...") : Content;
    return QStringLiteral("NormalizedContent(id: ") + (Id ? QString::number(*Id) : QStringLiteral("null"))
        + QStringLiteral(", entityId: ") + QString::number(EntityId) + QStringLiteral(", entityName: ")
        + EntityName + QStringLiteral(", content: ") + content + QStringLiteral(", createdOn: ") + CreatedOn
        + QStringLiteral(", editedOn: ") + EditedOn.value_or(QStringLiteral("null"))
        + QStringLiteral(", languageId: ") + QString::number(LanguageId) + u')';
}
