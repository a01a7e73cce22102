/*
 * Tests the library screen and the book covers against real QML, in two test classes run one after
 * the other by main. TestLibraryScreen fills a fixture database, opens the root window, pushes the
 * screen and then drives its LibraryController, comparing both the controller's lists and what the
 * QML items show. TestBookCover creates single BookCoverItem objects and feeds them from a local
 * HTTP server. Loading is asynchronous, so checks that depend on it retry or wait, and plain
 * comparisons mark what must already hold at that moment.
 */
#include "app_startup.h"
#include "book_cover_item.h"
#include "fixture_database.h"
#include "l10n/localization_scope.h"
#include "library_controller.h"
#include "locale_provider.h"
#include "root_window.h"
#include "services/image_cache_manager.h"
#include "test_env.h"
#include "test_http_server.h"
#include "test_image.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// A statically linked QML plugin has to be named in the program, or the Velorin module is not
// registered and its import fails.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

// Persian: two authors (Ali with books 11 then 10, Sara with none) and two
// top-level categories (History first, then Tafsir with a child). Arabic
// has nothing; English has one author and no categories.
QString fixtureSql()
{
    // The rows are built so that wrong sorting or filtering shows. Book A has the lower id but
    // order 2, Book B has order 1, so the expected list is B, A. Short commentaries has order 0
    // and would come first if child categories were not left out. Book D belongs to that child and
    // to History, so it must not turn up under Tafsir.
    return FixtureDatabase::languages() + uR"(
INSERT INTO BookCategory VALUES
  (1, 'Tafsir', NULL, 1, NULL, 2),
  (2, 'History', NULL, 1, NULL, 1),
  (3, 'Short commentaries', NULL, 1, 1, 0);
INSERT INTO Author VALUES
  (1, 'Ali', 'Ahmadi', '2024-01-01', NULL, 'Bio', NULL, NULL, NULL, NULL, NULL, 1, 1, NULL),
  (2, 'Sara', 'Karimi', '2024-01-01', NULL, 'Bio', NULL, NULL, NULL, NULL, NULL, 1, 2, NULL),
  (3, 'John', 'Smith', '2024-01-01', NULL, 'Bio', NULL, NULL, NULL, NULL, NULL, 3, 0, NULL);
INSERT INTO Book VALUES
  (10, 1, 'Book A', 'About A', '2024-01-01', NULL, '2020', 1, 1, 2, NULL),
  (11, 1, 'Book B', 'About B', '2024-01-01', NULL, '2021', 1, 0, 1, ''),
  (12, 3, 'Book C', 'About C', '2024-01-01', NULL, '2019', 3, 0, 1, NULL),
  (13, 3, 'Book D', 'About D', '2024-01-01', NULL, '2019', 1, 0, 1, NULL);
INSERT INTO CategoryBook VALUES (10, 1, 2), (11, 1, 1), (13, 3, 1), (13, 2, 1);
)"_s;
}

// An entry without a name becomes an empty string rather than being dropped, so a comparison still
// notices it.
QStringList namesOf(const QVariantList &list)
{
    QStringList names;
    for (const QVariant &v : list)
        names.append(v.toMap().value(u"name"_s).toString());
    return names;
}

} // namespace

// Every test function, and every data row, gets its own environment, database, engine and window
// from init. Tests may therefore change the locale, the window size or the open grids without
// affecting the next one.
class TestLibraryScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Not owned here: it is set anew by init and must not be used once the engine has been reset.
    QQuickWindow *window = nullptr;

    // Shows the screen and lets the event loop run for up to five seconds until the controller has
    // stopped loading. Returns null when no screen could be shown. Each call shows the screen
    // again, which aLanguageChangeDoesNotReload uses to get a new load.
    QQuickItem *openLibrary()
    {
        QQuickItem *screen = RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/LibraryScreen.qml"_s);
        if (screen)
            QTest::qWaitFor([&] { return !controllerOf(screen)->loading(); }, 5000);
        return screen;
    }
    // Takes the controller from the screen's own property, so the tests act on the very object the
    // QML is bound to.
    static LibraryController *controllerOf(QQuickItem *screen)
    {
        return screen->property("controller").value<LibraryController *>();
    }
    // Finds a descendant by object name, first through the QObject tree and then, depth first,
    // through the visual children. The root itself is not tested, and null means no match. Where
    // several items share a name the first one found wins, so callers narrow the root first.
    static QQuickItem *child(QQuickItem *root, const QString &name)
    {
        if (QQuickItem *found = root->findChild<QQuickItem *>(name))
            return found;
        // Delegates live in the visual tree only.
        for (QQuickItem *item : root->childItems()) {
            if (item->objectName() == name)
                return item;
            if (QQuickItem *found = child(item, name))
                return found;
        }
        return nullptr;
    }

