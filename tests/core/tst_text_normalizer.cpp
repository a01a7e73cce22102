/*
 * Pins how text is folded for the search and how stop words are dropped for English, Arabic and
 * Persian. Tests come in pairs: the _data slot fills a table, and Qt Test then runs the slot of
 * the same name once per row, which fetches the columns by name and compares the result with the
 * expected one. Two foldings are kept apart here: normalize lower-cases and strips vowel marks,
 * while normalizeArabicToPersian changes letters and drops non-joiners. The stop word rows match
 * whole words, with no letter folding first.
 */
#include "helper/stop_words_arabic.h"
#include "helper/stop_words_english.h"
#include "helper/stop_words_manager.h"
#include "helper/stop_words_persian.h"
#include "helper/text_normalizer.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Folding and stop words of the search. Texts are written with \u escapes
// where an invisible or look-alike character matters.
class TestTextNormalizer : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("latin case") << u"The Prophet"_s << u"the prophet"_s;
        QTest::newRow("shadda and vowels")
            << u"\u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F\u064C"_s << u"\u0645\u062D\u0645\u062F"_s;
        // The eight marks U+064B to U+0652 go, ten units in and two out; the next row shows that
        // U+0653 and U+0654, right after them, stay.
        QTest::newRow("every mark, nothing else")
            << u"\u0628\u064B\u064C\u064D\u064E\u064F\u0650\u0651\u0652\u0628"_s << u"\u0628\u0628"_s;
        QTest::newRow("superscript alef, tatweel, maddah, quranic signs stay")
            << u"\u0670\u0640\u0653\u0654\u06D6\u06E1"_s << u"\u0670\u0640\u0653\u0654\u06D6\u06E1"_s;
        QTest::newRow("no letter folding") << u"\u0643\u062A\u0627\u0628 \u0639\u0644\u064A"_s
                                           << u"\u0643\u062A\u0627\u0628 \u0639\u0644\u064A"_s;
        QTest::newRow("non-joiner kept")
            << u"\u0645\u06CC\u200C\u0634\u0648\u062F"_s << u"\u0645\u06CC\u200C\u0634\u0648\u062F"_s;
        // Full mapping: one unit may become two, and sigma takes its final
        // form at the end of a word.
        QTest::newRow("dotted capital I") << u"\u0130stanbul"_s << u"i\u0307stanbul"_s;
        // Both words hold a capital sigma: at the end of the first it becomes U+03C2, inside the
        // second U+03C3. Lower-casing unit by unit, without the neighbours, could not tell them
        // apart.
        QTest::newRow("final sigma") << u"\u039F\u0394\u039F\u03A3 \u039F\u03A3\u039F"_s
                                     << u"\u03BF\u03B4\u03BF\u03C2 \u03BF\u03C3\u03BF"_s;
        QTest::newRow("no locale rules") << u"I"_s << u"i"_s;
        // The capital takes two UTF-16 units, so lower-casing single units would leave it
        // unchanged.
        QTest::newRow("surrogate pair") << u"\U00010400x"_s << u"\U00010428x"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextNormalizer::normalize(text), expected);
    }

    void removeDiacriticsKeepsCase()
    {
        QCOMPARE(TextNormalizer::removeDiacritics(u"A\u064Eb\u0652"_s), u"Ab"_s);
    }

    void arabicToPersian_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("kaf") << u"\u0643\u062A\u0627\u0628"_s << u"\u06A9\u062A\u0627\u0628"_s;
        QTest::newRow("hamza below and yeh")
            << u"\u0625\u064A\u0645\u0627\u0646"_s << u"\u0627\u06CC\u0645\u0627\u0646"_s;
        QTest::newRow("alef maksura") << u"\u0639\u0644\u0649"_s << u"\u0639\u0644\u06CC"_s;
        QTest::newRow("hamza above, madda") << u"\u0623\u0622"_s << u"\u0627\u0627"_s;
        // Unlike normalize, which keeps the non-joiner, this folding drops it inside the word and
        // at its end: eight units become five.
        QTest::newRow("every non-joiner removed")
            << u"\u0645\u06CC\u200C\u0634\u0648\u062F\u200C\u200C"_s << u"\u0645\u06CC\u0634\u0648\u062F"_s;
        QTest::newRow("teh marbuta, heh, hamza on waw and yeh, digits stay")
            << u"\u0629\u0647\u0624\u0626\u0661\u06F1"_s << u"\u0629\u0647\u0624\u0626\u0661\u06F1"_s;
        QTest::newRow("neither case nor marks") << u"AB\u064E"_s << u"AB\u064E"_s;
        QTest::newRow("persian letters stay") << u"\u06A9\u06CC"_s << u"\u06A9\u06CC"_s;
    }
    void arabicToPersian()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextNormalizer().normalizeArabicToPersian(text), expected);
    }

    void lists()
    {
        // The sizes are pinned, so adding or removing a list word means changing its number here
        // too.
        QCOMPARE(EnglishStopWords::words().size(), 100);
        QCOMPARE(ArabicStopWords::words().size(), 115);
        QCOMPARE(PersianStopWords::words().size(), 111);
        int withNonJoiner = 0;
        for (const QString &w : PersianStopWords::words()) {
            if (w.contains(u'\u200C')) {
                ++withNonJoiner;
                // The prefix must be followed by the non-joiner at once; on failure the offending
                // word is printed.
                QVERIFY2(w.startsWith(u"\u0645\u06CC\u200C") || w.startsWith(u"\u0646\u0645\u06CC\u200C"),
                    qPrintable(w));
            }
        }
        // Without this count the loop would also pass on a list that had lost its non-joiners.
        QCOMPARE(withNonJoiner, 38);
    }

    void removeFromText_data()
    {
        QTest::addColumn<QString>("languageCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The text is split at each single space into a, an empty word and b. The stop word a
        // goes, and joining the other two with a space gives the leading space.
        QTest::newRow("en two spaces keep the empty word") << u"en"_s << u"a  b"_s << u" b"_s;
        QTest::newRow("en only stop words") << u"en"_s << u"the and"_s << QString();
        QTest::newRow("en case ignored") << u"en"_s << u"The Prophet OF god"_s << u"Prophet god"_s;
        QTest::newRow("en spaces at the ends") << u"en"_s << u" the prophet "_s << u" prophet "_s;
        QTest::newRow("en tab does not separate") << u"en"_s << u"the\tof to"_s << u"the\tof"_s;
        // don is on the list and don't is not, so the apostrophe must not split the word.
        QTest::newRow("en apostrophe form is one word") << u"en"_s << u"don't don"_s << u"don't"_s;
        QTest::newRow("ar yeh U+064A is a stop word")
            << u"ar"_s << u"\u0639\u0644\u064A \u062D\u0642"_s << u"\u062D\u0642"_s;
        // The list spells this word with U+064A and nothing is folded before the lookup, so text
        // already converted to Persian letters no longer matches.
        QTest::newRow("ar farsi yeh is not")
            << u"ar"_s << u"\u0639\u0644\u06CC \u062D\u0642"_s << u"\u0639\u0644\u06CC \u062D\u0642"_s;
        QTest::newRow("ar exact only") << u"ar"_s << u"\u0641\u064A \u0627\u0644\u0628\u064A\u062A"_s
                                       << u"\u0627\u0644\u0628\u064A\u062A"_s;
        QTest::newRow("fa with non-joiner")
            << u"fa"_s << u"\u0645\u06CC\u200C\u0634\u0648\u062F \u06AF\u0644"_s << u"\u06AF\u0644"_s;
        QTest::newRow("fa without non-joiner") << u"fa"_s << u"\u0645\u06CC\u0634\u0648\u062F \u06AF\u0644"_s
                                               << u"\u0645\u06CC\u0634\u0648\u062F \u06AF\u0644"_s;
        QTest::newRow("fa bare prefix word")
            << u"fa"_s << u"\u0645\u06CC\u0627\u0646 \u0645\u06CC"_s << u"\u0645\u06CC"_s;
        // An unknown code returns the text as it came; the last row shows that EN counts as
        // unknown too.
        QTest::newRow("other code keeps all") << u"de"_s << u"the and"_s << u"the and"_s;
        QTest::newRow("empty code keeps all") << u""_s << u"the"_s << u"the"_s;
        QTest::newRow("code is case-sensitive") << u"EN"_s << u"the"_s << u"the"_s;
    }
    void removeFromText()
    {
        QFETCH(QString, languageCode);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StopWordsManager::removeStopWordsFromText(text, languageCode), expected);
    }

    void isStopWord_data()
    {
        // Picks the list in isStopWord: 0 is English, 1 Arabic, and other values fall through to
        // Persian.
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("expected");
        QTest::newRow("en upper") << 0 << u"BECAUSE"_s << true;
        QTest::newRow("en not") << 0 << u"prophet"_s << false;
        QTest::newRow("en empty") << 0 << QString() << false;
        QTest::newRow("ar hamza forms kept") << 1 << u"\u0625\u0644\u0649"_s << true;
        QTest::newRow("ar folded alef is not") << 1 << u"\u0627\u0644\u0649"_s << false;
        QTest::newRow("ar single letter") << 1 << u"\u0628"_s << true;
        QTest::newRow("fa madda kept") << 2 << u"\u0622\u0646\u0647\u0627"_s << true;
        QTest::newRow("fa arabic yeh is not") << 2 << u"\u0648\u064A"_s << false;
        QTest::newRow("fa nemi with non-joiner")
            << 2 << u"\u0646\u0645\u06CC\u200C\u062A\u0648\u0627\u0646"_s << true;
    }
    void isStopWord()
    {
        QFETCH(int, list);
        QFETCH(QString, word);
        QFETCH(bool, expected);
        const bool got = list == 0 ? EnglishStopWords::isStopWord(word)
            : list == 1            ? ArabicStopWords::isStopWord(word)
                                   : PersianStopWords::isStopWord(word);
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestTextNormalizer)
#include "tst_text_normalizer.moc"
