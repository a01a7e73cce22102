/*
 * Checks the kind of a column's value before giving it out as a plain C++ type. The getters look
 * the column up, test it with one of the three predicates and leave a mismatch to wrongKind, which
 * throws. QVariantMap::value() returns an invalid QVariant for an absent key, so the getters treat
 * a missing column like a null one; requirePresent is what tells the two apart.
 */
#include "row.h"

#include "helper/app_error.h"
#include "helper/iso_date_time.h"

namespace RowValue {

namespace {
QString kindOf(const QVariant &value)
{
    // Nulls go first: an invalid QVariant has no type name for the last line to print.
    if (isNull(value))
        return QStringLiteral("null");
    if (isInteger(value))
        return QStringLiteral("an integer");
    if (isText(value))
        return QStringLiteral("a text");
    return QStringLiteral("a value of type ") + QString::fromLatin1(value.typeName());
}

[[noreturn]] void wrongKind(const QVariant &value, const QString &column, const char *record,
                            const QString &wanted)
{
    // One arg() call fills all four places in a single pass, so a "%1" inside a column name is
    // left as it stands.
    throw AppError(QStringLiteral("%1: column '%2' must be %3, found %4")
                       .arg(QString::fromLatin1(record), column, wanted, kindOf(value)));
}
}

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return true;
    case QMetaType::ULongLong:
        // A value above 9223372036854775807 would come out of toLongLong() negative, so it does
        // not count as an integer.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    // A bool, a double or a text of digits ends here, although QVariant could convert it.
    default:
        return false;
    }
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

void requirePresent(const Row &row, const QString &column, const char *record)
{
    if (!row.contains(column))
        throw AppError(QStringLiteral("%1: column '%2' is missing from the row")
                           .arg(QString::fromLatin1(record), column));
}

qint64 requireInt(const Row &row, const QString &column, const char *record)
{
    const QVariant v = row.value(column);
    if (!isInteger(v))
        wrongKind(v, column, record, QStringLiteral("an integer"));
    return v.toLongLong();
}

std::optional<qint64> optionalInt(const Row &row, const QString &column, const char *record)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        return std::nullopt;
    if (!isInteger(v))
        wrongKind(v, column, record, QStringLiteral("an integer or null"));
    return v.toLongLong();
}

QString requireText(const Row &row, const QString &column, const char *record)
{
    const QVariant v = row.value(column);
    if (!isText(v))
        wrongKind(v, column, record, QStringLiteral("a text"));
    return v.toString();
}

std::optional<QString> optionalText(const Row &row, const QString &column, const char *record)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        return std::nullopt;
    if (!isText(v))
        wrongKind(v, column, record, QStringLiteral("a text or null"));
    return v.toString();
}

void requireDateText(const Row &row, const QString &column, const char *record, bool optional)
{
    const std::optional<QString> text
        = optional ? optionalText(row, column, record) : std::optional(requireText(row, column, record));
    // Only a null optional column skips the check; an empty text still goes through it.
    if (text && !IsoDateTime::isValid(*text))
        throw AppError(QStringLiteral("%1: column '%2' is not a date-time: %3")
                           .arg(QString::fromLatin1(record), column, *text));
}

QVariant orNull(const std::optional<qint64> &value)
{
    // Tests for presence, not for the number: a held 0 stays 0 and does not become null.
    return value ? QVariant(*value) : QVariant();
}

QVariant orNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace RowValue