private slots:
    void initTestCase() { AppStartup::prepare(); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        // Database and locale have to be in place before the window opens, because the library
        // reads its lists in the language that is current when it is opened.
        FixtureDatabase::install(env->path(), fixtureSql());
        LocaleProvider::instance()->setLocale(u"fa"_s);
        ImageCacheManager::clearMemoryForTesting();
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {1000, 700});
        QVERIFY(window);
    }
    void cleanup()
    {
        // The QML objects go first, while the database and environment they may use still exist.
        // The short wait then lets the event loop handle what is still queued before those are
        // taken away.
        engine.reset();
        QTest::qWait(20);
        // The provider is a single shared instance, so a test that chose "ar" or "en" would
        // otherwise leave its choice behind.
        LocaleProvider::instance()->setLocale(u"fa"_s);
        FixtureDatabase::uninstall();
        env.reset();
    }

    void listsOfTheContentLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("authors");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("fa: by display order, top level only")
            << u"fa"_s << QStringList{u"Ali Ahmadi"_s, u"Sara Karimi"_s}
            << QStringList{u"History"_s, u"Tafsir"_s};
        QTest::newRow("ar: neither") << u"ar"_s << QStringList{} << QStringList{};
        QTest::newRow("en: authors, no categories")
            << u"en"_s << QStringList{u"John Smith"_s} << QStringList{};
    }
    void listsOfTheContentLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, authors);
        QFETCH(QStringList, categories);
        // Must come before openLibrary, since a screen that is already open keeps its language.
        LocaleProvider::instance()->setLocale(language);
        QQuickItem *screen = openLibrary();
        QVERIFY(screen);
        LibraryController *c = controllerOf(screen);
        QCOMPARE(namesOf(c->authors()), authors);
        QCOMPARE(namesOf(c->categories()), categories);
        // An empty list is shown as such: no progress ring, no message.
        QVERIFY(!child(screen, u"libraryProgress"_s)->isVisible());
        // Both tabs contain an item called libraryEntries, so the search starts from the authors'
        // body.
        auto *list = child(child(screen, u"authorsBody"_s), u"libraryEntries"_s);
        QTRY_COMPARE(list->property("count").toInt(), int(authors.size()));
    }

    void drillDownShowsTheEntrysBooks_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("books");
        // The entry is a position in the displayed list, not a database id: on the categories tab
        // 0 is History and 1 is Tafsir, although Tafsir has id 1.
        QTest::newRow("author with books, by display order")
            << 0 << 0 << u"Ali Ahmadi"_s << QStringList{u"Book B"_s, u"Book A"_s};
        QTest::newRow("author without books") << 0 << 1 << u"Sara Karimi"_s << QStringList{};
        QTest::newRow("category, without its child's books")
            << 1 << 1 << u"Tafsir"_s << QStringList{u"Book B"_s, u"Book A"_s};
        QTest::newRow("category with one book") << 1 << 0 << u"History"_s << QStringList{u"Book D"_s};
    }
    void drillDownShowsTheEntrysBooks()
    {
        QFETCH(int, tab);
        QFETCH(int, entry);
        QFETCH(QString, name);
        QFETCH(QStringList, books);
        QQuickItem *screen = openLibrary();
        LibraryController *c = controllerOf(screen);
        // The controller call alone does not switch tabs, and items on a hidden tab would fail the
        // isVisible checks below.
        screen->setProperty("currentTab", tab);
        if (tab == 0)
            c->_showBooksForAuthor(entry);
        else
            c->_showBooksForCategory(entry);
        // A function rather than a stored value, because the flag has to be read again on each
        // retry and once more after going back.
        auto showing = [&] { return tab == 0 ? c->showingAuthorBooks() : c->showingCategoryBooks(); };
        QTRY_VERIFY(showing());
        QCOMPARE(tab == 0 ? c->selectedAuthorName() : c->selectedCategoryName(), name);
        QCOMPARE(namesOf(tab == 0 ? c->authorBooks() : c->categoryBooks()), books);
        QQuickItem *body = child(screen, tab == 0 ? u"authorsBody"_s : u"categoriesBody"_s);
        QTRY_VERIFY(child(body, u"booksBar"_s)->isVisible());
        QCOMPARE(child(body, u"booksTitle"_s)->property("text").toString(), name);
        QTRY_COMPARE(child(body, u"bookGrid"_s)->property("count").toInt(), int(books.size()));
        // The grid's back arrow returns to the list.
        QMetaObject::invokeMethod(child(body, u"booksBack"_s), "clicked");
        // Checked without a retry: the click itself must close the grid.
        QVERIFY(!showing());
        QVERIFY(child(body, u"libraryEntries"_s)->isVisible());
    }

    void theNewNameWaitsForItsBooks()
    {
        QQuickItem *screen = openLibrary();
        LibraryController *c = controllerOf(screen);
        c->_showBooksForAuthor(0);
        QTRY_VERIFY(c->showingAuthorBooks());
        c->_goBackFromAuthor();
        // The name stays until the next pick's books arrive, and comes with them.
        QCOMPARE(c->selectedAuthorName(), u"Ali Ahmadi"_s);
        QList<std::pair<QString, bool>> seen;
        // Records the name and the flag as they are at the moment of each signal. The single
        // expected pair, Sara Karimi with true, proves that both were updated before the signal
        // went out and that it was sent once. An early signal would add a pair with the old name
        // or with false.
        connect(c, &LibraryController::authorBooksChanged, this, [&] {
            seen.append({c->selectedAuthorName(), c->showingAuthorBooks()});
        });
        c->_showBooksForAuthor(1);
        QTRY_VERIFY(c->showingAuthorBooks());
        QCOMPARE(seen, (QList<std::pair<QString, bool>>{{u"Sara Karimi"_s, true}}));
    }

    void aLaterPickWins()
    {
        QQuickItem *screen = openLibrary();
        LibraryController *c = controllerOf(screen);
        // The second pick is made without returning to the event loop, so the first request is
        // still open when it is replaced.
        c->_showBooksForAuthor(0);
        c->_showBooksForAuthor(1);
        QTRY_VERIFY(c->showingAuthorBooks());
        // Leaves time for a late answer to the first pick. Sara has no books, so if Ali's result
        // got through, the list would hold Book B and Book A instead of being empty.
        QTest::qWait(50);
        QCOMPARE(c->selectedAuthorName(), u"Sara Karimi"_s);
        QVERIFY(c->authorBooks().isEmpty());
    }

    void eachTabKeepsItsState()
    {
        QQuickItem *screen = openLibrary();
        LibraryController *c = controllerOf(screen);
        c->_showBooksForAuthor(0);
        QTRY_VERIFY(c->showingAuthorBooks());
        screen->setProperty("currentTab", 1);
        c->_showBooksForCategory(0);
        QTRY_VERIFY(c->showingCategoryBooks());
        screen->setProperty("currentTab", 0);
        QVERIFY(c->showingAuthorBooks());
        QCOMPARE(namesOf(c->authorBooks()), (QStringList{u"Book B"_s, u"Book A"_s}));
        // The window's back action leaves the grid of the tab on screen only.
        QVariant handled;
        // The returned value tells the window whether the screen used the action. The first call
        // closes the authors' grid and gives true. The second finds that tab already on its list
        // and gives false, even though the categories' grid is still open behind it.
        QMetaObject::invokeMethod(screen, "back", Q_RETURN_ARG(QVariant, handled));
        QVERIFY(handled.toBool());
        QVERIFY(!c->showingAuthorBooks());
        QVERIFY(c->showingCategoryBooks());
        QMetaObject::invokeMethod(screen, "back", Q_RETURN_ARG(QVariant, handled));
        QVERIFY(!handled.toBool());
    }

    void gridColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("400") << 400 << 2;
        // 1000 and 1020 lie on either side of the step from five to six columns.
        QTest::newRow("1000") << 1000 << 5;
        QTest::newRow("1020") << 1020 << 6;
    }
    void gridColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        window->resize(width, 700);
        QQuickItem *screen = openLibrary();
        controllerOf(screen)->_showBooksForAuthor(0);
        QQuickItem *grid = child(child(screen, u"authorsBody"_s), u"bookGrid"_s);
        // Ali's two books must have reached the grid first, as the card looked up below exists
        // only once there are entries.
        QTRY_COMPARE(grid->property("count").toInt(), 2);
        QTRY_COMPARE(grid->property("columns").toInt(), columns);
        // Cells 0.7 as wide as they are high.
        const double cellWidth = grid->property("cardWidth").toDouble();
        QTRY_VERIFY(cellWidth > 0);
        auto *card = child(grid, u"bookCard"_s);
        QVERIFY(card);
        // The margin accepts ratios between 0.69 and 0.71, which leaves room for rounding of the
        // sizes.
        QVERIFY(qAbs(card->width() / card->height() - 0.7) < 0.01);
    }

    void aLanguageChangeDoesNotReload()
    {
        QQuickItem *screen = openLibrary();
        LibraryController *c = controllerOf(screen);
        LocaleProvider::instance()->setLocale(u"en"_s);
        // Nothing signals that a reload did not happen, so the test gives one time to show itself.
        QTest::qWait(100);
        QCOMPARE(c->languageCode(), u"fa"_s);
        QCOMPARE(namesOf(c->authors()), (QStringList{u"Ali Ahmadi"_s, u"Sara Karimi"_s}));
        // Reopening does.
        screen = openLibrary();
        QCOMPARE(namesOf(controllerOf(screen)->authors()), QStringList{u"John Smith"_s});
    }

    void homeTileOpensTheLibrary()
    {
        QQuickItem *home = RootWindow::currentScreen(window);
        QVERIFY(home);
        const QString library = LocalizationScope::instance()->translate(u"Library"_s);
        QVariant pushed;
        // The tile carries nothing but its name, translated into the current language, so openTile
        // has to recognise the library by that text.
        const QVariant tile = QVariantMap{{u"Name"_s, library}};
        QMetaObject::invokeMethod(home, "openTile", Q_RETURN_ARG(QVariant, pushed), Q_ARG(QVariant, tile));
        QTRY_COMPARE(RootWindow::currentScreen(window)->objectName(), u"libraryScreen"_s);
    }

    void openingABookPushesTheReader()
    {
        QQuickItem *screen = openLibrary();
        QVariant pushed;
        // Calls the screen's function with a book id directly, without a grid or a card to click.
        QMetaObject::invokeMethod(screen, "openBook", Q_RETURN_ARG(QVariant, pushed), Q_ARG(QVariant, 10));
        QTRY_COMPARE(RootWindow::currentScreen(window)->objectName(), u"bookDetailsPage"_s);
        QQuickItem *reader = RootWindow::currentScreen(window);
        QCOMPARE(reader->property("bookId").toInt(), 10);
        QCOMPARE(reader->property("pageType").toString(), u"Book"_s);
        QCOMPARE(reader->property("initialScrollPosition").toDouble(), 0.0);
        QCOMPARE(RootWindow::depth(window), 2);
    }
};

