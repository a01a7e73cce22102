#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// One entry of a feed: what the feed screen shows of an RSS `item`.
struct RssItem
{
    QString title; // "بدون عنوان" when the item has none
    QString description; // may hold markup; empty when absent
    QString link; // empty when absent
    std::optional<QString> pubDate; // exactly as the feed wrote it
    std::optional<QString> imageUrl; // the item's picture, when one is found

    static inline const QString kUntitled = QStringLiteral("بدون عنوان");

    // From the map of an item's direct children: each child's qualified name
    // ("title", "content:encoded") to its inner text, and "enclosure" to a
    // map of its "@url" and "@type" attributes (each only when present).
    static RssItem fromXml(const QVariantMap &map);

    // The picture of an item: an image enclosure's url; otherwise the
    // double-quoted src of the first <img> in "content:encoded", or else in
    // "description".
    static std::optional<QString> _extractImageUrl(const QVariantMap &map);

    friend bool operator==(const RssItem &, const RssItem &) = default;
};
