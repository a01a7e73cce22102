/*
 * Checks the home page's controller in two ways. Its static functions for tile order, column count
 * and tile targets are run against tables of values, with no database. Its loading is run against
 * a fixture database, where componentComplete() starts the read and the result arrives later
 * through the event loop. Those tests install the database first, then create the controller, and
 * wait for loading to end before they look at the tiles.
 */
#include "category_fixture.h"
#include "config/preferences.h"
#include "data/database_helper.h"
#include "fixture_database.h"
#include "home_controller.h"
#include "locale_provider.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

namespace {

PostCategory category(qint64 id, const QString &name)
{
    PostCategory c;
    c.Id = id;
    c.Name = name;
    return c;
}

// Ids start at 1, so no root made here has the id 0 that marks an added tile.
QList<PostCategory> roots(const QStringList &names)
{
    QList<PostCategory> list;
    for (int i = 0; i < names.size(); ++i)
        list << category(i + 1, names[i]);
    return list;
}

// Keeps the order, so comparing the result checks both which tiles there are and where they stand.
QStringList names(const QList<PostCategory> &list)
{
    QStringList out;
    for (const PostCategory &c : list)
        out << c.Name;
    return out;
}

// These must match the controller's tile names character for character, because added tiles are
// told from categories by name alone.
const QString kLibraryFa = QStringLiteral("کتابخانه");
const QString kMafatih = QStringLiteral("مفاتیح الجنان");
const QString kLibraryAr = QStringLiteral("مكتبة");

} // namespace

