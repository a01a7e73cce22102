/*
 * Loads the Quran's verses from JSON into memory and checks `@quran` lines against them. The
 * constructor throws at the first fault, so a finished object holds 114 surahs, with surahs and
 * verses numbered from 1 without gaps. The lookups rely on this and simply subtract one. A range
 * accepted by parseQuranDirective can be passed to verse() as it is.
 */
#include "quran_source.h"

#include "generator_error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

QuranSource::QuranSource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw GeneratorError(path, 0, f.errorString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw GeneratorError(path, 0, QStringLiteral("not the package's JSON: ") + error.errorString());
    for (const QJsonValue &s : doc.array()) {
        const QJsonObject surah = s.toObject();
        const int id = surah.value(QStringLiteral("id")).toInt();
        // After two surahs the next id must be 3. A missing id reads as 0 and fails here too.
        if (id != m_surahs.size() + 1)
            throw GeneratorError(path, 0, QStringLiteral("surahs out of order at %1").arg(id));
        QList<Verse> verses;
        for (const QJsonValue &v : surah.value(QStringLiteral("verses")).toArray()) {
            const QJsonObject o = v.toObject();
            Verse verse{id, o.value(QStringLiteral("id")).toInt(), o.value(QStringLiteral("text")).toString(),
                        o.value(QStringLiteral("translation")).toString()};
            if (verse.number != verses.size() + 1 || verse.arabic.isEmpty() || verse.english.isEmpty())
                throw GeneratorError(path, 0, QStringLiteral("verse %1:%2 malformed").arg(id).arg(verse.number));
            verses.append(verse);
        }
        m_surahs.append(verses);
    }
    // The order check cannot notice a file that stops early; this count does.
    if (m_surahs.size() != 114)
        throw GeneratorError(path, 0, QStringLiteral("expected 114 surahs, found %1").arg(m_surahs.size()));
}

int QuranSource::verseCount(int surah) const
{
    return surah >= 1 && surah <= m_surahs.size() ? int(m_surahs.at(surah - 1).size()) : 0;
}

// Does not check its arguments: both must be in range, by verseCount() or a parsed directive. The
// reference points into this object.
const QuranSource::Verse &QuranSource::verse(int surah, int number) const
{
    return m_surahs.at(surah - 1).at(number - 1);
}

bool parseQuranDirective(const QString &line, const QuranSource &quran, const QString &file, int lineNo,
                         QuranRange *range)
{
    // The prefix includes the space, so "@quran" alone is an ordinary line. Past this point a
    // mistake throws instead of passing as text.
    if (!line.startsWith(QLatin1String("@quran ")))
        return false;
    // At most three digits, so toInt() cannot overflow. A single verse needs both ends, as in
    // 2:5-5.
    static const QRegularExpression re(QStringLiteral(R"(^@quran ([0-9]{1,3}):([0-9]{1,3})-([0-9]{1,3})$)"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        throw GeneratorError(file, lineNo, QStringLiteral("malformed directive, expected @quran <surah>:<from>-<to>: ")
                                               + line);
    const int s = m.captured(1).toInt(), from = m.captured(2).toInt(), to = m.captured(3).toInt();
    const int count = quran.verseCount(s);
    if (count == 0)
        throw GeneratorError(file, lineNo, QStringLiteral("no surah %1").arg(s));
    // With 7 verses, 3-7 passes, while 0-3, 5-4 and 5-8 throw.
    if (from < 1 || from > to || to > count)
        throw GeneratorError(file, lineNo,
                             QStringLiteral("verses %1-%2 out of range: surah %3 has %4").arg(from).arg(to).arg(s).arg(count));
    *range = {s, from, to};
    return true;
}
