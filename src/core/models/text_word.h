#pragma once

#include <QString>

// One word of a text as the phrase locator splits it: offsets are UTF-16
// code units into that text, `end` exclusive; `index` counts words from 0.
struct TextWord
{
    QString text;
    int start = 0;
    int end = 0;
    int index = 0;

    friend bool operator==(const TextWord &, const TextWord &) = default;
};
