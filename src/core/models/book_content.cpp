#include "book_content.h"

#include "helper/app_error.h"
#include "helper/console_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {
const char kRecord[] = "BookContent";

// The column as a JSON array; throws AppError with the reason when it is
// not one. Its elements are checked one by one by the callers.
QJsonArray decodeArray(const QVariant &column)
{
    if (!RowValue::isText(column))
        throw AppError(QStringLiteral("expected a JSON text, found a value of type ")
                       + QString::fromLatin1(column.typeName()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(column.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset));
    if (!doc.isArray())
        throw AppError(QStringLiteral("expected a JSON array of texts"));
    return doc.array();
}

// Reads every element of the column with `read`; an element it cannot read
// is logged under `prefix` and left out, so that one bad element does not
// hide the book's other headings or notes. A column that is not an array at
// all gives one line and the empty list.
template<typename T, typename Read>
QList<T> readElements(const QVariant &column, const QString &prefix, Read read)
{
    if (RowValue::isNull(column))
        return {};
    QJsonArray array;
    try {
        array = decodeArray(column);
    } catch (const AppError &e) {
        ConsoleLog::write(prefix + e.message());
        return {};
    }
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        try {
            if (!element.isString())
                throw AppError(QStringLiteral("not a text"));
            out.append(read(element.toString()));
        } catch (const AppError &e) {
            ConsoleLog::write(prefix + QStringLiteral("element %1 skipped: ").arg(i) + e.message());
        }
    }
    return out;
}
}

QStringList BookContent::parseSubjects(const QVariant &column)
{
    return readElements<QString>(column, QStringLiteral("Error parsing subjects: "),
                                 [](const QString &text) { return text; });
}

QList<Footnote> BookContent::parseFootNotes(const QVariant &column)
{
    return readElements<Footnote>(column, QStringLiteral("Error parsing footNotes: "), &Footnote::fromJson);
}

BookContent BookContent::fromMap(const Row &row)
{
    using namespace RowValue;
    requireInt(row, QStringLiteral("Id"), kRecord);
    BookContent c;
    c.Name = requireText(row, QStringLiteral("Name"), kRecord);
    c.BookId = requireInt(row, QStringLiteral("BookId"), kRecord);
    requireText(row, QStringLiteral("CreatedOn"), kRecord);
    optionalText(row, QStringLiteral("EditedOn"), kRecord);
    requireInt(row, QStringLiteral("DisplayOrder"), kRecord);
    c.Text = requireText(row, QStringLiteral("Text"), kRecord);
    c.Version = requireText(row, QStringLiteral("Version"), kRecord);
    c.Subjects = parseSubjects(row.value(QStringLiteral("Subjects")));
    c.FootNotes = parseFootNotes(row.value(QStringLiteral("FootNotes")));
    return c;
}
