#pragma once

#include "models/ordered_map.h"
#include "models/row.h"

#include <QString>
#include <optional>

// A section of the prayer book (one tab of the sections page).
struct MafatihSection
{
    std::optional<qint64> Id;
    QString Text;
    qint64 LanguageId = 0;

    static MafatihSection fromMap(const Row &row);
    static QList<MafatihSection> fromMapList(const QList<Row> &rows);
    // "id", "text", "languageId".
    OrderedMap toMap() const;

    friend bool operator==(const MafatihSection &, const MafatihSection &) = default;
};
