#pragma once

#include <QString>

// One word of a text as the phrase locator splits it: offsets are UTF-16
// code units into that text, `end` exclusive; `index` counts words from 0.
// `joinsNext`: only zero-width non-joiners stand between this word and the
// next, so the two may also be read as one word.
struct TextWord
{
    QString text;
    int start = 0;
    int end = 0;
    int index = 0;
    bool joinsNext = false;

    friend bool operator==(const TextWord &, const TextWord &) = default;
};
