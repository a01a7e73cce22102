/*
 * Checks how a typed search becomes a folded query and how that query finds its places in a text.
 * SearchQuery::fold turns the typed words and a language code into the whole query, the query
 * without stop words and the list of words. Its anchors then steer SearchSnippet::extract, which
 * cuts a window out of a long text, and SearchSnippet::marks, which gives the ranges to highlight
 * in a snippet. Each _data slot fills the rows on which the slot of the same name runs.
 */
#include "helper/search_snippet.h"
#include "models/search_query.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The extract of a global-search hit and the query's places in it.
class TestSearchSnippet : public QObject
{
    Q_OBJECT

private slots:
    void fold_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("severalWords");
        QTest::newRow("title with stop words") << u"از مدینه تا کربلا"_s << u"fa"_s << u"از مدینه تا کربلا"_s
                                               << u"مدینه کربلا"_s << QStringList{u"مدینه"_s, u"کربلا"_s}
                                               << true;
        QTest::newRow("one word with a trailing space")
            << u"Prophet "_s << u"en"_s << u"prophet "_s << u"prophet "_s << QStringList{u"prophet"_s} << false;
        // severalWords goes by what was typed, not by what remains: two stop words leave no words
        // at all, yet it is true. In the row below a repeated word is listed once and still counts
        // as several.
        QTest::newRow("only stop words") << u"The of"_s << u"en"_s << u"the of"_s << QString() << QStringList{}
                                         << true;
        QTest::newRow("a word twice") << u"light light"_s << u"en"_s << u"light light"_s << u"light light"_s
                                      << QStringList{u"light"_s} << true;
    }
    void fold()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        const SearchQuery q = SearchQuery::fold(typed, code);
        QTEST(q.whole, "whole");
        QTEST(q.normalized, "normalized");
        QTEST(q.words, "words");
        QTEST(q.severalWords, "severalWords");
    }

    // Centred on the whole query where it stands, else on the classic
    // query, else on the first remaining word; vowel marks and case in the
    // text do not hide it.
    void extract_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        const QString pad = QString(300, u'x');
        // The window begins 200 units before the match and is 400 long. The whole query stands at
        // 6 + 300 + 1 = 307, so the cut starts at 107; the lone "light" at 0 must not win.
        QTest::newRow("whole query after an earlier word")
            << u"light "_s + pad + u" light of the heavens"_s + pad << u"Light of the heavens"_s
            << u"..."_s + QString(u"light "_s + pad + u" light of the heavens"_s + pad).mid(107, 400) + u"..."_s;
        // The match is at 301, so the cut starts at 101. The text ends inside the window, hence no
        // closing ellipsis.
        QTest::newRow("first remaining word when the rest is not there")
            << pad + u" heavens"_s << u"the heavens and earth"_s << u"..."_s + QString(pad + u" heavens"_s).mid(101);
        QTest::newRow("vowelled text, query without marks")
            << pad + u" الكِتَابُ"_s << u"الكتاب"_s << u"..."_s + QString(pad + u" الكِتَابُ"_s).mid(101);
        // Without a match the first 400 units come back with no ellipsis, although the text has
        // 600.
        QTest::newRow("not there: the beginning") << pad + pad << u"zzz"_s << QString(pad + pad).first(400);
        QTest::newRow("at 200 exactly: no leading ellipsis")
            << QString(200, u'x') + u"word"_s << u"word"_s << QString(200, u'x') + u"word"_s;
        // Long texts are folded a part at a time (8192 units): places
        // across a part's end and far into the text are found the same.
        for (const qsizetype at : {8190, 8192, 20000}) {
            const QString text = QString(at, u'x') + u" heavens"_s + pad;
            // The space stands at the given place and the word one after it. With 8190 the word
            // covers 8191 to 8197 and so straddles the end of the first part.
            QTest::newRow(qPrintable(u"long text, the word at %1"_s.arg(at)))
                << text << u"heavens"_s << u"..."_s + text.mid(at + 1 - 200, 400) + u"..."_s;
        }
        QString vowelled;
        for (int i = 0; i < 9000; ++i)
            vowelled += u"بَ"_s;
        // Each letter carries a vowel mark and takes two units: 18000 units, then a space, so the
        // word is at 18001. Places must count in the original text, marks included.
        QTest::newRow("long vowelled text, the query across a part's end")
            << vowelled + u" الكِتَابُ"_s << u"الكتاب"_s << u"..."_s + QString(vowelled + u" الكِتَابُ"_s).mid(18001 - 200);
        // The single word is met at 9001, long before the whole query at 18008. The whole query
        // still wins, so a weaker anchor found in an earlier part must not end the search.
        QTest::newRow("long text, an earlier anchor found late")
            << QString(9000, u'x') + u" light "_s + QString(9000, u'y') + u" light of the heavens"_s
            << u"Light of the heavens"_s
            << u"..."_s + QString(QString(9000, u'x') + u" light "_s + QString(9000, u'y') + u" light of the heavens"_s)
                   .mid(18008 - 200);
    }

    // A hit of a later group does not hold what the groups before looked
    // for: its snippet looks for the rest (all of them when nothing is left).
    void anchorsOfALaterGroup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("anchors");
        const QString title = u"از مدینه تا کربلا"_s;
        QTest::newRow("whole group") << title << int(SearchQuery::WholeGroup)
                                     << QStringList{title, u"مدینه کربلا"_s, u"مدینه"_s};
        QTest::newRow("rule group") << title << int(SearchQuery::RuleGroup)
                                    << QStringList{u"مدینه کربلا"_s, u"مدینه"_s};
        QTest::newRow("words group") << title << int(SearchQuery::WordsGroup) << QStringList{u"مدینه"_s};
        // Whole query, classic query and first word are the same here, and the anchor is listed
        // once.
        QTest::newRow("one word: its own group") << u"کربلا"_s << int(SearchQuery::RuleGroup)
                                                 << QStringList{u"کربلا"_s};
        QTest::newRow("no stop words, words group") << u"light heavens"_s << int(SearchQuery::WordsGroup)
                                                    << QStringList{u"light"_s};
    }
    void anchorsOfALaterGroup()
    {
        QFETCH(QString, typed);
        QFETCH(int, group);
        // The first character picks the language, so a typed text in these rows must not be empty.
        const SearchQuery q = SearchQuery::fold(typed, typed.front().unicode() < 0x80 ? u"en"_s : u"fa"_s);
        QTEST(q.anchors(SearchQuery::Group(group)), "anchors");
    }
    void extract()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QTEST(SearchSnippet::extract(text, SearchQuery::fold(query, u"en"_s)), "expected");
    }

    void marks_data()
    {
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<SearchSnippet::Range>>("expected");
        QTest::newRow("each word, any case")
            << u"Light upon LIGHT of heaven"_s << u"light heaven"_s << u"en"_s
            << QList<SearchSnippet::Range>{{0, 5}, {11, 16}, {20, 26}};
        // Ranges are half open. The words at 7 to 12 and 16 to 21 lie inside the title at 4 to 21
        // and vanish into it; the later word keeps its own range.
        QTest::newRow("the whole title merges its words") << u"... از مدینه تا کربلا و مدینه"_s
                                                         << u"از مدینه تا کربلا"_s << u"fa"_s
                                                         << QList<SearchSnippet::Range>{{4, 21}, {24, 29}};
        // The match starts inside a word, after the article, and ends at 13 to take in the mark at
        // 12 but not the full stop.
        QTest::newRow("vowel marks of the last letter inside")
            << u"فِي الكِتَابُ."_s << u"كتاب"_s << u"ar"_s << QList<SearchSnippet::Range>{{6, 13}};
        // The second "the", at 14, stays unmarked because a stop word counts only as part of the
        // whole query.
        QTest::newRow("stop words alone are not marked apart")
            << u"the light and the dark"_s << u"the light"_s << u"en"_s
            << QList<SearchSnippet::Range>{{0, 9}};
        QTest::newRow("nothing") << u"abc"_s << u"xyz"_s << u"en"_s << QList<SearchSnippet::Range>{};
    }
    void marks()
    {
        QFETCH(QString, snippet);
        QFETCH(QString, query);
        QFETCH(QString, code);
        QTEST(SearchSnippet::marks(snippet, SearchQuery::fold(query, code)), "expected");
    }
};

// No GUI application is needed here. The moc file must be included below because the class with
// Q_OBJECT lives in this source file.
QTEST_GUILESS_MAIN(TestSearchSnippet)
#include "tst_search_snippet.moc"
