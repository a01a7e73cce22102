/*
 * Checks that a phrase search finds a query in a text despite differences of case, letter form,
 * marks and non-joiners, and that it reports the right word indexes and character ranges. The same
 * question goes to several paths that must agree: searchNormalized, which keeps the split words of
 * the last text, searchNormalizedDirect, which works step by step, and searchRanges, which gives
 * the highlight ranges. Tables fix single cases, random texts compare the paths, and one test
 * compares them with a brute-force reading of the rule. The last tests use real content, found
 * through the VELORIN_SOURCE_DIR and VELORIN_BINARY_DIR environment variables.
 */
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/sql.h"
#include "fixture_database.h"
#include "future_wait.h"
#include "helper/phrase_index.h"
#include "helper/text_search_normalizer.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// A hit as one line: "first-last|matched text|start-end,start-end".
QString describe(const PhraseSearchResult &hit)
{
    // Ends are exclusive. For the query A B in the text "a, b" the line is 0-1|a b|0-1,3-4: words
    // 0 to 1, then the units of a and of b.
    QStringList ranges;
    for (const WordPosition &p : hit.positions)
        ranges.append(QString::number(p.start) + u'-' + QString::number(p.end));
    return QString::number(hit.startWordIndex) + u'-' + QString::number(hit.endWordIndex) + u'|'
        + hit.matchedText + u'|' + ranges.join(u',');
}

// Keeps the order of the hits, so comparing two such lists also compares the order in which the
// hits were found.
QStringList describe(const QList<PhraseSearchResult> &hits)
{
    QStringList out;
    for (const PhraseSearchResult &h : hits)
        out.append(describe(h));
    return out;
}

// With the variable unset the path starts at the root, the file is then not found, and verse()
// returns an empty string that its caller checks.
QString sourcePath(const QString &relative)
{
    return qEnvironmentVariable("VELORIN_SOURCE_DIR") + u'/' + relative;
}

