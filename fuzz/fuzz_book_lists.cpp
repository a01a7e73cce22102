// A book's subject and footnote columns, then the markers found for them in
// a book text. Whatever the column holds, the reader keeps exactly the
// elements it can read, in order, and every marker lies inside the text.
#include "fuzz_input.h"
#include "helper/app_utils.h"
#include "helper/console_log.h"
#include "models/book_content.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cstdlib>

namespace {
// The string elements of the column, when it is a JSON array; what the
// readers must keep (footnotes further drop those whose number does not fit).
QStringList stringElements(const QByteArray &column)
{
    QStringList out;
    const QJsonDocument doc = QJsonDocument::fromJson(column);
    for (const QJsonValue v : doc.array())
        if (v.isString())
            out << v.toString();
    return out;
}

bool numberFits(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral(R"(\[([0-9]+)\])"));
    const QRegularExpressionMatch m = marker.match(text);
    bool ok = true;
    if (m.hasMatch())
        m.captured(1).toLongLong(&ok);
    return ok;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const QString text = QString::fromUtf8(in.bytes(1024));
    const QByteArray column = in.rest();
    // Now and then a column that is not text at all.
    const QVariant value = (mode & 2) ? QVariant(qint64(column.size())) : QVariant(QString::fromUtf8(column));
    const QStringList expected = (mode & 2) ? QStringList() : stringElements(QString::fromUtf8(column).toUtf8());

    ConsoleLog::Capture quiet;
    QStringList subjects;
    QList<Footnote> footnotes;
    if (mode & 1) {
        footnotes = BookContent::parseFootNotes(value);
        QStringList kept;
        for (const QString &t : expected)
            if (numberFits(t))
                kept << t;
        if (footnotes.size() != kept.size())
            std::abort();
        for (qsizetype i = 0; i < footnotes.size(); ++i)
            if (footnotes[i].text != kept[i] || footnotes[i].number < 0)
                std::abort();
    } else {
        subjects = BookContent::parseSubjects(value);
        if (subjects != expected)
            std::abort();
    }

    const QList<TextEntity> all = AppUtils::addSubjectsAndFootnotesToEntities(footnotes, {}, subjects, text);
    qint64 previous = 0;
    for (const TextEntity &e : all) {
        if (e.Offset < previous || e.Length <= 0 || e.Offset + e.Length > text.size())
            std::abort();
        previous = e.Offset;
    }
    return 0;
}
