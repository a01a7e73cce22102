#pragma once

#include <QString>

// A text word with its folded form; the other fields are the word's own.
struct NormalizedWord
{
    QString word;
    QString normalized;
    int index = 0;
    int start = 0;
    int end = 0;
    bool joinsNext = false;

    friend bool operator==(const NormalizedWord &, const NormalizedWord &) = default;
};
