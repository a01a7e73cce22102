#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class ContentDatabase;
class QuranSource;

// Reads the development content (content/<lang>/..., see content/README.md)
// and writes it into a content database, with the search index folded by the
// program's own TextNormalizer. Every fault in a source is collected with its
// file and line; run() returns them all (an empty list means success).
class DevelopmentContent
{
public:
    DevelopmentContent(const QString &contentDir, const QuranSource &quran, ContentDatabase &db);

    QStringList run();

    // Counts per language for the build log ("fa posts published" -> 68).
    const QMap<QString, qint64> &figures() const { return m_figures; }

private:
    struct Impl;
    QString m_dir;
    const QuranSource &m_quran;
    ContentDatabase &m_db;
    QMap<QString, qint64> m_figures;
};
