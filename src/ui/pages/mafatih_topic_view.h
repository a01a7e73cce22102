#pragma once

#include "models/mafatih_topic.h"

#include <QVariantList>
#include <QVariantMap>

// A prayer-book topic as the list views read it: "id", "text", "type",
// "displayOrder" and "heading" (a group title that opens nothing).
namespace MafatihTopicView {

inline QVariantMap toVariant(const MafatihTopic &t)
{
    return {{QStringLiteral("id"), t.Id ? QVariant(*t.Id) : QVariant()}, {QStringLiteral("text"), t.Text},
        {QStringLiteral("type"), t.Type}, {QStringLiteral("displayOrder"), t.DisplayOrder},
        {QStringLiteral("heading"), t.Type == MafatihTopic::kHeading}};
}

inline QVariantList toVariantList(const QList<MafatihTopic> &topics)
{
    QVariantList list;
    list.reserve(topics.size());
    for (const MafatihTopic &t : topics)
        list.append(toVariant(t));
    return list;
}

} // namespace MafatihTopicView
