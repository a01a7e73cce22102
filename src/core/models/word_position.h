#pragma once

#include <QString>

// Where one matched word stands in the text it was found in (UTF-16 code
// units, `end` exclusive), with the word as written there.
struct WordPosition
{
    QString word;
    int start = 0;
    int end = 0;

    // "\"word\" (موقعیت: start-end)", for diagnostics.
    QString toString() const;

    friend bool operator==(const WordPosition &, const WordPosition &) = default;
};
