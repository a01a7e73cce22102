/*
 * Converts a gallery page to and from a QVariantMap, both directions using the same four keys.
 */
#include "models/image_source.h"

QVariantMap ImageSource::toMap() const
{
    return {{QStringLiteral("url"), url}, {QStringLiteral("file"), file}, {QStringLiteral("title"), title},
        {QStringLiteral("subtitle"), subtitle}};
}

ImageSource ImageSource::fromMap(const QVariantMap &map)
{
    // Filled by position in member order; a missing key gives an empty text.
    return {map.value(QStringLiteral("url")).toString(), map.value(QStringLiteral("file")).toString(),
        map.value(QStringLiteral("title")).toString(), map.value(QStringLiteral("subtitle")).toString()};
}
