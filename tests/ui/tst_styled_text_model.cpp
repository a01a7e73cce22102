/*
 * Feeds lists of styled pieces to StyledTextModel and checks the rows, signals, heights and
 * documents that come out. Runs join into text paragraphs until a line break or an embed ends
 * them, and embeds take a row of their own. A later render with the same rows counts as a restyle
 * and reports changed rows only, while other text resets the model. Heights depend on the layout
 * font and width, and writeDocument() turns one row into a QTextDocument whose link addresses go
 * back through activate(). The small builders below make the pieces, and rows() flattens a model
 * into strings for comparison.
 */
#include "widgets/styled_text_model.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Without a background the style field stays unset, which is different from a set but transparent
// colour. The tests use a background as their highlight.
StyledPiece run(const QString &text, std::optional<QColor> background = std::nullopt)
{
    StyledPiece p;
    p.kind = StyledPiece::Run;
    p.text = text;
    p.style.background = background;
    return p;
}
StyledPiece linkRun(const QString &text, const QString &url)
{
    StyledPiece p = run(text);
    p.tap.kind = TapTarget::Link;
    p.tap.url = url;
    return p;
}
StyledPiece lineBreak()
{
    StyledPiece p;
    p.kind = StyledPiece::LineBreak;
    return p;
}
StyledPiece anchor(const QString &key)
{
    StyledPiece p;
    p.kind = StyledPiece::Anchor;
    p.key = key;
    return p;
}
// An embed may lack an address; its row then reads as the kind and an empty text, such as "chip:".
StyledPiece embed(StyledPiece::Kind kind, std::optional<QString> url)
{
    StyledPiece p;
    p.kind = kind;
    p.url = url;
    return p;
}

// Rows as "kind:text" (embeds as "image:url" / "chip:url").
QStringList rows(const StyledTextModel &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i) {
        const QString kind = m.data(m.index(i), StyledTextModel::KindRole).toString();
        out << kind + u':' + (kind == u"text" ? m.rowText(i) : m.data(m.index(i), StyledTextModel::UrlRole).toString());
    }
    return out;
}

// A screen controller in miniature: pieces and their change signal.
class PieceSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant pieces READ pieces NOTIFY piecesChanged)
public:
    QVariant pieces() const { return QVariant::fromValue(list); }
    // The list is replaced before the signal goes out, so a listener that reads the property in
    // its slot gets the new pieces.
    void set(const QList<StyledPiece> &pieces)
    {
        list = pieces;
        emit piecesChanged();
    }
    // Open to the tests, so that a list can be put in place without a signal.
    QList<StyledPiece> list;
signals:
    void piecesChanged();
};

} // namespace

class TestStyledTextModel : public QObject
{
    Q_OBJECT

private slots:
    void paragraphs_data()
    {
        QTest::addColumn<QList<StyledPiece>>("pieces");
        QTest::addColumn<QStringList>("expected");
        const QString pic = u"https://example.org/p.png"_s;
        // No pieces give no rows at all, not one empty paragraph.
        QTest::newRow("nothing") << QList<StyledPiece>{} << QStringList{};
        QTest::newRow("one run") << QList<StyledPiece>{run(u"abc"_s)} << QStringList{u"text:abc"_s};
        // "a" and "b" join, the first break ends "ab", and the second ends a paragraph with
        // nothing in it, hence the empty row before "c".
        QTest::newRow("runs and breaks")
            << QList<StyledPiece>{run(u"a"_s), run(u"b"_s), lineBreak(), lineBreak(), run(u"c"_s)}
            << QStringList{u"text:ab"_s, u"text:"_s, u"text:c"_s};
        // A newline inside a run acts as a break piece does: the one after "b" ends that
        // paragraph, so "c" starts a third row instead of joining it.
        QTest::newRow("line breaks inside a run")
            << QList<StyledPiece>{run(u"a\nb\n"_s), run(u"c"_s)}
            << QStringList{u"text:a"_s, u"text:b"_s, u"text:c"_s};
        QTest::newRow("trailing break leaves an empty paragraph")
            << QList<StyledPiece>{run(u"a"_s), lineBreak()} << QStringList{u"text:a"_s, u"text:"_s};
        QTest::newRow("image first") << QList<StyledPiece>{embed(StyledPiece::Image, pic), run(u"after"_s)}
                                     << QStringList{u"image:"_s + pic, u"text:after"_s};
        QTest::newRow("image mid-line")
            << QList<StyledPiece>{run(u"before"_s), embed(StyledPiece::Image, pic), run(u"after"_s)}
            << QStringList{u"text:before"_s, u"image:"_s + pic, u"text:after"_s};
        // An embed already ends the line before it and starts a new one after it. One break on
        // either side is absorbed, so no empty rows appear around the image.
        QTest::newRow("line breaks around an image are its own")
            << QList<StyledPiece>{run(u"before"_s), lineBreak(), embed(StyledPiece::Image, pic), lineBreak(),
                                  run(u"after"_s)}
            << QStringList{u"text:before"_s, u"image:"_s + pic, u"text:after"_s};
        QTest::newRow("two embeds in a row")
            << QList<StyledPiece>{embed(StyledPiece::Image, pic), embed(StyledPiece::LinkChip, std::nullopt)}
            << QStringList{u"image:"_s + pic, u"chip:"_s};
    }
    void paragraphs()
    {
        QFETCH(QList<StyledPiece>, pieces);
        QFETCH(QStringList, expected);
        StyledTextModel m;
        m.render(pieces);
        QCOMPARE(rows(m), expected);
    }

