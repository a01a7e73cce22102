#pragma once

#include <QString>

// Text forms shared by the stored JSON records.
namespace JsonText {

// A floating-point number as a JSON number that always shows it is real:
// 0 -> "0.0", 250.5 -> "250.5", 1e-7 -> "1e-07" (shortest round-trip form).
QString realNumber(double value);

// A JSON string literal, quotes included.
QString string(const QString &value);

} // namespace JsonText
