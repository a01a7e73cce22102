#pragma once

#include <QList>
#include <QString>

// The Quranic text of the package quran-json (content/quran/quran_en.json):
// every verse's Arabic and its English translation.
class QuranSource
{
public:
    struct Verse
    {
        int surah = 0;
        int number = 0;
        QString arabic;
        QString english;
    };

    // Throws GeneratorError when the file is missing or not the package's shape.
    explicit QuranSource(const QString &path);

    int surahCount() const { return int(m_surahs.size()); }
    // 0 for a surah number out of range.
    int verseCount(int surah) const;
    const Verse &verse(int surah, int number) const;

private:
    QList<QList<Verse>> m_surahs;
};

// A directive line "@quran <surah>:<from>-<to>" (nothing for other lines;
// GeneratorError for a malformed or out-of-range directive).
struct QuranRange
{
    int surah = 0;
    int from = 0;
    int to = 0;
};
bool parseQuranDirective(const QString &line, const QuranSource &quran, const QString &file, int lineNo,
                         QuranRange *range);
