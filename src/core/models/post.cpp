/*
 * Builds a post from its row and the lists the caller supplies, and formats its creation time
 * again. That time is held in two parts, a QDateTime and the microseconds beneath it, which must
 * be changed together.
 */
#include "post.h"

#include "helper/app_error.h"
#include "helper/iso_date_time.h"

namespace {
const char kRecord[] = "Post";
}

Post Post::fromMap(const Row &row, std::optional<QList<PostFile>> postFiles,
                   std::optional<QList<TextEntity>> textEntities)
{
    using namespace RowValue;
    Post p;
    p.Id = requireInt(row, QStringLiteral("Id"), kRecord);
    p.CategoryId = requireInt(row, QStringLiteral("CategoryId"), kRecord);
    p.Title = requireText(row, QStringLiteral("Title"), kRecord);
    p.Body = requireText(row, QStringLiteral("Body"), kRecord);
    const QString created = requireText(row, QStringLiteral("CreatedOn"), kRecord);
    const std::optional<IsoDateTime::Value> parsed = IsoDateTime::parse(created);
    if (!parsed)
        throw AppError(QStringLiteral("Post: column 'CreatedOn' is not a date-time: ") + created);
    p.CreatedOn = parsed->dateTime;
    p.createdOnMicrosecond = parsed->microsecond;
    // From here to Flags the results are dropped: the calls only make a bad column fail the read.
    requireDateText(row, QStringLiteral("EditedOn"), kRecord, true);
    requireInt(row, QStringLiteral("DisplayOrder"), kRecord);
    requireInt(row, QStringLiteral("Deleted"), kRecord);
    requireInt(row, QStringLiteral("Publish"), kRecord);
    requireInt(row, QStringLiteral("LanguageId"), kRecord);
    requireInt(row, QStringLiteral("Flags"), kRecord);
    // A list not passed stays absent, which differs from an empty one.
    p.postFiles = std::move(postFiles);
    p.textEntities = std::move(textEntities);
    return p;
}

QString Post::createdOnIso8601() const
{
    // The zone flag comes from CreatedOn's own time spec, so converting CreatedOn to local time
    // would drop the "Z".
    return IsoDateTime::format(
        IsoDateTime::Value{CreatedOn, createdOnMicrosecond, CreatedOn.timeSpec() == Qt::UTC});
}
