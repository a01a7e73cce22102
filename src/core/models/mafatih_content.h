#pragma once

#include "models/ordered_map.h"
#include "models/row.h"

#include <QString>
#include <optional>

// One line of a prayer-book topic with its optional translation; Type 2 is a
// highlighted line, any other value an ordinary one.
struct MafatihContent
{
    std::optional<qint64> Id;
    qint64 MafatihTopicId = 0;
    QString Text;
    std::optional<QString> Translate;
    qint64 DisplayOrder = 0;
    qint64 Type = 0;

    static inline constexpr qint64 kHighlighted = 2;

    static MafatihContent fromMap(const Row &row);
    static QList<MafatihContent> fromMapList(const QList<Row> &rows);
    // "id", "mafatihTopicId", "text", "translate", "displayOrder", "type".
    OrderedMap toMap() const;

    friend bool operator==(const MafatihContent &, const MafatihContent &) = default;
};
