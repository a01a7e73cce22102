/*
 * Builds a feed entry from the map of an item's children. Absent children raise no error: they
 * leave an empty text, kUntitled or nullopt, and the picture is looked for separately, first in
 * the enclosure and then in the markup.
 */
#include "rss_item.h"

#include <QRegularExpression>

namespace {
const QString kEnclosure = QStringLiteral("enclosure");
}

RssItem RssItem::fromXml(const QVariantMap &map)
{
    RssItem item;
    const auto text = [&map](const QString &key) { return map.value(key).toString(); };
    // Presence decides, so a title of blanks only becomes an empty text, not kUntitled.
    item.title = map.contains(QStringLiteral("title")) ? text(QStringLiteral("title")).trimmed() : kUntitled;
    item.description = text(QStringLiteral("description")).trimmed();
    item.link = text(QStringLiteral("link")).trimmed();
    if (map.contains(QStringLiteral("pubDate")))
        item.pubDate = text(QStringLiteral("pubDate"));
    item.imageUrl = _extractImageUrl(map);
    return item;
}

std::optional<QString> RssItem::_extractImageUrl(const QVariantMap &map)
{
    const QVariant enclosure = map.value(kEnclosure);
    if (enclosure.typeId() == QMetaType::QVariantMap) {
        const QVariantMap attributes = enclosure.toMap();
        const QVariant type = attributes.value(QStringLiteral("@type"));
        // Another type, such as "audio/mpeg", falls through to the search in the markup.
        if (type.isValid() && type.toString().startsWith(QLatin1String("image/"))) {
            const QVariant url = attributes.value(QStringLiteral("@url"));
            // An image enclosure without a url ends the search; the markup is not tried.
            if (!url.isValid())
                return std::nullopt;
            return url.toString();
        }
    }

    QString html;
    // An empty "content:encoded" still keeps "description" from being searched.
    if (map.contains(QStringLiteral("content:encoded")))
        html = map.value(QStringLiteral("content:encoded")).toString();
    else if (map.contains(QStringLiteral("description")))
        html = map.value(QStringLiteral("description")).toString();
    // Only a double-quoted src counts, as feeds write it.
    static const QRegularExpression imgSrc(
        QStringLiteral(R"re(<img[^>]+src="([^">]+)")re"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = imgSrc.match(html);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}
