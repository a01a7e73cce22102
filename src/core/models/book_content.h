#pragma once

#include "models/footnote.h"
#include "models/row.h"

#include <QList>
#include <QString>
#include <QStringList>

// A book's one text with its subject headings and footnotes. The two lists
// are stored as JSON arrays of texts; a malformed one is logged and read as
// an empty list, a malformed element of one is logged and left out, never
// failing the read.
struct BookContent
{
    QString Name;
    qint64 BookId = 0;
    QString Text;
    QStringList Subjects;
    QList<Footnote> FootNotes;
    QString Version;

    // Also demands an integer Id, a text CreatedOn, a text or null EditedOn
    // and an integer DisplayOrder, which it does not keep.
    static BookContent fromMap(const Row &row);

    // A JSON array of texts; otherwise logs "Error parsing subjects: ..." and
    // gives the empty list. An element that is not a text logs the same line
    // with its index and is left out; the others stay. A null column gives
    // the empty list.
    static QStringList parseSubjects(const QVariant &column);
    // The same for footnotes, with "Error parsing footNotes: ..."; a footnote
    // whose marker number does not fit is left out the same way.
    static QList<Footnote> parseFootNotes(const QVariant &column);

    friend bool operator==(const BookContent &, const BookContent &) = default;
};
