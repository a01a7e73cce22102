#pragma once

#include "word_position.h"

#include <QList>
#include <QString>

// One occurrence of a phrase inside the text on screen. The reader
// highlights from the first position's start to the last position's end.
struct PhraseSearchResult
{
    QString matchedText; // the matched words as written, joined by single spaces
    QList<WordPosition> positions;
    int startWordIndex = 0;
    int endWordIndex = 0;

    // "عبارت: \"matched\", موقعیت: first-last", for diagnostics.
    QString toString() const;

    friend bool operator==(const PhraseSearchResult &, const PhraseSearchResult &) = default;
};
