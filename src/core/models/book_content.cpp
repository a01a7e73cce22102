#include "book_content.h"

#include "helper/app_error.h"
#include "helper/console_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {
const char kRecord[] = "BookContent";

// The column as a JSON array of texts; throws AppError with the reason.
QStringList decodeTextArray(const QVariant &column)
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
    QStringList out;
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString())
            throw AppError(QStringLiteral("element %1 of the array is not a text").arg(i));
        out << array.at(i).toString();
    }
    return out;
}
}

QStringList BookContent::parseSubjects(const QVariant &column)
{
    if (RowValue::isNull(column))
        return {};
    try {
        return decodeTextArray(column);
    } catch (const AppError &e) {
        ConsoleLog::write(QStringLiteral("Error parsing subjects: ") + e.message());
        return {};
    }
}

QList<Footnote> BookContent::parseFootNotes(const QVariant &column)
{
    if (RowValue::isNull(column))
        return {};
    try {
        QList<Footnote> notes;
        for (const QString &text : decodeTextArray(column))
            notes.append(Footnote::fromJson(text));
        return notes;
    } catch (const AppError &e) {
        ConsoleLog::write(QStringLiteral("Error parsing footNotes: ") + e.message());
        return {};
    }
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
