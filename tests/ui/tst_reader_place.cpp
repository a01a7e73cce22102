#include "reader/reader_place.h"
#include "widgets/styled_text_model.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

StyledPiece run(const QString &text)
{
    StyledPiece p;
    p.kind = StyledPiece::Run;
    p.text = text;
    return p;
}
StyledPiece lineBreak()
{
    StyledPiece p;
    p.kind = StyledPiece::LineBreak;
    return p;
}
StyledPiece image()
{
    StyledPiece p;
    p.kind = StyledPiece::Image;
    p.url = u"https://example.org/p.png"_s;
    return p;
}

// Paragraphs of one to five wrapped lines, an image every 7th.
QList<StyledPiece> paragraphs(int count)
{
    QList<StyledPiece> pieces;
    for (int i = 0; i < count; ++i) {
        if (i % 7 == 6)
            pieces << image();
        else
            pieces << run(u"paragraph of words "_s.repeated(1 + 4 * (i % 5))) << lineBreak();
    }
    return pieces;
}

} // namespace

class TestReaderPlace : public QObject
{
    Q_OBJECT
    static constexpr double kHeader = 60;

private slots:
    // An offset taken from a view standing `into` pixels inside a row finds
    // that row and that distance again, whichever rows a list laid out.
    void anOffsetFindsItsPlaceAgain_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("into");
        QTest::newRow("first row, its top") << 0 << 0.0;
        QTest::newRow("first row, inside") << 0 << 7.5;
        QTest::newRow("a text row") << 3 << 12.25;
        QTest::newRow("an image row") << 6 << 40.0;
        QTest::newRow("a late row") << 29 << 1.0;
    }
    void anOffsetFindsItsPlaceAgain()
    {
        QFETCH(int, row);
        QFETCH(double, into);
        StyledTextModel model;
        model.setLayoutWidth(240);
        model.render(paragraphs(30));
        ReaderPlace place;
        place.setModel(&model);

        const double offset = place.offsetAt(kHeader, row, into);
        QCOMPARE(offset, kHeader + model.rowTop(row) + into);
        const QVariantMap spot = place.spotAt(offset, kHeader);
        QCOMPARE(spot.value(u"row"_s).toInt(), row);
        QVERIFY2(std::abs(spot.value(u"into"_s).toDouble() - into) < 1e-9,
                 qPrintable(spot.value(u"into"_s).toString()));
    }

    // Inside the header, before the start, past the end, without rows.
    void offsetsOutsideTheRows()
    {
        StyledTextModel model;
        model.setLayoutWidth(240);
        ReaderPlace place;
        place.setModel(&model);
        QVariantMap spot = place.spotAt(100, kHeader);
        QCOMPARE(spot.value(u"row"_s).toInt(), -1); // no rows: from the content's top
        QCOMPARE(spot.value(u"into"_s).toDouble(), 100.0);
        QVERIFY(std::isnan(place.offsetAt(kHeader, 0, 0)));

        model.render(paragraphs(10));
        spot = place.spotAt(kHeader - 20, kHeader);
        QCOMPARE(spot.value(u"row"_s).toInt(), -1);
        QCOMPARE(spot.value(u"into"_s).toDouble(), kHeader - 20);
        spot = place.spotAt(-30, kHeader);
        QCOMPARE(spot.value(u"row"_s).toInt(), -1);
        QCOMPARE(spot.value(u"into"_s).toDouble(), 0.0);
        // The header's end is the first row's top.
        spot = place.spotAt(kHeader, kHeader);
        QCOMPARE(spot.value(u"row"_s).toInt(), 0);
        QCOMPARE(spot.value(u"into"_s).toDouble(), 0.0);
        // Past the end: the last row, that far below its top.
        const int last = model.rowCount() - 1;
        const double end = kHeader + model.rowTop(last + 1);
        spot = place.spotAt(end + 500, kHeader);
        QCOMPARE(spot.value(u"row"_s).toInt(), last);
        QCOMPARE(spot.value(u"into"_s).toDouble(), end + 500 - kHeader - model.rowTop(last));
        QVERIFY(std::isnan(place.offsetAt(kHeader, last + 1, 0)));
        QVERIFY(std::isnan(place.offsetAt(kHeader, -1, 0)));
        ReaderPlace noModel;
        QVERIFY(std::isnan(noModel.offsetAt(kHeader, 0, 0)));
        QCOMPARE(noModel.spotAt(5, kHeader).value(u"row"_s).toInt(), -1);
    }

    // A row screens below what is measured has no offset yet (the list's
    // guess stands in); once the model has measured it, the same as a
    // model that measured everything at once.
    void farRowsHaveTheirOffsetOnceMeasured()
    {
        StyledTextModel model;
        model.setLayoutWidth(240);
        model.render(paragraphs(600));
        ReaderPlace place;
        place.setModel(&model);
        QSignalSpy measured(&model, &StyledTextModel::rowsMeasured);
        QVERIFY(std::isnan(place.offsetAt(kHeader, 500, 3)));
        QVERIFY(measured.wait(5000));
        StyledTextModel fresh;
        fresh.setLayoutWidth(240);
        fresh.render(paragraphs(600));
        QCOMPARE(place.offsetAt(kHeader, 500, 3), kHeader + fresh.rowTop(500) + 3);
    }

    // The header shrinks once the reader has gone down into the text by
    // more than a little, and comes back when he goes up by more than a
    // little or reaches the top. Steps as "delta@offset"; the header's
    // state after each.
    void theHeaderFollowsTheReader_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("compact"); // one letter per step: c compact, f full
        QTest::newRow("one scroll down") << QStringList{u"30@400"_s} << u"c"_s;
        QTest::newRow("small steps add up") << QStringList{u"10@300"_s, u"10@310"_s, u"10@320"_s} << u"ffc"_s;
        QTest::newRow("down then up") << QStringList{u"30@400"_s, u"-10@390"_s, u"-20@370"_s} << u"ccf"_s;
        QTest::newRow("a turn starts the count again")
            << QStringList{u"20@400"_s, u"-10@390"_s, u"20@410"_s, u"10@420"_s} << u"fffc"_s;
        QTest::newRow("near the top it stays")
            << QStringList{u"40@40"_s, u"100@300"_s, u"-3@30"_s} << u"fcf"_s;
        QTest::newRow("no move, no change") << QStringList{u"30@400"_s, u"0@400"_s, u"nan@400"_s} << u"ccc"_s;
    }
    void theHeaderFollowsTheReader()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, compact);
        ReaderPlace place;
        QSignalSpy changed(&place, &ReaderPlace::compactHeaderChanged);
        QString got;
        bool last = false;
        int changes = 0;
        for (const QString &step : steps) {
            const QStringList parts = step.split(u'@');
            const double delta = parts[0] == u"nan" ? std::nan("") : parts[0].toDouble();
            place.readerScrolled(delta, parts[1].toDouble());
            got += place.compactHeader() ? u'c' : u'f';
            changes += place.compactHeader() != last;
            last = place.compactHeader();
        }
        QCOMPARE(got, compact);
        QCOMPARE(changed.count(), changes);
    }

    void theHeaderComesBackOnRequestAndAtTheTop()
    {
        ReaderPlace place;
        place.readerScrolled(100, 500);
        QVERIFY(place.compactHeader());
        place.settled(300); // a jump that ends in the text leaves it
        QVERIFY(place.compactHeader());
        place.settled(0); // back to the top
        QVERIFY(!place.compactHeader());
        place.readerScrolled(100, 500);
        place.expandHeader(); // the focus went to the page's controls
        QVERIFY(!place.compactHeader());
        // Expanding forgets the travel: a small step down does not shrink it.
        place.readerScrolled(10, 510);
        QVERIFY(!place.compactHeader());
    }

    void readingKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("step"); // NaN: not a move by a distance
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << 500.0 << 48.0;
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << 500.0 << -48.0;
        QTest::newRow("page down: a screen less a line") << int(Qt::Key_PageDown) << 0 << 500.0 << 452.0;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 0 << 500.0 << -452.0;
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << 500.0 << 452.0;
        QTest::newRow("shift+space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << 500.0 << -452.0;
        QTest::newRow("a tiny view still moves a line") << int(Qt::Key_PageDown) << 0 << 30.0 << 48.0;
        QTest::newRow("home is not a distance") << int(Qt::Key_Home) << 0 << 500.0 << std::nan("");
        QTest::newRow("a letter") << int(Qt::Key_A) << 0 << 500.0 << std::nan("");
    }
    void readingKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(double, height);
        QFETCH(double, step);
        const double got = ReaderPlace::keyStep(key, modifiers, height);
        if (std::isnan(step))
            QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
        else
            QCOMPARE(got, step);
    }

    // A held place is let go after two quiet frames in a row; a frame that
    // moved it puts the view there again and starts the count again.
    void aHoldLetsGoOnceTheRowsAreQuiet()
    {
        ReaderPlace place;
        QSignalSpy holding(&place, &ReaderPlace::holdingChanged);
        QCOMPARE(place.frameDone(0), ReaderPlace::Released); // nothing held
        place.hold(800);
        QVERIFY(place.holding());
        QCOMPARE(place.heldOffset(), 800.0);
        place.placed(800);
        QCOMPARE(place.frameDone(780), ReaderPlace::PlaceAgain); // rows above grew
        place.placed(800);
        QCOMPARE(place.frameDone(800.2), ReaderPlace::Wait);
        QCOMPARE(place.frameDone(812), ReaderPlace::PlaceAgain); // not two in a row
        place.placed(800);
        QCOMPARE(place.frameDone(800), ReaderPlace::Wait);
        QVERIFY(place.holding());
        QCOMPARE(place.frameDone(800), ReaderPlace::Released);
        QVERIFY(!place.holding());
        QCOMPARE(place.heldOffset(), -1.0);
        QCOMPARE(holding.count(), 2);
    }

    // At the end of a short text the view stands short of the offset: what
    // counts is that it stays where it was put.
    void aHoldAtTheEndOfTheTextSettlesShortOfIt()
    {
        ReaderPlace place;
        place.hold(5000);
        place.placed(1200);
        QCOMPARE(place.frameDone(1200), ReaderPlace::Wait);
        QCOMPARE(place.frameDone(1200), ReaderPlace::Released);
    }

    void aHoldThatNeverSettlesLetsGo()
    {
        ReaderPlace place;
        place.hold(800);
        int frames = 0;
        for (; frames < 1000 && place.holding(); ++frames) {
            place.placed(800);
            if (place.frameDone(frames % 2 ? 700 : 900) == ReaderPlace::Released)
                break;
        }
        QVERIFY(!place.holding());
        QCOMPARE(frames, ReaderPlace::kMaxHeldFrames);
    }

    void theReaderTakesTheViewFromAHold()
    {
        ReaderPlace place;
        place.hold(-20); // never above the top
        QCOMPARE(place.heldOffset(), 0.0);
        place.placed(0);
        place.release();
        QVERIFY(!place.holding());
        QCOMPARE(place.frameDone(0), ReaderPlace::Released);
    }
};

QTEST_MAIN(TestReaderPlace)
#include "tst_reader_place.moc"
