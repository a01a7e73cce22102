#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The stored date-time texts: "2024-03-05", "2024-03-05T10:00:00",
// "2024-03-05 10:00:00.250", "2024-03-05T10:00:00Z", "...+03:30".
// A text with a zone designator or an offset becomes a UTC date-time;
// one without stays in local time.
namespace IsoDateTime {

struct Value
{
    QDateTime dateTime;   // to the millisecond
    int microsecond = 0;  // 0..999, below the millisecond
    bool utc = false;     // the text carried a zone or an offset

    friend bool operator==(const Value &, const Value &) = default;
};

// Nothing for a text that is not such a date-time (or names no real date).
std::optional<Value> parse(const QString &text);

// Whether parse() would accept the text; cheaper, as it builds no date-time.
bool isValid(const QString &text);

// "2024-03-05T10:00:00.250" with three more digits of microseconds when they
// are not zero, and "Z" (the time then in UTC) when `value.utc`.
QString format(const Value &value);

} // namespace IsoDateTime