// The home page's tiles, grid columns and loading.
class TestHome : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    // The database lies under the environment's path, so it is uninstalled before the environment
    // goes. This also runs after tests that installed no database.
    void cleanup()
    {
        FixtureDatabase::uninstall();
        env.reset();
    }

    // The library tile goes in at index 1, then for Persian only the prayer book at index 3,
    // counted with the library already in place. A, B, C becomes A, Library, B, C and then A,
    // Library, B, prayer book, C.
    void tileOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("rootNames");
        QTest::addColumn<QStringList>("expected");
        const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("fa A B C") << "fa" << abc
                                  << QStringList{QStringLiteral("A"), kLibraryFa, QStringLiteral("B"),
                                         kMafatih, QStringLiteral("C")};
        QTest::newRow("ar A B C") << "ar" << abc
                                  << QStringList{QStringLiteral("A"), kLibraryAr, QStringLiteral("B"),
                                         QStringLiteral("C")};
        QTest::newRow("en A B C") << "en" << abc
                                  << QStringList{QStringLiteral("A"), QStringLiteral("Library"),
                                         QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("en A B") << "en" << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                << QStringList{
                                       QStringLiteral("A"), QStringLiteral("Library"), QStringLiteral("B")};
        QTest::newRow("fa A B") << "fa" << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                << QStringList{
                                       QStringLiteral("A"), kLibraryFa, QStringLiteral("B"), kMafatih};
        // Positions past the end append the tile.
        QTest::newRow("fa A") << "fa" << QStringList{QStringLiteral("A")}
                              << QStringList{QStringLiteral("A"), kLibraryFa, kMafatih};
        // With no roots both positions lie past the end, so the tiles are appended in the order
        // they are added.
        QTest::newRow("fa none") << "fa" << QStringList{} << QStringList{kLibraryFa, kMafatih};
        QTest::newRow("ar none") << "ar" << QStringList{} << QStringList{kLibraryAr};
        QTest::newRow("en none") << "en" << QStringList{} << QStringList{QStringLiteral("Library")};
    }
    void tileOrder()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, rootNames);
        const QList<PostCategory> tiles = HomeController::withAddedTiles(
            roots(rootNames), language, QStringLiteral("https://content.test"));
        QTEST(names(tiles), "expected");
        // Root tiles are skipped by name, so the checks below apply only to what withAddedTiles()
        // put in.
        for (const PostCategory &tile : tiles) {
            if (rootNames.contains(tile.Name))
                continue;
            // An added tile: no id, no parent, its picture on the content server.
            QCOMPARE(tile.Id, 0);
            QVERIFY(!tile.ParentId);
            const QString picture
                = tile.Name == kMafatih ? QStringLiteral("mafatih.png") : QStringLiteral("library-white.png");
            QCOMPARE(tile.UrlAddress.value_or(QString()),
                QStringLiteral("https://content.test/uploads/images/velorin/") + picture);
            // The description links the picture by a path relative to the server, while UrlAddress
            // above carries the full address.
            QCOMPARE(
                tile.Description, QStringLiteral("<a href='/uploads/images/velorin/%1' />").arg(picture));
        }
    }

    // The rows fit one column for each full 200 of width after 16 is taken off, and never fewer
    // than one: 415 leaves 399, so 1; 416 leaves 400, so 2; 1000 leaves 984, so 4; 1016 leaves
    // 1000, so 5. At 150 the division gives 0, which is raised to 1.
    void columns_data()
    {
        QTest::addColumn<double>("bodyWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("400 (narrowest window)") << 400.0 << 1;
        QTest::newRow("415") << 415.0 << 1;
        QTest::newRow("416") << 416.0 << 2;
        QTest::newRow("1000") << 1000.0 << 4;
        QTest::newRow("1016") << 1016.0 << 5;
        QTest::newRow("narrower than a tile") << 150.0 << 1;
    }
    void columns()
    {
        QFETCH(double, bodyWidth);
        QTEST(HomeController::columnCount(bodyWidth), "columns");
    }

    // The target is found by comparing the name with the two added names passed in; any other name
    // is a category. The enum is stored as int so that the test table can hold and print it
    // without registering the type.
    void tileTarget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("target");
        QTest::newRow("library") << kLibraryFa << int(HomeController::TileTarget::Library);
        QTest::newRow("prayer book") << kMafatih << int(HomeController::TileTarget::Mafatih);
        QTest::newRow("category") << QStringLiteral("قرآن") << int(HomeController::TileTarget::Category);
    }
    void tileTarget()
    {
        QFETCH(QString, name);
        QTEST(int(HomeController::tileTarget(name, kLibraryFa, kMafatih)), "target");
    }

    // Three Persian roots and two added tiles make five, with the added ones at indexes 1 and 3.
    // English has two roots and the library.
    void loadsTheLanguageOfItsCreation_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<int>("allCount");
        // Draft and deleted roots are no tiles, but count among all.
        QTest::newRow("fa") << "fa"
                            << QStringList{QStringLiteral("الف"), kLibraryFa, QStringLiteral("د"), kMafatih,
                                   QStringLiteral("سه")}
                            << 9;
        QTest::newRow("en") << "en"
                            << QStringList{QStringLiteral("Alpha"), QStringLiteral("Library"),
                                   QStringLiteral("Gamma")}
                            << 3;
    }
    void loadsTheLanguageOfItsCreation()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, tiles);
        QFETCH(int, allCount);
        FixtureDatabase::install(env->path(), FixtureDatabase::languages() + CategoryFixture::sql());
        LocaleProvider::instance()->setLocale(language);
        HomeController home;
        // Loading is already true before the read starts, so the page never appears as finished
        // and empty.
        QVERIFY(home.loading());
        // Called by hand because no QML engine creates this object. The language changes right
        // after it, before the event loop has delivered a result, so the checks below prove that
        // the earlier language was kept.
        home.componentComplete();
        // A later language change does not reload this page.
        LocaleProvider::instance()->setLocale(
            language == QStringLiteral("fa") ? QStringLiteral("en") : QStringLiteral("fa"));
        QTRY_VERIFY(!home.loading());
        QCOMPARE(names(home.tileCategories()), tiles);
        QCOMPARE(home.languageCode(), language);
        QCOMPARE(CategoryList::fromVariant(home.allCategories()).list().size(), allCount);
        QCOMPARE(home.tiles().size(), tiles.size());
        QCOMPARE(
            home.tiles().constFirst().toMap().value(QStringLiteral("Name")).toString(), tiles.constFirst());
    }

    // A failed read ends the loading with its message, which the page
    // shows instead of a progress indicator that never stops.
    void failedQueryEndsWithItsMessage()
    {
        // A null Name breaks the reader: the list fails as a whole.
        FixtureDatabase::install(env->path(),
            FixtureDatabase::languages()
                + QStringLiteral("INSERT INTO PostCategory VALUES (1, NULL, '', "
                                 "'2024-01-01T00:00:00', NULL, 1, 0, 1, NULL, NULL, 1, 0);"));
        LocaleProvider::instance()->setLocale(QStringLiteral("fa"));
        HomeController home;
        // Connected before the read starts so that the signal cannot be missed. It is expected
        // exactly once, on failure too.
        QSignalSpy loaded(&home, &HomeController::loaded);
        home.componentComplete();
        QTRY_COMPARE(loaded.count(), 1);
        QVERIFY(!home.loading());
        QVERIFY(!home.errorMessage().isEmpty());
        // Not even the added tiles appear after a failure.
        QVERIFY(home.tiles().isEmpty());
    }

    void resultsAfterThePageClosedAreDropped()
    {
        FixtureDatabase::install(env->path(), FixtureDatabase::languages() + CategoryFixture::sql());
        // Created with new so that it can be destroyed while its read is still under way.
        auto *home = new HomeController;
        home->componentComplete();
        delete home; // closed before the catalogue answered
        // Runs the event loop long enough for the late answer to arrive with its receiver gone.
        QTest::qWait(200);
        // Reaching here without a crash is the check; the worker is idle.
        auto future = DatabaseHelper::instance().getRootCategories(QStringLiteral("fa"));
        // The shared database helper must still answer after the page is gone. The three roots are
        // the five Persian tiles above without the two added ones.
        future.waitForFinished();
        QCOMPARE(future.result().size(), 3);
    }
};

QTEST_MAIN(TestHome)
#include "tst_home.moc"
