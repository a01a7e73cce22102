#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <type_traits>

// One database row: column name -> qint64, QString, or a null (invalid)
// QVariant. The record readers take their columns through these getters,
// which accept exactly the kind the column is read as and throw AppError
// otherwise, naming the record and the column.
using Row = QVariantMap;

namespace RowValue {

bool isNull(const QVariant &value);
bool isInteger(const QVariant &value);
bool isText(const QVariant &value);

// Throws when the row has no such key at all (null values are present).
void requirePresent(const Row &row, const QString &column, const char *record);

qint64 requireInt(const Row &row, const QString &column, const char *record);
std::optional<qint64> optionalInt(const Row &row, const QString &column, const char *record);
QString requireText(const Row &row, const QString &column, const char *record);
std::optional<QString> optionalText(const Row &row, const QString &column, const char *record);

// A column holding a date-time text: required, or null when `optional`.
void requireDateText(const Row &row, const QString &column, const char *record, bool optional);

// For map forms: an absent value becomes a null QVariant.
QVariant orNull(const std::optional<qint64> &value);
QVariant orNull(const std::optional<QString> &value);

// Every row through the record's reader, in row order.
template <typename Read> auto readAll(const QList<Row> &rows, Read read)
{
    QList<std::invoke_result_t<Read &, const Row &>> list;
    list.reserve(rows.size());
    for (const Row &row : rows)
        list.append(read(row));
    return list;
}

// The first row through the record's reader; nothing when there is no row.
template <typename Read> auto readFirst(const QList<Row> &rows, Read read)
{
    using Record = std::invoke_result_t<Read &, const Row &>;
    return rows.isEmpty() ? std::optional<Record>() : std::optional<Record>(read(rows.first()));
}

} // namespace RowValue
