/*
 * Drives ImageSliderController directly, without QML: tick moves one page on, pageChanged reports
 * a drag, and setDark swaps the banner set. Most tests call tick by hand and never enter the event
 * loop, so the controller's own timer cannot fire between their steps. Only timerAdvancesByItself
 * waits in real time. Pages are indexed from 0 to 6, while the banner files are numbered from 1 to
 * 7.
 */
#include "image_slider_controller.h"

#include <QSignalSpy>
#include <QtTest>

// The home carousel: order, wrap, the beat after a drag, and the banner
// set following the theme at the same page.
class TestImageSlider : public QObject
{
    Q_OBJECT
private slots:
    void paths_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("light") << false << "assets/images/banner1-light.png"
                               << "assets/images/banner7-light.png";
        QTest::newRow("dark") << true << "assets/images/banner1-dark.png"
                              << "assets/images/banner7-dark.png";
    }
    void paths()
    {
        QFETCH(bool, dark);
        const QStringList paths = ImageSliderController::_getImagePaths(dark);
        QCOMPARE(paths.size(), 7);
        QTEST(paths.constFirst(), "first");
        QTEST(paths.constLast(), "last");
        for (int i = 0; i < paths.size(); ++i) {
            // The file number is the index plus one: i = 0 in the light set gives
            // banner1-light.png, i = 6 gives banner7-light.png.
            QCOMPARE(paths[i],
                QStringLiteral("assets/images/banner%1-%2.png")
                    .arg(i + 1)
                    .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
            QVERIFY2(QFile::exists(QStringLiteral(":/") + paths[i]), qPrintable(paths[i]));
        }
    }

    void ticksGoRoundEveryThreeSeconds()
    {
        ImageSliderController slider;
        QVERIFY(slider.running());
        QCOMPARE(slider.interval(), 3000);
        QCOMPARE(slider.currentIndex(), 0);
        QList<int> seen;
        // Eight ticks over seven pages cover the whole round and one step beyond the wrap.
        for (int i = 0; i < 8; ++i) {
            slider.tick();
            seen << slider.currentIndex();
        }
        // Banners 2..7, then 1 again, then 2.
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5, 6, 0, 1}));
    }

    void tickAfterADrag_data()
    {
        QTest::addColumn<int>("draggedTo");
        QTest::addColumn<int>("afterTick");
        // Rows hold indexes, not banner numbers: banner 5 is index 4 and the next tick gives 5,
        // while index 6 wraps to 0.
        QTest::newRow("to banner 5") << 4 << 5;
        QTest::newRow("to the last") << 6 << 0;
        QTest::newRow("back to the first") << 0 << 1;
    }
    void tickAfterADrag()
    {
        QFETCH(int, draggedTo);
        ImageSliderController slider;
        // Starting from index 2 makes every row a real move, including the drag back to 0.
        slider.tick();
        slider.tick(); // on banner 3
        slider.pageChanged(draggedTo);
        QCOMPARE(slider.currentIndex(), draggedTo);
        slider.tick();
        QTEST(slider.currentIndex(), "afterTick");
    }

    void outOfRangePageIsIgnored()
    {
        ImageSliderController slider;
        slider.pageChanged(3);
        // 7 is the first index past the end and -1 the last before the start; both must leave the
        // 3 set above.
        slider.pageChanged(7);
        slider.pageChanged(-1);
        QCOMPARE(slider.currentIndex(), 3);
    }

    void timerAdvancesByItself()
    {
        ImageSliderController slider;
        QSignalSpy spy(&slider, &ImageSliderController::currentIndexChanged);
        // The wait is a second longer than the 3000 ms interval, to allow for a late timer.
        QVERIFY(spy.wait(4000));
        QCOMPARE(slider.currentIndex(), 1);
        slider.setRunning(false);
        // 3500 ms is more than one interval, so a timer that was still running would have fired by
        // now.
        QVERIFY(!spy.wait(3500));
        QCOMPARE(slider.currentIndex(), 1);
    }

    void themeSwapKeepsThePage()
    {
        ImageSliderController slider;
        slider.pageChanged(4);
        // Attached after the drag to page 4, so the count covers the theme changes alone and must
        // stay at 0.
        QSignalSpy index(&slider, &ImageSliderController::currentIndexChanged);
        slider.setDark(true);
        QCOMPARE(slider.currentIndex(), 4);
        QCOMPARE(
            slider.imagePaths()[slider.currentIndex()], QStringLiteral("assets/images/banner5-dark.png"));
        slider.setDark(false);
        QCOMPARE(
            slider.imagePaths()[slider.currentIndex()], QStringLiteral("assets/images/banner5-light.png"));
        QCOMPARE(index.count(), 0);
    }

    void indicatorColours_data()
    {
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("expected");
        // The test below passes this same colour in, so the two must be changed together.
        const QColor primary(0x6D, 0x5E, 0x0F);
        QTest::newRow("current") << true << false << primary;
        QTest::newRow("other, light") << false << false << QColor::fromRgbF(0, 0, 0, 0.5);
        QTest::newRow("other, dark") << false << true << QColor::fromRgbF(1, 1, 1, 0.5);
    }
    void indicatorColours()
    {
        QFETCH(bool, current);
        QFETCH(bool, dark);
        QTEST(ImageSliderController::_getIndicatorColor(current, dark, QColor(0x6D, 0x5E, 0x0F)), "expected");
    }
};

QTEST_MAIN(TestImageSlider)
#include "tst_image_slider.moc"
