/*
 * Reads post categories from rows in two passes: first that every expected column is there, then
 * that each value is of the right kind. Only some of the checked values end up in the record.
 */
#include "post_category.h"

namespace {
const char kRecord[] = "PostCategory";
}

PostCategory PostCategory::fromMap(const Row &row)
{
    using namespace RowValue;
    static const QStringList columns{
        QStringLiteral("Id"),           QStringLiteral("Name"),    QStringLiteral("Description"),
        QStringLiteral("CreatedOn"),    QStringLiteral("EditedOn"), QStringLiteral("DisplayOrder"),
        QStringLiteral("Deleted"),      QStringLiteral("Publish"), QStringLiteral("ParentId"),
        QStringLiteral("UrlAddress"),   QStringLiteral("LanguageId"), QStringLiteral("Flags")};
    // Runs before any value is read, so a missing column is reported ahead of a wrong value
    // elsewhere. It also covers ParentId and UrlAddress, whose values may be null.
    for (const QString &c : columns)
        requirePresent(row, c, kRecord);

    PostCategory c;
    c.Id = requireInt(row, QStringLiteral("Id"), kRecord);
    c.Name = requireText(row, QStringLiteral("Name"), kRecord);
    c.Description = requireText(row, QStringLiteral("Description"), kRecord);
    // Calls whose result is not assigned only check the column; removing one loosens what counts
    // as a valid row.
    requireDateText(row, QStringLiteral("CreatedOn"), kRecord, false);
    requireDateText(row, QStringLiteral("EditedOn"), kRecord, true);
    requireInt(row, QStringLiteral("DisplayOrder"), kRecord);
    requireInt(row, QStringLiteral("Deleted"), kRecord);
    requireInt(row, QStringLiteral("Publish"), kRecord);
    c.ParentId = optionalInt(row, QStringLiteral("ParentId"), kRecord);
    // Kept as stored, without the resolving that PostFile does.
    c.UrlAddress = optionalText(row, QStringLiteral("UrlAddress"), kRecord);
    requireInt(row, QStringLiteral("LanguageId"), kRecord);
    requireInt(row, QStringLiteral("Flags"), kRecord);
    return c;
}

QList<PostCategory> PostCategory::fromMapList(const QList<Row> &rows)
{
    return RowValue::readAll(rows, &fromMap);
}
