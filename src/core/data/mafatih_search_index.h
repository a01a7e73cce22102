#pragma once

#include "models/mafatih_topic.h"

#include <QList>
#include <QString>
#include <memory>

struct sqlite3;

// The prayer book's text held in memory for the search sheet: per topic
// (in DisplayOrder, Id order) one string made of its title, its rows'
// texts and their translations, with ASCII letters lowered and a NUL
// between the pieces so that no match runs from one into the next.
//
// It finds exactly the topics that
//     t.Text LIKE '%text%' OR any row's Text or Translate LIKE '%text%'
// finds, for every text it accepts (see accepts()): SQLite's LIKE ignores
// the case of ASCII letters only, and with no wildcard in the text it is a
// plain substring test. Texts with "%" or "_" (wildcards as typed), an
// empty text or a NUL are left to the statement.
//
// Built on the database worker from the open connection; used there only.
class MafatihSearchIndex
{
public:
    // Reads every topic and row. Throws AppError when a statement fails or
    // a topic cannot be read.
    static MafatihSearchIndex build(sqlite3 *db);

    static bool accepts(const QString &text);
    // The matching topics, in DisplayOrder then Id. `text` must be accepted.
    QList<MafatihTopic> find(const QString &text) const;

    // The text searched through, in UTF-16 units (benchmarks).
    qsizetype characters() const;
    qsizetype topicCount() const { return m_topics.size(); }

    // ASCII letters lowered, everything else as it is.
    static QString foldAscii(QString text);

private:
    struct Entry
    {
        MafatihTopic topic;
        QString text;
    };
    QList<Entry> m_topics;
};
