#pragma once

#include "models/ordered_map.h"
#include "models/row.h"

#include <QString>
#include <optional>

// One row of the search index: the searchable text of a post or a book
// content, already lower-cased and without vowel marks.
struct NormalizedContent
{
    std::optional<qint64> Id;
    qint64 EntityId = 0;
    QString EntityName; // "Post" or "BookContent"; other values are skipped
    QString Content;
    QString CreatedOn;
    std::optional<QString> EditedOn;
    qint64 LanguageId = 0;

    // Throws AppError when a required column is null or of another kind.
    static NormalizedContent fromMap(const Row &row);

    // Keys "id" (when present), "entityId", "entityName", "content",
    // "createdOn", "editedOn" (when present), "languageId".
    OrderedMap toMap() const;

    // "NormalizedContent(id: 1, entityId: ..., content: <first 50 units>..., ...)",
    // for diagnostics.
    QString toString() const;

    friend bool operator==(const NormalizedContent &, const NormalizedContent &) = default;
};
