#pragma once

#include <QString>

// One footnote of a book: its whole text, marker included, and the number of
// its first bracketed marker [n] (0 when it has none).
struct Footnote
{
    qint64 number = 0;
    QString text;

    // Throws AppError when the marker's digits do not fit a 64-bit integer.
    static Footnote fromJson(const QString &text);

    friend bool operator==(const Footnote &, const Footnote &) = default;
};
