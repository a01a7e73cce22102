#pragma once

#include "models/row.h"

#include <QList>
#include <QString>
#include <optional>

// A category of posts. The reader checks all twelve columns of the table
// but keeps only these five.
struct PostCategory
{
    qint64 Id = 0;
    QString Name;
    QString Description; // an HTML fragment
    std::optional<qint64> ParentId; // absent for a root category
    std::optional<QString> UrlAddress; // picture address

    // Throws AppError when a column is missing, of the wrong kind, or a date
    // does not parse.
    static PostCategory fromMap(const Row &row);
    // Every row, in order; one bad row fails the whole list.
    static QList<PostCategory> fromMapList(const QList<Row> &rows);

    friend bool operator==(const PostCategory &, const PostCategory &) = default;
};
