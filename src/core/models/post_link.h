#pragma once

#include <QString>

// What a reader needs of a neighbouring post: where it is and what it is
// called, without its body (which may be megabytes).
struct PostLink
{
    qint64 Id = 0;
    QString Title;

    friend bool operator==(const PostLink &, const PostLink &) = default;
};