    void anchorsPointIntoTheirParagraph()
    {
        StyledTextModel m;
        m.render({run(u"first line\nsecond "_s), anchor(u"k1"_s), run(u"match"_s), anchor(u"k1"_s), run(u"x"_s),
                  embed(StyledPiece::Image, u"https://example.org/p.png"_s), anchor(u"k2"_s), run(u"after"_s)});
        QCOMPARE(rows(m), (QStringList{u"text:first line"_s, u"text:second matchx"_s, u"image:https://example.org/p.png"_s,
                                       u"text:after"_s}));
        // Each key once, at its first place.
        QCOMPARE(m.anchorRow(u"k1"_s), 1);
        // "second " has 7 characters, so the anchor lies just before "match". The later k1 would
        // be at 12 and must not overwrite the first.
        QCOMPARE(m.anchorOffset(u"k1"_s), 7);
        // After an embed the anchored run opens the next paragraph.
        QCOMPARE(m.anchorRow(u"k2"_s), 3);
        QCOMPARE(m.anchorOffset(u"k2"_s), 0);
        QCOMPARE(m.anchorRow(u"missing"_s), -1);
    }

    void onlyChangedParagraphsAreReported()
    {
        StyledTextModel m;
        QList<StyledPiece> plain;
        for (int i = 0; i < 50; ++i)
            plain << run(u"paragraph %1"_s.arg(i)) << lineBreak();
        m.render(plain);
        QVERIFY(!m.lastRenderWasRestyle());
        // Each of the 50 paragraphs is followed by a break, and the last break leaves an empty
        // paragraph open, which makes 51.
        QCOMPARE(m.rowCount(), 51);

        // A highlight in paragraph 20: same text, one row changed.
        QList<StyledPiece> highlighted = plain;
        // Every paragraph takes two pieces, a run and a break, so paragraph 20 starts at piece 40.
        // Splitting its run in two changes the number of pieces but not the text, and the text is
        // what decides.
        highlighted[40] = run(u"paragraph "_s);
        highlighted.insert(41, run(u"20"_s, QColor(Qt::yellow)));
        // The spies start after the first render, so the reset that filled the model is not
        // counted.
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.render(highlighted);
        QVERIFY(m.lastRenderWasRestyle());
        QCOMPARE(reset.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 20);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 20);
        // The version belongs to a row and rises when that row is restyled; its neighbour stays at
        // 0.
        QCOMPARE(m.data(m.index(20), StyledTextModel::VersionRole).toInt(), 1);
        QCOMPARE(m.data(m.index(19), StyledTextModel::VersionRole).toInt(), 0);

        // The same pieces again: nothing to report.
        changed.clear();
        m.render(highlighted);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(m.lastChangedRows(), 0);

