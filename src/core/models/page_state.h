#pragma once

#include "helper/iso_date_time.h"
#include "models/ordered_map.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// One read page as the history and the bookmarks keep it.
struct PageState
{
    QString pageType; // "Post", "Book" or "Mafatih"
    QString pageId;   // the page's id, decimal
    double scrollPosition = 0.0;
    QString title;
    std::optional<QString> subtitle; // absent is stored as null, "" as ""
    IsoDateTime::Value timestamp;    // local time, to the microsecond

    // The current local time to the microsecond, as a timestamp.
    static IsoDateTime::Value now();

    // "pageType", "pageId", "scrollPosition", "title", "subtitle", "timestamp",
    // in this order; the timestamp as its ISO 8601 text.
    OrderedMap toMap() const;
    // Compact JSON of toMap: scrollPosition always with a decimal point, the
    // timestamp with microseconds only when they are not zero.
    QString toJson() const;

    // Throws AppError when a required key is missing or a value is of the
    // wrong kind; a missing "subtitle" reads as absent.
    static PageState fromMap(const QJsonObject &map);
    // Throws AppError when the text is not a JSON object, then as fromMap.
    static PageState fromJson(const QString &text);

    // Same page: same type and id.
    bool samePage(const QString &type, const QString &id) const { return pageType == type && pageId == id; }

    friend bool operator==(const PageState &, const PageState &) = default;
};
