/*
 * Stores a read page as JSON and restores it. Writing goes from toMap to toJson through
 * OrderedMap; reading goes from fromJson, which checks the text's syntax, to fromMap, which checks
 * each value. Any failed check throws AppError, so a caller gets a complete record or none.
 */
#include "models/page_state.h"

#include "helper/app_error.h"

#include <QJsonDocument>
#include <chrono>

IsoDateTime::Value PageState::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    IsoDateTime::Value v;
    // QDateTime holds only milliseconds, so the rest is kept apart: 1700000000123456 microseconds
    // become 1700000000123 milliseconds and 456.
    v.dateTime = QDateTime::fromMSecsSinceEpoch(micros / 1000).toLocalTime();
    v.microsecond = int(micros % 1000);
    return v;
}

OrderedMap PageState::toMap() const
{
    return OrderedMap{
        {QStringLiteral("pageType"), pageType},
        {QStringLiteral("pageId"), pageId},
        {QStringLiteral("scrollPosition"), scrollPosition},
        {QStringLiteral("title"), title},
        {QStringLiteral("subtitle"), subtitle ? QVariant(*subtitle) : QVariant()},
        {QStringLiteral("timestamp"), IsoDateTime::format(timestamp)},
    };
}

QString PageState::toJson() const
{
    // A QJsonObject would sort the keys; this way the text keeps toMap's order.
    return toMap().toJsonText();
}

namespace {

QString requireString(const QJsonObject &map, const QString &key)
{
    // A missing key yields an undefined value, which is not a string either, so both cases end in
    // the same error.
    const QJsonValue v = map.value(key);
    if (!v.isString())
        throw AppError(QStringLiteral("PageState: ") + key + QStringLiteral(" must be a text"));
    return v.toString();
}

} // namespace

PageState PageState::fromMap(const QJsonObject &map)
{
    PageState s;
    s.pageType = requireString(map, QStringLiteral("pageType"));
    s.pageId = requireString(map, QStringLiteral("pageId"));
    const QJsonValue scroll = map.value(QStringLiteral("scrollPosition"));
    // JSON has one number kind, so a whole number such as 12 passes too.
    if (!scroll.isDouble())
        throw AppError(QStringLiteral("PageState: scrollPosition must be a number"));
    s.scrollPosition = scroll.toDouble();
    s.title = requireString(map, QStringLiteral("title"));
    const QJsonValue subtitle = map.value(QStringLiteral("subtitle"));
    // Three outcomes: a text, even an empty one, is kept; null or a missing key leaves the
    // subtitle absent; anything else throws.
    if (subtitle.isString())
        s.subtitle = subtitle.toString();
    else if (!subtitle.isNull() && !subtitle.isUndefined())
        throw AppError(QStringLiteral("PageState: subtitle must be a text or null"));
    const auto stamp = IsoDateTime::parse(requireString(map, QStringLiteral("timestamp")));
    if (!stamp)
        throw AppError(QStringLiteral("PageState: timestamp is not a date-time"));
    s.timestamp = *stamp;
    return s;
}

PageState PageState::fromJson(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // An array is valid JSON as well, hence the separate object test.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw AppError(QStringLiteral("PageState: not a JSON object"));
    return fromMap(doc.object());
}
