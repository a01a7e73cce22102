/*
 * Reads the first bracketed number out of a footnote's text and keeps the text whole.
 */
#include "footnote.h"

#include "helper/app_error.h"

#include <QRegularExpression>

Footnote Footnote::fromJson(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral(R"(\[([0-9]+)\])"));
    Footnote f;
    f.text = text;
    const QRegularExpressionMatch m = marker.match(text);
    if (m.hasMatch()) {
        // The pattern lets only digits through, so ok turns false only on overflow.
        bool ok = false;
        f.number = m.captured(1).toLongLong(&ok);
        if (!ok)
            throw AppError(QStringLiteral("footnote number out of range: ") + m.captured(1));
    }
    return f;
}
