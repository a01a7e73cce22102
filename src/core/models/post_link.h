#pragma once

#include "models/text_entity.h"

#include <QList>
#include <QString>

// What a reader needs of a neighbouring post: where it is and what it is
// called, without its body (which may be megabytes).
struct PostLink
{
    qint64 Id = 0;
    QString Title;

    friend bool operator==(const PostLink &, const PostLink &) = default;
};

// The start of a post, read without the rest of its body, for showing a
// long post while the whole of it is read.
struct PostOpening
{
    bool found = false;
    QString title;
    QString text;           // whole lines only (no line feed at its end)
    bool wholeText = false; // the body has nothing more
    QList<TextEntity> textEntities;
};