// The Arabic text of one verse as the content's Quranic source gives it.
QString verse(int surah, int number)
{
    QFile file(sourcePath(u"content/quran/quran_en.json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Broken JSON or a surah number out of range does not stop here: Qt then gives empty arrays
    // and objects, the loop below runs zero times and the result is empty, as when the file cannot
    // be opened.
    const QJsonArray surahs = QJsonDocument::fromJson(file.readAll()).array();
    // The surah is taken by its place in the array, number 1 at index 0, while the verse is looked
    // up by its id and not by its place.
    for (const QJsonValue &v : surahs.at(surah - 1).toObject().value(u"verses"_s).toArray()) {
        if (v.toObject().value(u"id"_s).toInt() == number)
            return v.toObject().value(u"text"_s).toString();
    }
    return {};
}

// Checks that a hit's words are the text's units at their positions.
bool positionsPointIntoText(const QString &text, const QList<PhraseSearchResult> &hits)
{
    for (const PhraseSearchResult &h : hits) {
        for (const WordPosition &p : h.positions) {
            // The word of a position is the text as written, marks included, and not its folded
            // form; otherwise this comparison would fail on vowelled text. An empty hit list
            // passes, so callers compare the hits themselves as well.
            if (text.mid(p.start, p.end - p.start) != p.word)
                return false;
        }
    }
    return true;
}

// What a reader highlights of each hit: its first word's start and its
// last word's end.
QList<std::pair<int, int>> rangesOf(const QList<PhraseSearchResult> &hits)
{
    QList<std::pair<int, int>> ranges;
    // first() and last() need at least one position in the hit. The range runs over whatever
    // stands between the words, such as a comma or a non-joiner.
    for (const PhraseSearchResult &hit : hits)
        ranges.append({hit.positions.first().start, hit.positions.last().end});
    return ranges;
}

} // namespace

// Most slots make their own locator, so no words kept from another test can help or hurt them. The
// random tests share one locator across many texts on purpose, because reusing it is part of what
// they check.
class TestTextSearchNormalizer : public QObject
{
    Q_OBJECT

private slots:
    // The expected column holds hits in the form of describe(), in the order of the text; an empty
    // list means that nothing may be found.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        const QString ketabPersian = u"\u06A9\u062A\u0627\u0628"_s; // keheh
        const QString ketabArabic = u"\u0643\u062A\u0627\u0628"_s; // kaf
        // The matched text carries the text's own spelling, here with keheh, even though the query
        // was typed with kaf.
        QTest::newRow("arabic kaf finds keheh")
            << ketabPersian << ketabArabic << QStringList{u"0-0|" + ketabPersian + u"|0-4"};
        QTest::newRow("keheh finds arabic kaf")
            << ketabArabic << ketabPersian << QStringList{u"0-0|" + ketabArabic + u"|0-4"};
        QTest::newRow("arabic yeh finds farsi yeh") << u"\u0639\u0644\u06CC"_s << u"\u0639\u0644\u064A"_s
                                                    << QStringList{u"0-0|\u0639\u0644\u06CC|0-3"_s};
        QTest::newRow("farsi yeh finds alef maksura") << u"\u0639\u0644\u0649"_s << u"\u0639\u0644\u06CC"_s
                                                      << QStringList{u"0-0|\u0639\u0644\u0649|0-3"_s};
        QTest::newRow("hamza alef finds bare alef")
            << u"\u0627\u06CC\u0645\u0627\u0646"_s << u"\u0625\u064A\u0645\u0627\u0646"_s
            << QStringList{u"0-0|\u0627\u06CC\u0645\u0627\u0646|0-5"_s};
        const QString vowelled = u"\u0643\u0650\u062A\u064E\u0627\u0628\u064C"_s;
        // The vowelled word has seven units, four letters and three marks. After "x " it starts at
        // 2 and ends at 9, so the last mark lies inside the range.
        QTest::newRow("marks in the text")
            << u"x "_s + vowelled << ketabPersian << QStringList{u"1-1|" + vowelled + u"|2-9"};
        QTest::newRow("marks in the query")
            << ketabPersian << vowelled << QStringList{u"0-0|" + ketabPersian + u"|0-4"};
        QTest::newRow("letter case") << u"Hello World"_s << u"hello WORLD"_s
                                     << QStringList{u"0-1|Hello World|0-5,6-11"_s};
        // The text word begins with the query but goes on with two more letters, and a prefix is
        // not a hit.
        QTest::newRow("whole words only")
            << u"\u06A9\u062A\u0627\u0628\u0647\u0627"_s << ketabPersian << QStringList{};
        // The comma and the space lie between the two ranges and in neither of them. The matched
        // text is the words joined by one space, not a piece cut from the text.
        QTest::newRow("separators inside the range")
            << u"a, b"_s << u"A B"_s << QStringList{u"0-1|a b|0-1,3-4"_s};
        // After the hit at word 0 the search goes on at word 1, not behind the hit, so the middle
        // a belongs to both hits.
        QTest::newRow("overlapping hits")
            << u"a a a"_s << u"a a"_s << QStringList{u"0-1|a a|0-1,2-3"_s, u"1-2|a a|2-3,4-5"_s};
        // The zero-width non-joiner reads as a space or as nothing, in the
        // text and in the query; the text's words stay split at it.
        const QString miShavad = u"\u0645\u06CC\u200C\u0634\u0648\u062F"_s; // with a non-joiner
        const QString miShavadJoined = u"\u0645\u06CC\u0634\u0648\u062F"_s;
        const QString miShavadSpaced = u"\u0645\u06CC \u0634\u0648\u062F"_s;
        // A space and a non-joiner both take one unit, so this one hit serves the compound and the
        // spaced text: units 0-2 and 3-6, with the gap at unit 2.
        const QStringList compoundHit{u"0-1|\u0645\u06CC \u0634\u0648\u062F|0-2,3-6"_s};
        QTest::newRow("non-joiner: text compound, query with the non-joiner")
            << miShavad << miShavad << compoundHit;
        QTest::newRow("non-joiner: text compound, query with a space")
            << miShavad << miShavadSpaced << compoundHit;
        QTest::newRow("non-joiner: text compound, query joined") << miShavad << miShavadJoined << compoundHit;
        QTest::newRow("non-joiner: text spaced, query with the non-joiner")
            << miShavadSpaced << miShavad << compoundHit;
        // Here the text is one word, so the hit has one position of five units. The query's
        // non-joiner must be read as nothing to reach it.
        QTest::newRow("non-joiner: text joined, query with the non-joiner")
            << miShavadJoined << miShavad << QStringList{u"0-0|\u0645\u06CC\u0634\u0648\u062F|0-5"_s};
        // The freedom belongs to the non-joiner alone. A real space in the text, or in the query
        // as in the next row, keeps its meaning.
        QTest::newRow("non-joiner: a space is never nothing")
            << miShavadSpaced << miShavadJoined << QStringList{};
        QTest::newRow("non-joiner: nothing is never a space")
            << miShavadJoined << miShavadSpaced << QStringList{};
        QTest::newRow("non-joiner: one part of a compound")
            << miShavad << u"\u0634\u0648\u062F"_s << QStringList{u"1-1|\u0634\u0648\u062F|3-6"_s};
        // The query runs over the non-joiner but stops after the first letter behind it. No
        // reading of the compound has a word ending there, so nothing is found.
        QTest::newRow("non-joiner: a query word is still a whole word")
            << miShavad << u"\u0645\u06CC\u0634"_s << QStringList{};
        // Two query words cover three text words, so the hit ends at word 2. The second word
        // starts at 6 and has a mark, hence 6-9; the non-joiner is unit 9, and the full stop at 15
        // stays outside.
        QTest::newRow("non-joiner: in a phrase, with marks")
            << u"\u0627\u0646\u062C\u0627\u0645 \u0645\u0650\u06CC\u200C\u0634\u064E\u0648\u064E\u062F."_s
            << u"\u0627\u0646\u062C\u0627\u0645 \u0645\u06CC\u0634\u0648\u062F"_s
            << QStringList{
                   u"0-2|\u0627\u0646\u062C\u0627\u0645 \u0645\u0650\u06CC \u0634\u064E\u0648\u064E\u062F"
                   u"|0-5,6-9,10-15"_s};
        const QString alayhisSalam = u"\u0639\u0644\u06CC\u0647\u200C\u0627\u0644\u0633\u0644\u0627\u0645"_s;
        QTest::newRow("non-joiner: honorific typed with it")
            << u"\u0627\u0645\u0627\u0645 \u062D\u0633\u06CC\u0646 "_s + alayhisSalam
                + u" \u0641\u0631\u0645\u0648\u062F"_s
            << alayhisSalam
            << QStringList{
                   u"2-3|\u0639\u0644\u06CC\u0647 \u0627\u0644\u0633\u0644\u0627\u0645|10-14,15-21"_s};
        // Two non-joiners in one compound: each reads on its own.
        const QString beRuzResani
            = u"\u0628\u0647\u200C\u0631\u0648\u0632\u200C\u0631\u0633\u0627\u0646\u06CC"_s;
        const QString beRuzResaniHit
            = u"0-2|\u0628\u0647 \u0631\u0648\u0632 \u0631\u0633\u0627\u0646\u06CC|0-2,3-6,7-12"_s;
        QTest::newRow("non-joiner: two in a compound, all joined")
            << beRuzResani << u"\u0628\u0647\u0631\u0648\u0632\u0631\u0633\u0627\u0646\u06CC"_s
            << QStringList{beRuzResaniHit};
        // The first non-joiner of the text is read as a space and the second as nothing within the
        // same hit. Reading them all one way would miss it.
        QTest::newRow("non-joiner: two in a compound, space then nothing")
            << beRuzResani << u"\u0628\u0647 \u0631\u0648\u0632\u0631\u0633\u0627\u0646\u06CC"_s
            << QStringList{beRuzResaniHit};
        // The hit may start in the middle of a compound, at word 1, as long as it starts at a
        // non-joiner.
        QTest::newRow("non-joiner: two in a compound, a part of it joined")
            << beRuzResani << u"\u0631\u0648\u0632\u0631\u0633\u0627\u0646\u06CC"_s
            << QStringList{u"1-2|\u0631\u0648\u0632 \u0631\u0633\u0627\u0646\u06CC|3-6,7-12"_s};
        // The text has a real space first, so the query's non-joiner has to be read as a space;
        // read as nothing it would give one long word the text does not have.
        QTest::newRow("non-joiner: query compound over two text words and a joined one")
            << u"\u0628\u0647 \u0631\u0648\u0632\u0631\u0633\u0627\u0646\u06CC"_s
            << u"\u0628\u0647\u200C\u0631\u0648\u0632\u0631\u0633\u0627\u0646\u06CC"_s
            << QStringList{u"0-1|\u0628\u0647 \u0631\u0648\u0632\u0631\u0633\u0627\u0646\u06CC|0-2,3-11"_s};
        // The rarer word proposes the place; the joined word before it
        // spans two text words.
        QTest::newRow("non-joiner: joined word before a rarer one")
            << u"a\u200Cb c a\u200Cb d a\u200Cb e"_s << u"ab c"_s << QStringList{u"0-2|a b c|0-1,2-3,4-5"_s};
        // The mirror of the row before: now the text is spaced at the hit and the query holds the
        // non-joiner. The letter c occurs once, while a and b occur three times.
        QTest::newRow("non-joiner: spaced words before a rarer one")
            << u"a b c a\u200Cb d a\u200Cb e"_s << u"a\u200Cb c"_s << QStringList{u"0-2|a b c|0-1,2-3,4-5"_s};
        // The space wins over the non-joiner next to it, so the two words cannot be read as one,
        // whichever way the non-joiner is taken.
        QTest::newRow("non-joiner beside a space is a space")
            << u"\u0645\u06CC\u200C \u0634\u0648\u062F"_s << miShavadJoined << QStringList{};
        QTest::newRow("non-joiner beside a space, query spaced")
            << u"\u0645\u06CC\u200C \u0634\u0648\u062F"_s << miShavadSpaced
            << QStringList{u"0-1|\u0645\u06CC \u0634\u0648\u062F|0-2,4-7"_s};
        // A non-joiner at either end of the query has no word on its other side, so it must not
        // add an empty word that would then match nothing.
        QTest::newRow("non-joiners at the query's ends")
            << miShavad << u"\u200C"_s + miShavad + u"\u200C "_s << compoundHit;
        // Such a query has no words at all and must give no hits, rather than match at each place.
        QTest::newRow("query of non-joiners") << miShavad << u"\u200C \u200C\u200C"_s << QStringList{};
        // The pair is read as one joint. It takes units 2 and 3, so the second word starts at 4
        // instead of 3.
        QTest::newRow("two non-joiners in a row in the text")
            << u"\u0645\u06CC\u200C\u200C\u0634\u0648\u062F"_s << miShavadJoined
            << QStringList{u"0-1|\u0645\u06CC \u0634\u0648\u062F|0-2,4-7"_s};
        // A lone vowel mark is a word with no letters: between spaces it
        // parts a phrase, joined by a non-joiner it reads as nothing.
        QTest::newRow("lone mark between spaces parts a phrase")
            << u"a \u064E b"_s << u"a b"_s << QStringList{};
        // The mark is word 1 and folds to nothing; joined to b it reads as b. The hit still counts
        // it, so the word indexes run 0-2 and there are three positions for two query words.
        QTest::newRow("lone mark joined to the next word")
            << u"a \u064E\u200Cb"_s << u"a b"_s << QStringList{u"0-2|a \u064E b|0-1,2-3,4-5"_s};
        QTest::newRow("lone mark inside a compound")
            << u"a\u200C\u064E\u200Cb"_s << u"ab"_s << QStringList{u"0-2|a \u064E b|0-1,2-3,4-5"_s};
        QTest::newRow("query of spaces") << u"a b"_s << u"   "_s << QStringList{};
        QTest::newRow("empty text") << QString() << u"a"_s << QStringList{};
        QTest::newRow("empty query") << u"a"_s << QString() << QStringList{};
        QTest::newRow("query longer than text") << u"a b"_s << u"a b c"_s << QStringList{};
        QTest::newRow("extra spaces in the query")
            << u"a b"_s << u"  a   b "_s << QStringList{u"0-1|a b|0-1,2-3"_s};
        const QString salam = u"\u0633\u0644\u0627\u0645"_s;
        QTest::newRow("arabic comma parts words") << salam + u"\u060C \u062F\u0646\u06CC\u0627"_s << salam
                                                  << QStringList{u"0-0|" + salam + u"|0-4"};
        // As with ASCII punctuation, a mark typed in the query stays in its
        // word, which then equals no word of the text.
        QTest::newRow("query with the arabic comma")
            << salam + u"\u060C x"_s << salam + u"\u060C"_s << QStringList{};
        // Arabic and Persian punctuation and the quotation marks of Persian
        // text part words as ASCII punctuation does, before and after.
        const QString donya = u"\u062F\u0646\u06CC\u0627"_s;
        // An entry of two units holds the opening form and then the closing one; a single unit is
        // used on both sides.
        const QList<std::pair<const char *, QString>> marks{{"arabic comma", u"\u060C"_s},
            {"arabic semicolon", u"\u061B"_s}, {"arabic question mark", u"\u061F"_s},
            {"arabic percent sign", u"\u066A"_s}, {"arabic decimal separator", u"\u066B"_s},
            {"arabic thousands separator", u"\u066C"_s}, {"arabic five pointed star", u"\u066D"_s},
            {"arabic full stop", u"\u06D4"_s}, {"arabic per mille", u"\u0609"_s},
            {"arabic per ten thousand", u"\u060A"_s}, {"arabic date separator", u"\u060D"_s},
            {"arabic triple dot", u"\u061E"_s}, {"ornate parentheses", u"\uFD3F"_s + u"\uFD3E"_s},
            {"guillemets", u"\u00AB"_s + u"\u00BB"_s}, {"single guillemets", u"\u2039"_s + u"\u203A"_s},
            {"double quotation marks", u"\u201C"_s + u"\u201D"_s}, {"low quotation mark", u"\u201E"_s},
            {"single quotation marks", u"\u2018"_s + u"\u2019"_s}, {"low single quotation mark", u"\u201A"_s},
            {"ascii quotation mark", u"\""_s}, {"ascii colon", u":"_s}};
        for (const auto &[name, mark] : marks) {
            // The opening form before the first word, the closing one (or
            // the same) after it: mark word mark word.
            const QString open = mark.first(1);
            // sliced(1) on a one-unit entry would give an empty string, and the two words would
            // run together into one, so the mark itself is taken again.
            const QString close = mark.size() > 1 ? mark.sliced(1) : mark;
            const QString text = open + salam + close + donya;
            // The opening mark is unit 0, so the four letters of the first word are 1-5, the
            // closing mark is unit 5 and the second word is 6-10.
            QTest::addRow("punctuation: %s", name)
                << text << salam + u' ' + donya
                << QStringList{u"0-1|"_s + salam + u' ' + donya + u"|1-5,6-10"_s};
        }
        QTest::newRow("punctuation: the development library's line")
            << u"\u067E\u0633 \u0627\u0632 \u0645\u0631\u06AF \u0645\u0639\u0627\u0648\u06CC\u0647\u060C \u06CC\u0632\u06CC\u062F"_s
            << u"\u0645\u0639\u0627\u0648\u06CC\u0647"_s
            << QStringList{u"3-3|\u0645\u0639\u0627\u0648\u06CC\u0647|10-16"_s};
        // The query is split at spaces and non-joiners but not at punctuation, so its first word
        // is "a," with the comma, while the text's first word is a.
        QTest::newRow("ascii punctuation stays in query words") << u"a, b"_s << u"a, b"_s << QStringList{};
        QTest::newRow("text starting with a line break")
            << u"\n"_s + salam << salam << QStringList{u"0-0|" + salam + u"|1-5"};
        // The letter U+00E9 is outside the word class and parts words as a comma would. It is unit
        // 3 and the space unit 4, so x is 5-6.
        QTest::newRow("accented letter separates")
            << u"caf\u00E9 x"_s << u"caf x"_s << QStringList{u"0-1|caf x|0-3,5-6"_s};
        QTest::newRow("accented letter separates 2")
            << u"caf\u00E9"_s << u"caf"_s << QStringList{u"0-0|caf|0-3"_s};
        QTest::newRow("persian digits are word units") << u"\u06F1\u06F2\u06F3 a"_s << u"\u06F1\u06F2\u06F3"_s
                                                       << QStringList{u"0-0|\u06F1\u06F2\u06F3|0-3"_s};
        // Quranic writing: the tatweel, the superscript alef and the
        // annotation signs are ignored and alef wasla reads as alef, on both
        // sides; the highlight still covers the whole word as written.
        QTest::newRow("tatweel is ignored") << u"\u06A9\u0640\u062A\u0627\u0628"_s << ketabPersian
                                            << QStringList{u"0-0|\u06A9\u0640\u062A\u0627\u0628|0-5"_s};
        QTest::newRow("superscript alef is ignored")
            << u"\u0631\u062D\u0645\u0670\u0646"_s << u"\u0631\u062D\u0645\u0646"_s
            << QStringList{u"0-0|\u0631\u062D\u0645\u0670\u0646|0-5"_s};
        // Seven units for four letters: the alef wasla, two lams and the heh, with three marks
        // among them.
        const QString allahQuranic = u"\u0671\u0644\u0644\u0651\u064E\u0647\u064F"_s;
        const QString allah = u"\u0627\u0644\u0644\u0647"_s;
        // The first word takes six units and the space one, so the second word starts at 7 and
        // ends at 14, marks included.
        QTest::newRow("alef wasla with marks, plain query") << u"\u0628\u0650\u0633\u0652\u0645\u0650 "_s
                + allahQuranic << allah << QStringList{u"1-1|"_s + allahQuranic + u"|7-14"_s};
        QTest::newRow("quranic query, plain text")
            << u"x "_s + allah << allahQuranic << QStringList{u"1-1|"_s + allah + u"|2-6"_s};
        // U+06DA and U+06E1 stand between letters and are skipped without splitting the word, so
        // there is one position over all six units.
        QTest::newRow("small high signs inside a word")
            << u"\u0639\u0644\u06DA\u06E1\u06CC\u0655"_s << u"\u0639\u0644\u06CC\u0655"_s
            << QStringList{u"0-0|\u0639\u0644\u06DA\u06E1\u06CC\u0655|0-6"_s};
        QTest::newRow("honorific sign and small waw")
            << u"\u0645\u062D\u0645\u062F\u0610\u06E5"_s << u"\u0645\u062D\u0645\u062F"_s
            << QStringList{u"0-0|\u0645\u062D\u0645\u062F\u0610\u06E5|0-6"_s};
        // U+0672 is a letter of its own here: the folding to bare alef covers certain forms, not
        // each letter that looks like an alef.
        QTest::newRow("other letters stay") << u"\u0672\u0644"_s << u"\u0627\u0644"_s << QStringList{};
        // The sign stands in the query, which is lower-cased without being cut to the word class.
        // In a text it would part words, because the class has no units outside ASCII and the
        // Arabic blocks.
        QTest::newRow("kelvin sign lower-cases to k")
            << u"1 k"_s << u"\u212A"_s << QStringList{u"1-1|k|2-3"_s};
        // Its full lower-case form is i followed by the combining dot U+0307, which is not the
        // single letter i.
        QTest::newRow("dotted capital I never matches i") << u"i"_s << u"\u0130"_s << QStringList{};
        // The pair takes units 1 and 2, so b starts at 3. Positions count UTF-16 units, not
        // characters.
        QTest::newRow("surrogate pair separates")
            << u"a\U0001F600b"_s << u"a b"_s << QStringList{u"0-1|a b|0-1,3-4"_s};
        // Digits and letters form one word together. The first word is 0-4, the comma and the
        // space take 4 and 5, and the second word is 6-10.
        QTest::newRow("digits and letters together")
            << u"A1b2, a1B2"_s << u"a1b2"_s << QStringList{u"0-0|A1b2|0-4"_s, u"1-1|a1B2|6-10"_s};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // A new locator has no words kept, so the first call below has to split the text itself,
        // and the later calls can use what it kept.
        TextSearchNormalizer locator;
        const QList<PhraseSearchResult> hits = locator.searchNormalized(text, query);
        QCOMPARE(describe(hits), expected);
        QVERIFY(positionsPointIntoText(text, hits));
        // The step-by-step path gives the same.
        QCOMPARE(describe(locator.searchNormalizedDirect(text, query)), expected);
        // And so does a second call on the kept words.
        QCOMPARE(describe(locator.searchNormalized(text, query)), expected);
        // The ranges alone: the same hits in the same order.
        QCOMPARE(locator.searchRanges(text, query), rangesOf(hits));
    }

    // A lone surrogate separates words on both paths, with the same ranges.
    void loneSurrogateSeparates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The surrogate at unit 1 parts a from b, which gives the words a, b, a at 0-1, 2-3 and
        // 4-5. The query matches the last two.
        QTest::newRow("high, then words")
            << u"a"_s + QChar(0xD800) + u"b a"_s << u"b a"_s << QStringList{u"1-2|b a|2-3,4-5"_s};
        QTest::newRow("between two words")
            << u"x"_s + QChar(0xD800) + u"y"_s << u"x y"_s << QStringList{u"0-1|x y|0-1,2-3"_s};
        QTest::newRow("low, in arabic")
            << u"\u0643\u062A\u0627\u0628"_s + QChar(0xDC00) << u"\u06A9\u062A\u0627\u0628"_s
            << QStringList{u"0-0|\u0643\u062A\u0627\u0628|0-4"_s};
    }
    void loneSurrogateSeparates()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        TextSearchNormalizer locator;
        QCOMPARE(describe(locator.searchNormalized(text, query)), expected);
        QCOMPARE(describe(locator.searchNormalizedDirect(text, query)), expected);
    }

    // The fold the kept words use, one unit at a time, is the locator's
    // fold of whole words, for every unit of the word class.
    void unitFoldIsTheWordFold()
    {
        TextSearchNormalizer locator;
        int checked = 0;
        // The counter is wider than 16 bits: a char16_t would wrap from 0xFFFF to 0 and the loop
        // would never end.
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            const char16_t u = char16_t(c);
            const QString one(QChar{u});
            // A unit belongs to the word class when a text made of it alone splits into one word.
            const bool inClass = !TextSearchNormalizer::_splitTextWithPositions(one).isEmpty();
            QCOMPARE(PhraseIndex::isWordUnit(u), inClass);
            if (!inClass)
                continue;
            const char16_t f = PhraseIndex::foldWordUnit(u);
            // A fold of 0 means that the unit is ignored, which corresponds to an empty folded
            // word. Any other unit must fold to exactly one unit, since the kept words are folded
            // unit by unit.
            QCOMPARE(f == 0 ? QString() : QString(QChar{f}), locator._normalizeText(one));
            ++checked;
        }
        // The Arabic blocks (256 + 48 + 96 + 688 + 144 units) without their
        // 15 punctuation marks, and 62 ASCII.
        QCOMPARE(checked, 256 + 48 + 96 + 688 + 144 - 15 + 62);
    }

    // Random texts and queries: the kept words give what the step-by-step
    // algorithm gives, hit for hit.
    void agreesWithStepByStep()
    {
        // Besides letters and marks, the list holds units at the edges of the word class: U+05FF
        // and U+0700 lie just outside one Arabic block, @ and [ just outside the capitals. The
        // space appears three times to keep words short and numerous.
        const QList<char16_t> alphabet{u'a', u'A', u'b', u'B', u'1', u' ', u' ', u' ', u',', u'\n', 0x200C,
            0x0643, 0x06A9, 0x064A, 0x06CC, 0x0649, 0x0627, 0x0623, 0x0625, 0x0622, 0x064E, 0x0651, 0x0652,
            0x064B, 0x060C, 0x0640, 0x0670, 0x05FF, 0x0700, 0x074F, 0x0780, 0x08A0, 0x0900, 0xFB50, 0xFDFF,
            0xFE00, 0xFE70, 0xFEFF, 0xFF00, u'@', u'[', u'`', u'{', 0x00E9, 0x212A};
        // The seed is fixed, so each run makes the same texts and a failure can be repeated.
        QRandomGenerator rng(20240501);
        auto randomText = [&](int length) {
            QString s;
            for (int i = 0; i < length; ++i)
                s.append(QChar(alphabet.at(int(rng.bounded(alphabet.size())))));
            return s;
        };
        TextSearchNormalizer reused;
        int nonEmpty = 0;
        for (int round = 0; round < 300; ++round) {
            // The length is 1 to 399 and never 0, so the bounded() call on the text's size below
            // has a valid range.
            const QString text = randomText(int(rng.bounded(1, 400)));
            for (int q = 0; q < 20; ++q) {
                QString query;
                const int pick = int(rng.bounded(3));
                if (pick == 0) { // words cut from the text, so that hits occur
                    const int from = int(rng.bounded(text.size()));
                    // The cut may start or end inside a word or on a separator, which yields
                    // partial words as well as hits; mid() stops at the end of the text.
                    query = text.mid(from, int(rng.bounded(1, 12)));
                } else if (pick == 1) {
                    query = randomText(int(rng.bounded(1, 6)));
                } else {
                    // Words are taken as written, with their marks, and joined by a space whatever
                    // separated them in the text. When the text has no words the query stays
                    // empty, and that case is compared too.
                    const auto words = TextSearchNormalizer::_splitTextWithPositions(text);
                    if (!words.isEmpty()) {
                        const int w = int(rng.bounded(words.size()));
                        query = words.at(w).text;
                        if (w + 1 < words.size())
                            query += u' ' + words.at(w + 1).text;
                    }
                }
                // The direct result comes from a new object, while the other one keeps its words
                // over the twenty queries of a round and must notice the new text of the next.
                const auto direct = TextSearchNormalizer().searchNormalizedDirect(text, query);
                const auto kept = reused.searchNormalized(text, query);
                if (kept != direct) {
                    // The inputs are printed before the comparison, because a failing QCOMPARE
                    // leaves the function at once.
                    qWarning() << "text" << text << "query" << query;
                    QCOMPARE(describe(kept), describe(direct));
                }
                if (reused.searchRanges(text, query) != rangesOf(direct)) {
                    qWarning() << "text" << text << "query" << query;
                    QCOMPARE(reused.searchRanges(text, query), rangesOf(direct));
                }
                nonEmpty += direct.isEmpty() ? 0 : 1;
            }
        }
        // Of 6000 queries more than 1000 must find something; two paths that both return nothing
        // would otherwise pass.
        QVERIFY(nonEmpty > 1000); // the rounds did exercise hits
    }

    // What a reader highlights: from the first letter of the first word to
    // the last of the last, a whole compound when the query spells it.
    void highlightRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("highlighted");
        const QString before = u"\u067E\u0633 \u0627\u0632 \u0622\u0646 "_s; // three words and a space
        const QString after = u" \u06AF\u0641\u062A"_s;
        const QString compound = u"\u0645\u06CC\u200C\u0634\u0648\u062F"_s;
        const QString spaced = u"\u0645\u06CC \u0634\u0648\u062F"_s;
        const QString joined = u"\u0645\u06CC\u0634\u0648\u062F"_s;
        // The number in the row name is the place in the list: 0 for the non-joiner, 1 for the
        // space, 2 for the joined spelling. The highlighted text is the same for the three.
        for (const QString &query : {compound, spaced, joined})
            QTest::addRow("compound, query %d", int(QStringList{compound, spaced, joined}.indexOf(query)))
                << before + compound + after << query << compound;
        QTest::newRow("spaced text, compound query") << before + spaced + after << compound << spaced;
        QTest::newRow("joined text, compound query") << before + joined + after << compound << joined;
        QTest::newRow("compound ending a phrase")
            << before + compound + after << u"\u0622\u0646 \u0645\u06CC\u0634\u0648\u062F"_s
            << u"\u0622\u0646 "_s + compound;
        // The comma stands between the two matched words, so it lies inside the highlight although
        // the query does not have it.
        QTest::newRow("compound starting a phrase, comma after") << before + compound + u"\u060C"_s
                + after << compound + u" \u06AF\u0641\u062A"_s << compound + u"\u060C \u06AF\u0641\u062A"_s;
    }
    void highlightRange()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, highlighted);
        const qsizetype at = text.indexOf(highlighted);
        QVERIFY(at >= 0);
        // A list of one range: the phrase must be found exactly once, at its first occurrence in
        // the text, with the end just behind its last unit.
        const QList<std::pair<int, int>> expected{{int(at), int(at + highlighted.size())}};
        TextSearchNormalizer locator;
        QCOMPARE(locator.searchRanges(text, query), expected);
        QCOMPARE(rangesOf(locator.searchNormalizedDirect(text, query)), expected);
    }

    // Short random Persian-like texts and queries with non-joiners, marks
    // and punctuation, against the rule read literally: every way of reading
    // each non-joiner of the text and of the query as a space or as nothing,
    // each searched word by word. Both paths must give exactly its hits.
    void nonJoinerReadings()
    {
        // The letters are few, so that short random words repeat and chance hits happen.
        const QList<char16_t> letters{0x0645, 0x06CC, 0x0634, 0x0648, 0x062F, 0x0627, 0x0628};
        const QList<char16_t> others{0x200C, 0x200C, 0x200C, u' ', u' ', 0x060C, 0x061F, 0x00AB, 0x00BB,
            0x064E, 0x0640, 0x064A, 0x0643, u'\n'};
        QRandomGenerator rng(20240611);
        auto pick
            = [&](const QList<char16_t> &from) { return QChar(from.at(int(rng.bounded(from.size())))); };
        auto randomText = [&](int length) {
            QString s;
            // About one unit in three comes from the second list, and three of its fourteen
            // entries are the non-joiner, so roughly one unit in fourteen is a non-joiner.
            for (int i = 0; i < length; ++i)
                s.append(rng.bounded(3) == 0 ? pick(others) : pick(letters));
            return s;
        };
        // Words that recur, some far more often than others, parted by
        // non-joiners, spaces, punctuation or nothing: so that joined and
        // split words meet rarer and commoner neighbours.
        const QStringList syllables{u"\u0645\u06CC"_s, u"\u0634\u0648\u062F"_s, u"\u0628"_s,
            u"\u0627\u064E\u0633"_s, u"\u062F\u0627"_s, u"\u064E"_s, u"\u0643\u0627"_s};
        // The empty gap glues two syllables into one word, and the doubled non-joiner and the one
        // before a space bring in the special cases of the search table.
        const QStringList gaps{u"\u200C"_s, u"\u200C"_s, u"\u200C"_s, u" "_s, u" "_s, u" "_s, u" "_s,
            u"\u060C "_s, u"\u00AB"_s, QString(), u"\u200C\u200C"_s, u"\u200C "_s};
        auto syllableText = [&](int count) {
            QString s;
            for (int i = 0; i < count; ++i) {
                // The smaller of two draws favours the front of the list: of seven syllables the
                // first comes up 13 times in 49 and the last once in 49.
                const int skewed
                    = std::min(int(rng.bounded(syllables.size())), int(rng.bounded(syllables.size())));
                s += syllables.at(skewed) + gaps.at(int(rng.bounded(gaps.size())));
            }
            return s;
        };
        // The hits (first word, last word) of every reading, by the plain
        // word-by-word comparison.
        TextSearchNormalizer folder;
        // Builds the expected answer by trying each combination of readings of the text and of the
        // query. It uses the locator's splitting and folding but none of its searching, so it can
        // judge both search paths.
        auto literalHits = [&](const QString &text, const QString &query) {
            const QList<NormalizedWord> words
                = folder._normalizeTextWords(TextSearchNormalizer::_splitTextWithPositions(text));
            // The indexes of the words whose gap to the next word may also be read as nothing.
            QList<int> soft;
            for (int k = 0; k < words.size(); ++k)
                if (words.at(k).joinsNext)
                    soft.append(k);
            QList<qsizetype> queryJoiners;
            for (qsizetype c = 0; c < query.size(); ++c)
                if (query.at(c).unicode() == 0x200C)
                    queryJoiners.append(c);
            // Several readings can give the same hit, and the set keeps it once. It also sorts by
            // first and then last word, which is the order the search must return.
            std::set<std::pair<int, int>> hits;
            // Bit b of the number says how non-joiner b is read: 1 as nothing, 0 as a space. Two
            // non-joiners give the four readings 0 to 3.
            for (int qm = 0; qm < (1 << queryJoiners.size()); ++qm) {
                QString reading = query;
                // Goes from the last non-joiner to the first, because replacing one by nothing
                // shortens the string and would shift the places noted for those behind it.
                for (qsizetype b = queryJoiners.size() - 1; b >= 0; --b)
                    reading.replace(queryJoiners.at(b), 1, (qm >> b) & 1 ? QString() : u" "_s);
                const QStringList queryWords = folder._normalizeText(reading).split(u' ', Qt::SkipEmptyParts);
                // A reading without words would match at each group, since the comparison below
                // starts out as true; it has to be left out.
                if (queryWords.isEmpty())
                    continue;
                for (int tm = 0; tm < (1 << soft.size()); ++tm) {
                    // Groups of words read as one: (text, first and last word with letters).
                    struct Group
                    {
                        QString text;
                        // Stays -1 while the group has no word with letters, as for a lone mark.
                        int first = -1;
                        int last = -1;
                    };
                    QList<Group> groups;
                    bool joined = false;
                    // Starts a new group unless the gap before the word is read as nothing in this
                    // reading. Take a, a lone mark and b, with the mark joined to b: read as
                    // nothing, the groups are a and b; read as a space, an empty group stands
                    // between them and the query a b fails.
                    for (int k = 0; k < words.size(); ++k) {
                        if (!joined)
                            groups.append(Group{});
                        Group &g = groups.last();
                        g.text += words.at(k).normalized;
                        if (!words.at(k).normalized.isEmpty()) {
                            // Words that fold to nothing are passed over, so a hit does not begin
                            // or end on a lone mark that is merely joined to its word.
                            g.first = g.first < 0 ? k : g.first;
                            g.last = k;
                        }
                        // Gives the bit of this gap, or -1 when the gap is not a non-joiner and
                        // must stay a break.
                        const qsizetype b = soft.indexOf(k);
                        joined = b >= 0 && ((tm >> b) & 1);
                    }
                    // Written as a sum so that a query with more words than there are groups
                    // simply gives no round of the loop.
                    for (qsizetype g = 0; g + queryWords.size() <= groups.size(); ++g) {
                        bool match = true;
                        for (qsizetype w = 0; w < queryWords.size() && match; ++w)
                            match = groups.at(g + w).text == queryWords.at(w);
                        // A matching group equals a query word that is not empty, so its first and
                        // last are set and no -1 gets into the result.
                        if (match)
                            hits.insert({groups.at(g).first, groups.at(g + queryWords.size() - 1).last});
                    }
                }
            }
            return QList<std::pair<int, int>>(hits.begin(), hits.end());
        };
        auto wordSpans = [](const QList<PhraseSearchResult> &results) {
            QList<std::pair<int, int>> out;
            for (const PhraseSearchResult &r : results)
                out.append({r.startWordIndex, r.endWordIndex});
            return out;
        };
        int nonEmpty = 0;
        int throughJoiners = 0;
        TextSearchNormalizer reused;
        for (int round = 0; round < 800; ++round) {
            // Odd rounds take loose random units, even rounds the recurring syllables.
            const QString text
                = round % 2 ? randomText(int(rng.bounded(1, 60))) : syllableText(int(rng.bounded(1, 20)));
            // The work doubles with each non-joiner. Nine in the text and four in the query allow
            // at most 512 times 16, or 8192, pairs of readings for one query.
            if (text.count(QChar(0x200C)) > 9)
                continue;
            const auto words = TextSearchNormalizer::_splitTextWithPositions(text);
            for (int q = 0; q < 8; ++q) {
                QString query;
                if (q % 2 == 0 && !words.isEmpty()) {
                    // One to three words of the text, each gap made a
                    // space, a non-joiner or nothing.
                    const int w = int(rng.bounded(words.size()));
                    query = words.at(w).text;
                    // The upper bound is drawn anew at each test of the condition, so the length
                    // of the query is decided step by step.
                    for (int k = w + 1; k < std::min<int>(w + int(rng.bounded(1, 5)), words.size()); ++k) {
                        const int gap = int(rng.bounded(3));
                        query += (gap == 0 ? u" "_s : gap == 1 ? u"\u200C"_s : QString()) + words.at(k).text;
                    }
                } else {
                    query = randomText(int(rng.bounded(1, 8)));
                    if (query.count(QChar(0x200C)) > 4)
                        continue;
                }
                const QList<std::pair<int, int>> expected = literalHits(text, query);
                const auto direct = TextSearchNormalizer().searchNormalizedDirect(text, query);
                const auto kept = reused.searchNormalized(text, query);
                // First the step-by-step path is held against the literal rule, then the kept
                // words against the step-by-step path, so a failure shows which of the two went
                // wrong.
                if (wordSpans(direct) != expected || kept != direct) {
                    qWarning() << "text" << text << "query" << query;
                    QCOMPARE(wordSpans(direct), expected);
                    QCOMPARE(describe(kept), describe(direct));
                }
                QCOMPARE(reused.searchRanges(text, query), rangesOf(direct));
                nonEmpty += direct.isEmpty() ? 0 : 1;
                for (const PhraseSearchResult &hit : direct) {
                    // Looks at the gaps inside the hit only; the gap behind its last word is not
                    // part of it, hence the strict comparison.
                    for (int k = hit.startWordIndex; k < hit.endWordIndex; ++k)
                        throughJoiners += words.at(k).joinsNext ? 1 : 0;
                }
            }
        }
        // The rounds did find hits, and hits across non-joiners.
        QVERIFY(nonEmpty > 500);
        // Without this the test could pass on hits that never cross a non-joiner, the very case it
        // is for.
        QVERIFY(throughJoiners > 200);
    }

    // The words of the development library that a reader searches for
    // where they stand: beside Arabic punctuation and written with a
    // non-joiner.
    void developmentLibrary_data()
    {
        QTest::addColumn<bool>("book");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("written"); // as the text has it, the word first
        QTest::addColumn<int>("length"); // the highlighted units of `written`
        const QString karbala
            = u"\u0627\u0632 \u0645\u062F\u06CC\u0646\u0647 \u062A\u0627 \u06A9\u0631\u0628\u0644\u0627"_s;
        // The length of 6 covers the word and leaves out the comma behind it. The word after the
        // comma serves to find this place in the text.
        QTest::newRow("before an arabic comma")
            << false << karbala << u"\u0645\u0639\u0627\u0648\u06CC\u0647"_s
            << u"\u0645\u0639\u0627\u0648\u06CC\u0647\u060C \u06CC\u0632\u06CC\u062F"_s << 6;
        const QString alayhisSalam = u"\u0639\u0644\u06CC\u0647\u200C\u0627\u0644\u0633\u0644\u0627\u0645"_s;
        // Four letters, the non-joiner and six letters make 11 units; the word that follows is
        // again there to find the place.
        QTest::newRow("honorific with a non-joiner")
            << false << karbala << alayhisSalam << alayhisSalam + u" \u0628\u06CC\u0639\u062A"_s << 11;
        const QString stories
            = u"\u0642\u0635\u0647\u200C\u0647\u0627\u06CC \u067E\u06CC\u0627\u0645\u0628\u0631\u0627\u0646 "
              u"\u062F\u0631 \u0622\u06CC\u0646\u0647\u0654 \u0642\u0631\u0622\u0646"_s;
        QTest::newRow("in a book, before an arabic comma")
            << true << stories << u"\u067E\u0631\u0633\u06CC\u062F"_s
            << u"\u067E\u0631\u0633\u06CC\u062F\u060C \u067E\u0627\u0633\u062E"_s << 5;
        const QString resurrection
            = u"\u0645\u0639\u0627\u062F \u062C\u0633\u0645\u0627\u0646\u06CC \u0648 \u0631\u0648\u062D\u0627\u0646\u06CC"_s;
        const QString miShavad = u"\u0645\u06CC\u200C\u0634\u0648\u062F"_s;
        const QString written = u"\u062D\u0627\u0636\u0631 "_s + miShavad;
        // The highlight is four letters, a space and the six units of the compound, 11 in all. The
        // next two rows type the compound differently and must highlight the same units.
        QTest::newRow("compound, typed with the non-joiner")
            << false << resurrection << u"\u062D\u0627\u0636\u0631 "_s + miShavad << written << 11;
        QTest::newRow("compound, typed with a space")
            << false << resurrection << u"\u062D\u0627\u0636\u0631 \u0645\u06CC \u0634\u0648\u062F"_s
            << written << 11;
        QTest::newRow("compound, typed joined")
            << false << resurrection << u"\u062D\u0627\u0636\u0631 \u0645\u06CC\u0634\u0648\u062F"_s
            << written << 11;
    }
    void developmentLibrary()
    {
        QFETCH(bool, book);
        QFETCH(QString, title);
        QFETCH(QString, query);
        QFETCH(QString, written);
        QFETCH(int, length);
        const QString database = qEnvironmentVariable("VELORIN_BINARY_DIR") + u"/content/qelna.db"_s;
        // The database is a build product, so without it the test is skipped and not failed.
        if (!QFile::exists(database))
            QSKIP("the development database is not built (target velorin_content_db)");
        TestEnv env;
        // The asset path and the directory are set before the reset and before instance() is asked
        // to run a query; keep this order.
        DatabaseInitializerSqlite3::setAssetPath(database);
        DatabaseInitializerSqlite3::setDatabasesDirectory(env.filePath(u"databases"_s));
        DatabaseHelper::resetForTesting();
        // The lambda holds copies of book and title because the query gives a future and may run
        // after this statement has ended. No matching row gives an empty string, which is checked
        // below.
        auto read = DatabaseHelper::instance().run<QString>([book, title](sqlite3 *db) {
            const auto rows = Sql::query(db,
                book
                    ? u"SELECT c.Text AS t FROM BookContent c JOIN Book b ON b.Id = c.BookId WHERE b.Name = ?"_s
                    : u"SELECT Body AS t FROM Post WHERE Title = ?"_s,
                {title});
            return rows.isEmpty() ? QString() : rows.first().value(u"t"_s).toString();
        });
        QVERIFY(waitForFuture(read));
        // Comes after the wait, so no query is still running; the text itself is held by the
        // future and can be read afterwards.
        FixtureDatabase::uninstall();
        const QString text = read.result();
        QVERIFY(!text.isEmpty());
        const qsizetype at = text.indexOf(written);
        QVERIFY(at >= 0);

        TextSearchNormalizer locator;
        const QList<std::pair<int, int>> ranges = locator.searchRanges(text, query);
        // Looks for the one range among the hits instead of comparing the whole list, because the
        // word may occur elsewhere in the text too.
        QVERIFY2(ranges.contains(std::pair<int, int>(int(at), int(at) + length)),
            qPrintable(QString::number(ranges.size()) + u" hits"_s));
        QCOMPARE(rangesOf(locator.searchNormalizedDirect(text, query)), ranges);
    }

    void followsTheTextGiven()
    {
        TextSearchNormalizer locator;
        QString text = u"one two"_s;
        // A new locator keeps nothing; the words are made by the first search and not before.
        QVERIFY(!locator.hasIndexFor(text));
        QCOMPARE(locator.searchNormalized(text, u"two"_s).size(), 1);
        QVERIFY(locator.hasIndexFor(text));
        // A changed copy of the same text: the kept words must not be reused.
        text[4] = u'x';
        // The change turns "one two" into "one xwo". The length stays 7, so a check of the length
        // alone would wrongly take the kept words for current.
        QVERIFY(!locator.hasIndexFor(text));
        QCOMPARE(locator.searchNormalized(text, u"two"_s).size(), 0);
        QCOMPARE(locator.searchNormalized(text, u"xwo"_s).size(), 1);
        // An equal text in another buffer.
        const QString other = QStringList{u"one"_s, u"xwo"_s}.join(u' ');
        QCOMPARE(
            describe(locator.searchNormalized(other, u"one xwo"_s)), QStringList{u"0-1|one xwo|0-3,4-7"_s});
        // The word one was in the previous text; finding it here would mean that old words were
        // still in use.
        QCOMPARE(locator.searchNormalized(u"three"_s, u"one"_s).size(), 0);
    }

    void indexBuiltInBackground()
    {
        const QString text
            = u"\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650 "
              u"\u0627\u0644\u0631\u0651\u064E\u062D\u0652\u0645\u064E\u0670\u0646\u0650"_s;
        // The index is built from the text alone and handed to the locator afterwards, in place of
        // the one its first search would make.
        auto future = PhraseIndex::buildInBackground(text);
        future.waitForFinished();
        TextSearchNormalizer locator;
        locator.setIndex(future.result());
        const QString query = u"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647"_s;
        QCOMPARE(describe(locator.searchNormalized(text, query)),
            describe(locator.searchNormalizedDirect(text, query)));
        // Guards the comparison above, which two empty results would also satisfy.
        QCOMPARE(locator.searchNormalized(text, query).size(), 1);
    }

    // A fully vowelled Quranic passage of the development content, found by
    // unvowelled queries typed with Persian letters (keheh, Farsi yeh, bare
    // alef). The expected ranges come from the verse as the source writes
    // it, split at its spaces, placed where the verse stands in the text.
    void quranicPassage_data()
    {
        QTest::addColumn<bool>("fromDatabase");
        QTest::addColumn<int>("verseNumber");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("firstWord"); // index among the verse's own words
        QTest::addColumn<int>("wordCount");
        // Each query runs on the two bare verses and on a whole post that quotes them, where the
        // verse stands at some other offset.
        for (const bool db : {false, true}) {
            const char *where = db ? "post in the database: " : "source verses: ";
            QTest::addRow("%skeheh and farsi yeh", where)
                << db << 24 << u"\u06A9\u0645\u0627 \u0631\u0628\u06CC\u0627\u0646\u06CC"_s << 9 << 2;
            QTest::addRow("%skeheh, two words", where)
                << db << 23 << u"\u06A9\u0644\u0627\u0647\u0645\u0627 \u0641\u0644\u0627"_s << 14 << 2;
            QTest::addRow("%shamza-below alef and yeh", where)
                << db << 23 << u"\u0627\u06CC\u0627\u0647"_s << 5 << 1;
        }
    }
    void quranicPassage()
    {
        QFETCH(bool, fromDatabase);
        QFETCH(int, verseNumber);
        QFETCH(QString, query);
        QFETCH(int, firstWord);
        QFETCH(int, wordCount);

        const QString verse23 = verse(17, 23);
        const QString verse24 = verse(17, 24);
        QVERIFY(!verse23.isEmpty() && !verse24.isEmpty());
        // The line break parts words like a space, so the last word of one verse does not merge
        // with the first of the next.
        QString text = verse23 + u'\n' + verse24;
        if (fromDatabase) {
            const QString database = qEnvironmentVariable("VELORIN_BINARY_DIR") + u"/content/qelna.db"_s;
            if (!QFile::exists(database))
                QSKIP("the development database is not built (target velorin_content_db)");
            TestEnv env;
            DatabaseInitializerSqlite3::setAssetPath(database);
            DatabaseInitializerSqlite3::setDatabasesDirectory(env.filePath(u"databases"_s));
            DatabaseHelper::resetForTesting();
            // The post of the Persian content that quotes 17:23-24.
            QFile source(sourcePath(u"content/fa/posts/family-elderly/01-nikoo-be-valedein.txt"_s));
            QVERIFY(source.open(QIODevice::ReadOnly));
            // The title is what follows the first seven characters of the file's first line, once
            // the line end is trimmed.
            const QString title = QString::fromUtf8(source.readLine()).trimmed().mid(7);
            // Returns -1 when no post has this title; the details are then asked for under that
            // id, and the check for a value below decides.
            auto id = DatabaseHelper::instance().run<qint64>([title](sqlite3 *db) {
                const auto rows = Sql::query(db, u"SELECT Id FROM Post WHERE Title = ?"_s, {title});
                return rows.isEmpty() ? qint64(-1) : rows.first().value(u"Id"_s).toLongLong();
            });
            QVERIFY(waitForFuture(id));
            auto post = DatabaseHelper::instance().getPostDetailsById(id.result());
            QVERIFY(waitForFuture(post));
            FixtureDatabase::uninstall();
            // Must stand before the arrow below, which needs an optional that holds a value.
            QVERIFY(post.result().has_value());
            text = post.result()->Body;
        }

        const QString verseText = verseNumber == 23 ? verse23 : verse24;
        // An exact search, marks included: the post has to quote the verse unit for unit as the
        // source file writes it, or the expected offsets would mean nothing.
        const qsizetype verseAt = text.indexOf(verseText);
        QVERIFY(verseAt >= 0);
        const QStringList verseWords = verseText.split(u' ');
        int offset = int(verseAt);
        // Adds the length of each earlier word plus one for its space. split() keeps empty parts,
        // so the sum would stay right even with two spaces in a row.
        for (int w = 0; w < firstWord; ++w)
            offset += int(verseWords.at(w).size()) + 1;
        QStringList expectedRanges;
        QStringList matched;
        for (int w = firstWord; w < firstWord + wordCount; ++w) {
            // The expected range covers the word with its marks, so it is longer than the
            // unvowelled query word that finds it.
            expectedRanges.append(
                QString::number(offset) + u'-' + QString::number(offset + verseWords.at(w).size()));
            matched.append(verseWords.at(w));
            offset += int(verseWords.at(w).size()) + 1;
        }

        TextSearchNormalizer locator;
        const QList<PhraseSearchResult> hits = locator.searchNormalized(text, query);
        // Exactly one hit also shows that the other verse and the rest of the post do not match by
        // accident.
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().matchedText, matched.join(u' '));
        QStringList ranges;
        for (const WordPosition &p : hits.first().positions)
            ranges.append(QString::number(p.start) + u'-' + QString::number(p.end));
        QCOMPARE(ranges, expectedRanges);
        // The vowelled words really carry marks, and the query none.
        QVERIFY(matched.join(QString()).contains(QChar(0x064E)));
        // Compares the hits as whole objects, not their descriptions.
        QCOMPARE(locator.searchNormalizedDirect(text, query), hits);
    }

    void textForms()
    {
        const WordPosition p{u"\u06A9\u062A\u0627\u0628"_s, 3, 7};
        // The form is the word in quotes and then a Persian label with start and end, 3-7, in
        // parentheses.
        QCOMPARE(p.toString(), u"\"\u06A9\u062A\u0627\u0628\" (\u0645\u0648\u0642\u0639\u06CC\u062A: 3-7)"_s);
        PhraseSearchResult r;
        r.matchedText = u"a b"_s;
        r.positions = {WordPosition{u"a"_s, 0, 1}, WordPosition{u"b"_s, 3, 4}};
        // The word indexes differ from the character ranges on purpose: the text form has to show
        // 4-5, and not 0-1 or 3-4 from the positions.
        r.startWordIndex = 4;
        r.endWordIndex = 5;
        QCOMPARE(r.toString(),
            u"\u0639\u0628\u0627\u0631\u062A: \"a b\", \u0645\u0648\u0642\u0639\u06CC\u062A: 4-5"_s);
    }
};

QTEST_GUILESS_MAIN(TestTextSearchNormalizer)
#include "tst_text_search_normalizer.moc"