        // Another text: the rows are replaced.
        m.render({run(u"other"_s)});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(rows(m), QStringList{u"text:other"_s});
    }

    void anyOtherTextReplacesTheRows_data()
    {
        QTest::addColumn<QList<StyledPiece>>("next");
        const QString pic = u"https://example.org/p.png"_s;
        QTest::newRow("a letter changed") << QList<StyledPiece>{run(u"abc"_s), lineBreak(), run(u"dEf"_s),
                                                                embed(StyledPiece::Image, pic)};
        QTest::newRow("last paragraph shorter") << QList<StyledPiece>{run(u"abc"_s), lineBreak(), run(u"de"_s),
                                                                      embed(StyledPiece::Image, pic)};
        QTest::newRow("a paragraph more") << QList<StyledPiece>{run(u"abc"_s), lineBreak(), run(u"def"_s),
                                                                embed(StyledPiece::Image, pic), run(u"g"_s)};
        // The letters taken together are still "abcdef", so comparing the joined text would miss
        // this; paragraph boundaries count too.
        QTest::newRow("break moved") << QList<StyledPiece>{run(u"ab"_s), lineBreak(), run(u"cdef"_s),
                                                           embed(StyledPiece::Image, pic)};
        QTest::newRow("other picture") << QList<StyledPiece>{run(u"abc"_s), lineBreak(), run(u"def"_s),
                                                             embed(StyledPiece::Image, u"https://example.org/q.png"_s)};
        // The address is the same and only the kind differs, which is enough for a reset.
        QTest::newRow("chip for picture") << QList<StyledPiece>{run(u"abc"_s), lineBreak(), run(u"def"_s),
                                                                embed(StyledPiece::LinkChip, pic)};
        QTest::newRow("nothing") << QList<StyledPiece>{};
    }
    void anyOtherTextReplacesTheRows()
    {
        QFETCH(QList<StyledPiece>, next);
        StyledTextModel m;
        // The second paragraph is "def" in two runs, one of them highlighted. The cases above
        // write it as one run, so a difference in runs alone is not what they test.
        m.render({run(u"abc"_s), lineBreak(), run(u"d"_s), run(u"ef"_s, QColor(Qt::yellow)),
                  embed(StyledPiece::Image, u"https://example.org/p.png"_s)});
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.render(next);
        QVERIFY(!m.lastRenderWasRestyle());
        QCOMPARE(reset.size(), 1);
        // A model that never held the old text shows what the rows should be, so leftovers from
        // the first render would show up.
        StyledTextModel fresh;
        fresh.render(next);
        QCOMPARE(rows(m), rows(fresh));
    }

    void manyRestylesKeepTheRows()
    {
        // A reader who switches the theme again and again: the rows stay
        // (no reset, which would lose the scroll position) and are written
        // with the newest colours.
        StyledTextModel m;
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        QColor colour;
        for (int i = 0; i < 200; ++i) {
            // The hue moves with each turn, so every render differs from the one before in colour
            // and in nothing else.
            colour = QColor::fromHsv(i, 200, 200);
            StyledPiece second = run(u"second"_s);
            second.style.color = colour;
            m.render({run(u"first"_s), lineBreak(), second});
        }
        QCOMPARE(reset.size(), 1); // the first text only
        QCOMPARE(m.rowCount(), 2);
        QTextDocument doc;
        m.writeDocument(1, &doc);
        QTextCursor c(&doc);
        // A cursor's character format is that of the character before it. Position 2 is inside the
        // word, clear of the edge at 0.
        c.setPosition(2);
        QCOMPARE(c.charFormat().foreground().color(), colour);
        // The same document is written again, so the second row's text and colour must not survive
        // in it.
        m.writeDocument(0, &doc);
        c = QTextCursor(&doc);
        c.setPosition(2);
        // A run without a colour leaves the foreground unset, so no brush is written for it.
        QCOMPARE(c.charFormat().foreground().style(), Qt::NoBrush);
    }

    void rowsAreMeasured()
    {
        StyledTextModel m;
        QFont font(u"Vazirmatn"_s);
        font.setPixelSize(16);
        m.setLayoutFont(font);
        m.setLayoutWidth(300);
        const QString pic = u"https://example.org/p.png"_s;
        m.render({run(u"short"_s), lineBreak(), embed(StyledPiece::Image, pic), run(u"long "_s.repeated(60)),
                  lineBreak(), embed(StyledPiece::LinkChip, std::nullopt)});
        // The rows are the short text, the image, the long text and the chip. The breaks next to
        // the embeds add none.
        QCOMPARE(m.rowCount(), 4);
        // Row 0 starts at 0, so the top of row 1 is the height of one line of text.
        const double line = m.rowTop(1);
        QVERIFY(line > 10);
        QCOMPARE(m.rowTop(2) - m.rowTop(1), StyledTextModel::kImageBlockHeight);
        const double wrapped = m.rowTop(3) - m.rowTop(2);
        QVERIFY(wrapped > 3 * line); // 300 characters wrap at 300 px
        // Row 4 does not exist; its top is the bottom of the last row and so the height of the
        // whole text.
        QCOMPARE(m.rowTop(4) - m.rowTop(3), StyledTextModel::kChipBlockHeight);
        QCOMPARE(m.rowTop(99), m.rowTop(4)); // clamped to the end

        // A distance finds its row; before the first and past the last too.
        QCOMPARE(m.rowAt(-5), 0);
        QCOMPARE(m.rowAt(0), 0);
        // A row owns the distances from its own top up to, but not including, the next row's top.
        // Exactly at the boundary the lower row is found.
        QCOMPARE(m.rowAt(line - 0.1), 0);
        QCOMPARE(m.rowAt(line), 1);
        QCOMPARE(m.rowAt(m.rowTop(3) + 1), 3);
        QCOMPARE(m.rowAt(1e9), 3);

        // Narrower: more lines. A highlight (colour only) keeps the heights;
        // bold text is measured again.
        m.setLayoutWidth(150);
        QVERIFY(m.rowTop(4) - m.rowTop(3) == StyledTextModel::kChipBlockHeight);
        QVERIFY(m.rowTop(3) - m.rowTop(2) > wrapped);
        const double narrow = m.rowTop(4);
        m.render({run(u"short"_s, QColor(Qt::yellow)), lineBreak(), embed(StyledPiece::Image, pic),
                  run(u"long "_s.repeated(60)), lineBreak(), embed(StyledPiece::LinkChip, std::nullopt)});
        QCOMPARE(m.rowTop(4), narrow);
        StyledPiece bold = run(u"long "_s.repeated(60));
        bold.style.weight = 900;
        bold.style.fontSize = 30;
        // The text is unchanged, so this is a restyle too, but size and weight affect layout.
        // Heights kept from before would be too small.
        m.render({run(u"short"_s), lineBreak(), embed(StyledPiece::Image, pic), bold, lineBreak(),
                  embed(StyledPiece::LinkChip, std::nullopt)});
        QVERIFY(m.rowTop(4) > narrow);
    }

    void farRowsAreMeasuredInTheBackground()
    {
        StyledTextModel m;
        m.setLayoutWidth(200);
        QList<StyledPiece> pieces;
        // The paragraphs repeat their text one to five times, so their heights can differ and one
        // height multiplied by the row number would not give the right top.
        for (int i = 0; i < 400; ++i)
            pieces << run(u"paragraph "_s.repeated(1 + i % 5)) << lineBreak();
        m.render(pieces);
        QVERIFY(m.rowTopSoon(10) > 0); // near: at once
        // The spy is set up before the far row is asked for, since that request leads to the
        // signal and an early one would be missed.
        QSignalSpy measured(&m, &StyledTextModel::rowsMeasured);
        // A top of -1 means not measured yet; real tops are zero or more. The caller waits for
        // rowsMeasured and asks again.
        QCOMPARE(m.rowTopSoon(350), -1.0); // far: later
        QVERIFY(measured.wait(5000));
        const double soon = m.rowTopSoon(350);
        QVERIFY(soon > 0);
        // This model measures on the spot with rowTop(), and the background result has to agree
        // with it.
        StyledTextModel fresh;
        fresh.setLayoutWidth(200);
        fresh.render(pieces);
        QCOMPARE(soon, fresh.rowTop(350));
    }

    void followsASource()
    {
        StyledTextModel m;
        // Held by a smart pointer so that the test can destroy the source while the model still
        // follows it.
        auto source = std::make_unique<PieceSource>();
        source->list = {run(u"first"_s)};
        // The list was filled without a signal, so the model has to read the source when it is
        // set, not only on later changes.
        m.setSource(source.get());
        QCOMPARE(rows(m), QStringList{u"text:first"_s});
        source->set({run(u"a"_s), lineBreak(), run(u"b"_s)});
        QCOMPARE(rows(m), (QStringList{u"text:a"_s, u"text:b"_s}));
        // Once let go of (or gone), it is not followed any more.
        m.setSource(nullptr);
        source->set({run(u"ignored"_s)});
        QCOMPARE(rows(m), (QStringList{u"text:a"_s, u"text:b"_s}));
        m.setSource(source.get());
        // Setting the source again reads its current list, including the change that was not
        // followed in between.
        QCOMPARE(rows(m), QStringList{u"text:ignored"_s});
        source.reset();
        // The destroyed source must not leave a dangling pointer behind: source() turns null by
        // itself, while the rows last shown stay.
        QCOMPARE(m.source(), nullptr);
        QCOMPARE(rows(m), QStringList{u"text:ignored"_s});
    }

    void documentCarriesFormatsAndTaps()
    {
        StyledTextModel m;
        // The newline sits inside the link, so one link is spread over two rows: "plain link" and
        // "next marked".
        m.render({run(u"plain "_s), linkRun(u"link\nnext"_s, u"https://example.org/feed"_s),
                  run(u" marked"_s, QColor(Qt::yellow))});
        QCOMPARE(m.rowCount(), 2);
        QTextDocument doc;
        m.writeDocument(1, &doc);
        QCOMPARE(doc.toPlainText(), u"next marked"_s);
        QTextCursor c(&doc);
        c.setPosition(2);
        // The format is a copy, so its address can still be used after the document is written
        // anew.
        const QTextCharFormat link = c.charFormat();
        QVERIFY(link.isAnchor());
        // In "next marked" position 7 follows the "a" of the second word, past the link and inside
        // the highlighted run.
        c.setPosition(7);
        QVERIFY(!c.charFormat().isAnchor());
        QCOMPARE(c.charFormat().background().color(), QColor(Qt::yellow));
        QCOMPARE(doc.firstBlock().blockFormat().alignment(), Qt::AlignJustify);

        // Both halves of the link open it; a forged address does nothing.
        QSignalSpy feeds(&m, &StyledTextModel::feedRequested);
        m.activate(link.anchorHref());
        m.writeDocument(0, &doc);
        c = QTextCursor(&doc);
        // In "plain link" position 8 lies between the "i" and the "n" of the link's first half.
        c.setPosition(8);
        m.activate(c.charFormat().anchorHref());
        QCOMPARE(feeds.size(), 2);
        QCOMPARE(feeds.first().first().toString(), u"https://example.org/feed"_s);
        // Numbers that match nothing, text in place of a number, a negative number and a missing
        // prefix must all be ignored without a signal, so the count stays at 2.
        for (const QString &forged : {u"tap:9:0"_s, u"tap:0:5"_s, u"tap:x"_s, u"tap:-1:0"_s, u"other"_s})
            m.activate(forged);
        QCOMPARE(feeds.size(), 2);
    }

    // Left-to-right paragraphs are justified; right-to-left ones start at
    // the right, since justifying Arabic script spreads letters apart.
    void alignmentByDirection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::newRow("English") << u"An English paragraph."_s << int(Qt::AlignJustify);
        // Leading means the side where reading starts, so in a right-to-left paragraph it puts the
        // text at the right.
        QTest::newRow("Persian") << u"یک بند فارسی."_s << int(Qt::AlignLeading);
        QTest::newRow("Arabic with marks") << u"بِسْمِ اللَّهِ الرَّحْمَٰنِ"_s << int(Qt::AlignLeading);
        // Digits, the full stop and the space have no strong direction. The first letter decides,
        // and here it is Persian.
        QTest::newRow("Persian after a number") << u"12. یک بند"_s << int(Qt::AlignLeading);
        // The first letter is Latin, so the paragraph counts as left-to-right in spite of the
        // Persian word at its end.
        QTest::newRow("English quoting Persian") << u"He said: سلام"_s << int(Qt::AlignJustify);
    }
    void alignmentByDirection()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        StyledTextModel m;
        m.render({run(text)});
        QTextDocument doc;
        m.writeDocument(0, &doc);
        QCOMPARE(int(doc.firstBlock().blockFormat().alignment()), alignment);
    }
};

// Fonts and text layout need a running GUI application, which this macro creates before the tests.
// The moc file is included because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestStyledTextModel)
#include "tst_styled_text_model.moc"