// Covers, on their own.
class TestBookCover : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Lives for the whole class and its request counts keep growing, so tests compare with a count
    // taken beforehand rather than with a fixed number.
    TestHttpServer server;
    QQmlEngine engine;

    // Builds a cover in two phases, so that id and address are set before the item is completed,
    // as they would be by QML bindings. The caller owns the result. Null is returned if the
    // component does not yield a BookCoverItem.
    std::unique_ptr<BookCoverItem> cover(const QString &bookId, const QString &url)
    {
        QQmlComponent component(&engine);
        component.setData("import Velorin\nBookCoverItem { width: 170; height: 243 }", QUrl());
        auto *item = qobject_cast<BookCoverItem *>(component.beginCreate(engine.rootContext()));
        if (!item)
            return nullptr;
        item->setBookId(bookId);
        item->setUrl(url);
        component.completeCreate();
        return std::unique_ptr<BookCoverItem>(item);
    }

private slots:
    void initTestCase()
    {
        AppStartup::prepare();
        QVERIFY(server.start());
        server.route(u"/cover.png"_s, {200, TestImage::png({800, 1200}, Qt::darkGreen)});
        server.route(u"/small.png"_s, {200, TestImage::png({100, 150}, Qt::red)});
        server.routeText(u"/page.html"_s, "<html>not a picture</html>", "text/html");
        server.route(u"/huge.png"_s, {200, QByteArray(BookCoverItem::kMaxBytes + 1024, 'x')});
        server.routeStatus(u"/missing.png"_s, 404);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        // Empties the memory level only; files kept on disk remain, which is why the tests below
        // remove theirs one by one.
        ImageCacheManager::clearMemoryForTesting();
    }
    void cleanup() { env.reset(); }

    void coverOrPlaceholder_data()
    {
        QTest::addColumn<QString>("path"); // "" for no address
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("width"); // of the decoded picture
        QTest::addColumn<bool>("kept");
        QTest::newRow("no address: no request") << QString() << int(BookCoverItem::None) << 0 << false;
        // The source is 800 wide and must come out at 340, twice the item's width of 170. The next
        // row's picture is only 100 wide and must not be enlarged.
        QTest::newRow("large picture decoded at 340")
            << u"/cover.png"_s << int(BookCoverItem::Ready) << 340 << true;
        QTest::newRow("small picture as it is")
            << u"/small.png"_s << int(BookCoverItem::Ready) << 100 << true;
        QTest::newRow("not a picture") << u"/page.html"_s << int(BookCoverItem::Failed) << 0 << false;
        QTest::newRow("over the bound") << u"/huge.png"_s << int(BookCoverItem::Failed) << 0 << false;
        QTest::newRow("not found") << u"/missing.png"_s << int(BookCoverItem::Failed) << 0 << false;
    }
    void coverOrPlaceholder()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(int, width);
        QFETCH(bool, kept);
        // Static, because the function runs once per row: the ids go 101, 102 and so on, and no
        // row meets a cover kept by another.
        static int bookId = 100;
        const QString id = QString::number(++bookId);
        // Start without a kept cover (the disk level outlives a run).
        QFile::remove(ImageCacheManager::localFilePath(BookCoverItem::cacheKey(id)));
        const int before = path.isEmpty() ? 0 : server.requestCount(path);
        auto item = cover(id, path.isEmpty() ? QString() : server.url(path).toString());
        QVERIFY(item);
        // Without an address there is no loading to wait for, so that row goes straight on.
        if (status != BookCoverItem::None)
            QTRY_VERIFY_WITH_TIMEOUT(item->status() != BookCoverItem::Loading, 5000);
        // Gives an unwanted second request or a late status change the chance to appear before the
        // checks.
        QTest::qWait(50);
        QCOMPARE(int(item->status()), status);
        QCOMPARE(item->image().width(), width);
        // Exactly one request is allowed, also for the failing rows, so a failure must not be
        // retried.
        if (!path.isEmpty())
            QCOMPARE(server.requestCount(path), before + 1);
        // Retried because the picture may reach the memory cache after the status has changed.
        QTRY_COMPARE(ImageCacheManager::holdsInMemory(BookCoverItem::cacheKey(id)), kept);
    }

    void aKeptCoverIsNotFetchedAgain()
    {
        const QString url = server.url(u"/small.png"_s).toString();
        // The key is written out instead of being built with cacheKey, so the test also fixes its
        // form: id 7 gives book_cover_7.
        QFile::remove(ImageCacheManager::localFilePath(u"book_cover_7"_s));
        auto first = cover(u"7"_s, url);
        QTRY_COMPARE(first->status(), BookCoverItem::Ready);
        const int requests = server.requestCount(u"/small.png"_s);
        // The second cover may only be made once the first is held in memory; otherwise it might
        // have to ask the server again.
        QTRY_VERIFY(ImageCacheManager::holdsInMemory(u"book_cover_7"_s));
        auto second = cover(u"7"_s, url);
        QTRY_COMPARE(second->status(), BookCoverItem::Ready);
        QCOMPARE(server.requestCount(u"/small.png"_s), requests);
    }
};

// Two test classes share one program, which QTEST_MAIN does not provide for. The results are
// combined with OR, so a failure in either makes the exit code non-zero: 2 from the first and 0
// from the second give 2. Each class lives in its own block and is destroyed before the next
// starts, and both are gone before the application object they depend on.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int status = 0;
    {
        TestLibraryScreen screen;
        status |= QTest::qExec(&screen, argc, argv);
    }
    {
        TestBookCover cover;
        status |= QTest::qExec(&cover, argc, argv);
    }
    return status;
}

#include "tst_library_screen.moc"
