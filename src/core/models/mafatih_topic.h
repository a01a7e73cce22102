#pragma once

#include "models/ordered_map.h"
#include "models/row.h"

#include <QString>
#include <optional>

// A topic of a prayer-book section: Type 1 is readable, Type 2 a heading of
// the section's list; only Type 1 is visited by next and previous.
struct MafatihTopic
{
    std::optional<qint64> Id;
    QString Text;
    qint64 MafatihSectionId = 0;
    qint64 Type = 0;
    qint64 DisplayOrder = 0;

    static inline constexpr qint64 kReadable = 1;
    static inline constexpr qint64 kHeading = 2;

    static MafatihTopic fromMap(const Row &row);
    static QList<MafatihTopic> fromMapList(const QList<Row> &rows);
    // "id", "text", "mafatihSectionId", "type", "displayOrder".
    OrderedMap toMap() const;

    friend bool operator==(const MafatihTopic &, const MafatihTopic &) = default;
};
