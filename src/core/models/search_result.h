#pragma once

#include <QString>
#include <QVariantMap>

// One hit of the global search: a post, or a book content (not the book),
// with the title and the extract the search screen lists and the data it
// needs to open the reader.
struct SearchResult
{
    qint64 entityId = 0;
    QString entityName; // "Post" or "BookContent"
    QString title;
    QString snippet;
    // A JSON object: {"categoryId":..,"createdOn":".."} for a post,
    // {"bookId":..,"version":".."} for a book content.
    QString additionalData;

    // The decoded object; integral numbers become qint64, other numbers
    // doubles. Empty when the text is not a JSON object.
    QVariantMap getAdditionalData() const;

    // The "bookId" entry; throws AppError when it is missing or not an
    // integral number. Meant for hits whose entityName is "BookContent".
    qint64 bookId() const;

    friend bool operator==(const SearchResult &, const SearchResult &) = default;
};
