#include "app_startup.h"
#include "category_fixture.h"
#include "fixture_database.h"
#include "locale_provider.h"
#include "localization_scope.h"
#include "root_window.h"
#include "test_env.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

// What follows the reading direction: icons drawn from the icon font (one
// that follows it is the mirror image of its left-to-right self in
// right-to-left, any other stays as it is; the font turns some glyphs round
// by itself in a right-to-left run, which a plain flip undid, so the
// breadcrumb's chevrons pointed the wrong way in Persian), progress bars,
// the home banner's pages and dots, and the gallery's side buttons.
class TestReadingDirection : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QTemporaryDir pages;
    int probes = 0;

    // `item` (with objectName 'probe') drawn on a screen of the program's
    // own window, so that it is laid out as the screens are; in grey levels.
    QImage render(const QString &item)
    {
        QFile file(pages.filePath(u"Probe%1.qml"_s.arg(++probes)));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(u"import QtQuick\nimport QtQuick.Controls\nimport Velorin\n"
                   "Rectangle { color: 'white'\n  %1 }"_s.arg(item)
                       .toUtf8());
        file.close();
        QQuickItem *screen = RootWindow::showScreen(window, QUrl::fromLocalFile(file.fileName()).toString());
        if (!screen) {
            qWarning("no screen for %s", qPrintable(item));
            return {};
        }
        auto *probe = screen->findChild<QQuickItem *>(u"probe"_s);
        if (!probe) {
            qWarning("no probe in %s", qPrintable(item));
            return {};
        }
        QTest::qWait(50);
        const QRectF box = probe->mapRectToScene(QRectF(0, 0, probe->width(), probe->height()));
        return window->grabWindow().copy(box.toAlignedRect()).convertToFormat(QImage::Format_Grayscale8);
    }
    // An icon drawn black on white, in a box wider than its glyph as the
    // breadcrumb's chevrons are.
    QImage icon(const QString &type, const QString &name, bool mirror)
    {
        return render(u"%1 { objectName: 'probe'; x: 8; y: 8; size: 48; width: 60; color: 'black'; "
                      "name: '%2'; mirrorInRtl: %3 }"_s.arg(type, name, mirror ? u"true"_s : u"false"_s));
    }
    // Where a chevron drawn dark on light points: -1 left, 1 right, 0 unclear.
    // Its tip is the ink furthest out at mid-height.
    static int pointing(const QImage &image)
    {
        // Ink is what is darker than halfway between the lightest and the
        // darkest grey of the picture.
        int lightest = 0, darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                lightest = std::max<int>(lightest, image.constScanLine(y)[x]);
                darkest = std::min<int>(darkest, image.constScanLine(y)[x]);
            }
        const int threshold = (lightest + darkest) / 2;
        int top = -1, bottom = -1;
        auto inkRange = [&](int y) {
            const uchar *line = image.constScanLine(y);
            int first = -1, last = -1;
            for (int x = 0; x < image.width(); ++x)
                if (line[x] < threshold) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            return std::pair{first, last};
        };
        for (int y = 0; y < image.height(); ++y)
            if (inkRange(y).first >= 0) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        if (top < 0 || bottom - top < 6)
            return 0;
        const auto mid = inkRange((top + bottom) / 2);
        const auto end = inkRange(top + 1);
        if (mid.first < end.first - 1)
            return -1;
        if (mid.second > end.second + 1)
            return 1;
        return 0;
    }
    // The share of dark pixels in the left and right thirds of an image.
    static std::pair<double, double> inkAtSides(const QImage &image)
    {
        const int third = image.width() / 3;
        double left = 0, right = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < third; ++x) {
                left += line[x] < 160;
                right += line[image.width() - 1 - x] < 160;
            }
        }
        const double area = double(third) * image.height();
        return {left / area, right / area};
    }

    static QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name && child->isVisible())
                found << child;
            found << visibleItems(child, name);
        }
        return found;
    }

    static double difference(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return 255;
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            const uchar *pa = a.constScanLine(y);
            const uchar *pb = b.constScanLine(y);
            for (int x = 0; x < a.width(); ++x)
                sum += std::abs(int(pa[x]) - int(pb[x]));
        }
        return sum / (a.width() * a.height());
    }

    static QStringList names(const QString &type)
    {
        QFile file(u"%1/src/ui/widgets/%2.qml"_s.arg(qEnvironmentVariable("VELORIN_SOURCE_DIR"), type));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The glyph table: lines of the form  "name": "\uXXXX",
        static const QRegularExpression entry(uR"re("([a-z_]+)":\s*"\\u[0-9a-fA-F]{4}")re"_s);
        QStringList found;
        for (auto it = entry.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
            found << it.next().captured(1);
        return found;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        AppStartup::prepare();
        FixtureDatabase::install(env->path(), FixtureDatabase::languages() + CategoryFixture::sql());
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(u"qrc:/qt/qml"_s);
        window = RootWindow::open(*engine, {800, 600});
        QVERIFY(window);
    }
    void cleanupTestCase()
    {
        engine.reset();
        FixtureDatabase::uninstall();
    }
    void cleanup() { LocaleProvider::instance()->setLocale(u"en"_s); }

    void followsTheReadingDirection_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        for (const QString type : {u"AppIcon"_s, u"MediaIcon"_s}) {
            const QStringList glyphs = names(type);
            QVERIFY2(glyphs.size() > 10, qPrintable(type));
            for (const QString &name : glyphs)
                QTest::addRow("%s %s", qPrintable(type), qPrintable(name)) << type << name;
        }
    }
    void followsTheReadingDirection()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        LocaleProvider::instance()->setLocale(u"en"_s);
        const QImage ltr = icon(type, name, true);
        const QImage ltrFixed = icon(type, name, false);
        QVERIFY(!ltr.isNull());
        QCOMPARE(difference(ltr, ltrFixed), 0.0);
        LocaleProvider::instance()->setLocale(u"fa"_s);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        const QImage rtl = icon(type, name, true);
        const QImage rtlFixed = icon(type, name, false);
        const QImage flipped = ltr.mirrored(true, false);

        // A glyph that looks the same flipped says nothing about direction.
        const double asymmetry = difference(ltr, flipped);
        if (asymmetry < 2.0)
            QSKIP("symmetric glyph");
        // Within a pixel's anti-aliasing of the expected picture, and far
        // from the other one.
        QVERIFY2(difference(rtl, flipped) < asymmetry / 4,
            qPrintable(
                u"directional icon not mirrored: %1 vs %2"_s.arg(difference(rtl, flipped)).arg(asymmetry)));
        QVERIFY2(difference(rtlFixed, ltr) < asymmetry / 4,
            qPrintable(u"fixed icon turned round: %1 vs %2"_s.arg(difference(rtlFixed, ltr)).arg(asymmetry)));
    }
    // A quarter-full bar is filled from where reading starts.
    void progressBarFillsFromTheReadingStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("fromRight");
        QTest::newRow("en") << u"en"_s << false;
        QTest::newRow("fa") << u"fa"_s << true;
    }
    void progressBarFillsFromTheReadingStart()
    {
        QFETCH(QString, language);
        QFETCH(bool, fromRight);
        LocaleProvider::instance()->setLocale(language);
        const QImage bar
            = render(u"ProgressBar { objectName: 'probe'; x: 10; y: 20; width: 200; value: 0.25 }"_s);
        QVERIFY(!bar.isNull());
        const auto [left, right] = inkAtSides(bar);
        QVERIFY2(fromRight ? right > 0.05 && left < 0.01 : left > 0.05 && right < 0.01,
            qPrintable(u"filled share left %1, right %2"_s.arg(left).arg(right)));
    }

    // The banner's first page and first dot stand where reading starts, and
    // the following ones continue in reading order.
    void bannerRunsInReadingOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("en") << u"en"_s << false;
        QTest::newRow("fa") << u"fa"_s << true;
    }
    void bannerRunsInReadingOrder()
    {
        QFETCH(QString, language);
        QFETCH(bool, rtl);
        LocaleProvider::instance()->setLocale(language);
        QQuickItem *home = RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        QVERIFY(home);
        auto *dots = home->findChild<QQuickItem *>(u"imageSliderDots"_s);
        auto *banners = home->findChild<QQuickItem *>(u"imageSliderPages"_s);
        QVERIFY(dots && banners);
        QList<QQuickItem *> dotItems;
        for (QQuickItem *child : dots->childItems())
            if (child->inherits("QQuickRectangle"))
                dotItems << child;
        QCOMPARE(dotItems.size(), 7);
        // The repeater makes them in order: 0 is the current page.
        const qreal first = dotItems.first()->mapToScene({0, 0}).x();
        const qreal second = dotItems.at(1)->mapToScene({0, 0}).x();
        QCOMPARE(second < first, rtl);
        QCOMPARE(banners->property("effectiveLayoutDirection").toInt(),
            int(rtl ? Qt::RightToLeft : Qt::LeftToRight));
    }

    // Previous stands where reading comes from and points there; next at
    // the other side.
    void galleryButtonsFollowReading_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("en") << u"en"_s << false;
        QTest::newRow("fa") << u"fa"_s << true;
    }
    void galleryButtonsFollowReading()
    {
        QFETCH(QString, language);
        QFETCH(bool, rtl);
        LocaleProvider::instance()->setLocale(language);
        QVariantList sources;
        for (int i = 0; i < 3; ++i)
            sources << QVariantMap{
                {u"url"_s, u"http://127.0.0.1:9/%1.jpg"_s.arg(i)}, {u"title"_s, QString::number(i)}};
        QQuickItem *gallery = RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/FullScreenGallery.qml"_s,
            {{u"sources"_s, sources}, {u"startIndex"_s, 1}});
        QVERIFY(gallery);
        auto *previous = gallery->findChild<QQuickItem *>(u"galleryPrevious"_s);
        auto *next = gallery->findChild<QQuickItem *>(u"galleryNext"_s);
        QVERIFY(previous && next);
        QTRY_VERIFY(previous->width() > 0);
        const qreal previousX = previous->mapToScene({previous->width() / 2, 0}).x();
        const qreal nextX = next->mapToScene({next->width() / 2, 0}).x();
        QCOMPARE(previousX > nextX, rtl);
        // Each arrow points away from the middle: the left one to the left.
        const QImage shot = window->grabWindow().convertToFormat(QImage::Format_Grayscale8);
        QQuickItem *leftButton = rtl ? next : previous;
        QQuickItem *rightButton = rtl ? previous : next;
        for (QQuickItem *button : {leftButton, rightButton}) {
            const QRect box
                = button->mapRectToScene(QRectF(0, 0, button->width(), button->height())).toAlignedRect();
            // White on black: invert so the arrow is the ink.
            QImage arrow = shot.copy(box);
            arrow.invertPixels();
            const int points = pointing(arrow);
            QVERIFY2(points == (button == leftButton ? -1 : 1),
                qPrintable(u"%1 arrow points %2"_s.arg(button->objectName()).arg(points)));
        }
    }

    // The breadcrumb's separators point the way the path is read: to the
    // left in Persian (they pointed right there), to the right in English.
    void breadcrumbChevronsPointTheReadingWay_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("category");
        QTest::addColumn<qint64>("parent");
        QTest::addColumn<int>("separators");
        QTest::addColumn<int>("points");
        QTest::newRow("en") << u"en"_s << qint64(11) << qint64(10) << 1 << 1;
        QTest::newRow("fa") << u"fa"_s << qint64(3) << qint64(2) << 2 << -1;
    }
    void breadcrumbChevronsPointTheReadingWay()
    {
        QFETCH(QString, language);
        QFETCH(qint64, category);
        QFETCH(qint64, parent);
        QFETCH(int, separators);
        QFETCH(int, points);
        LocaleProvider::instance()->setLocale(language);
        // Opened from the home page, as a tile would, which hands over the
        // whole category tree.
        QQuickItem *home = RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        QVERIFY(home);
        QTRY_VERIFY(!home->property("controller").value<QObject *>()->property("loading").toBool());
        QVariant opened;
        QMetaObject::invokeMethod(home, "openTile", Q_RETURN_ARG(QVariant, opened),
            Q_ARG(QVariant,
                QVariant(QVariantMap{{u"Id"_s, category}, {u"Name"_s, u"x"_s}, {u"Description"_s, QString()},
                    {u"ParentId"_s, parent}})));
        auto *screen = opened.value<QQuickItem *>();
        QVERIFY(screen);
        QList<QQuickItem *> chevrons;
        QTRY_VERIFY((chevrons = visibleItems(screen, u"breadcrumbChevron"_s)).size() == separators);
        QTest::qWait(300);
        const QImage shot = window->grabWindow().convertToFormat(QImage::Format_Grayscale8);
        for (QQuickItem *chevron : std::as_const(chevrons)) {
            const QRect box
                = chevron->mapRectToScene(QRectF(0, 0, chevron->width(), chevron->height())).toAlignedRect();
            // The glyph's own square, without the neighbouring entries.
            QCOMPARE(pointing(shot.copy(box.adjusted(4, 0, -4, 0))), points);
        }
    }
};

QTEST_MAIN(TestReadingDirection)
#include "tst_reading_direction.moc"
