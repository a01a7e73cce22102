#include "app_startup.h"
#include "category_fixture.h"
#include "data/search_index.h"
#include "fixture_database.h"
#include "locale_provider.h"
#include "pages/post_detail_controller.h"
#include "providers/font_size_provider.h"
#include "root_window.h"
#include "services/download_folder.h"
#include "services/history_manager.h"
#include "test_env.h"
#include "test_http_server.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

QList<QQuickItem *> items(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << items(child, name);
    }
    return found;
}

QQuickItem *item(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = items(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

bool inside(QQuickItem *item, QQuickItem *ancestor)
{
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

// How each screen is opened on top of the home page (properties as a
// script object; %1 is the test server's address).
const QHash<QString, std::pair<QString, QString>> kScreens{
    {u"category"_s,
        {u"CategoryDetailScreen.qml"_s,
            u"{category: {Id: 1, Name: 'الف', Description: '', ParentId: null, UrlAddress: null}}"_s}},
    {u"post"_s, {u"PostDetailScreen.qml"_s, u"{postId: 120, pageType: 'Post', initialScrollPosition: 0}"_s}},
    {u"feed"_s, {u"RssFeedScreen.qml"_s, u"{feedAddress: '%1/feed', allowLocalFeed: true}"_s}},
    {u"settings"_s, {u"SettingsScreen.qml"_s, u"{}"_s}},
    {u"audio viewer"_s, {u"AudioPlayerWidget.qml"_s, u"{}"_s}},
    {u"video viewer"_s, {u"VideoPlayerWidget.qml"_s, u"{}"_s}},
    {u"PDF viewer"_s, {u"PdfViewerWidget.qml"_s, u"{}"_s}},
    {u"image viewer"_s, {u"ImageViewerWidget.qml"_s, u"{url: ''}"_s}},
    {u"gallery"_s,
        {u"FullScreenGallery.qml"_s, u"{sources: [{file: '', title: 'A', subtitle: ''}], startIndex: 0}"_s}},
};
const QStringList kBackKeys{u"Escape"_s, u"Alt+Left"_s, u"Backspace"_s, u"mouse back"_s};

// Enough entries for the arrow keys in every list and grid, in Persian (1)
// and English (3): two authors and two book categories, seven books by the
// first author (more than a row of the grid), and four articles with the
// word "river" for the search.
QString listsSql()
{
    QString sql;
    for (int lang : {1, 3}) {
        const int base = lang * 100;
        sql += uR"(
INSERT INTO Author VALUES
  (%1, 'First', 'Author', '2024-01-01', NULL, 'Bio', NULL, NULL, NULL, NULL, NULL, %2, 1, NULL),
  (%3, 'Second', 'Author', '2024-01-01', NULL, 'Bio', NULL, NULL, NULL, NULL, NULL, %2, 2, NULL);
INSERT INTO BookCategory VALUES (%1, 'First shelf', NULL, %2, NULL, 1), (%3, 'Second shelf', NULL, %2, NULL, 2);
)"_s.arg(base + 1)
                   .arg(lang)
                   .arg(base + 2);
        for (int i = 0; i < 7; ++i)
            sql += u"INSERT INTO Book VALUES (%1, %2, 'Book %3', '', '2024-01-01', NULL, '2020', %4, 0, %3, NULL);\n"_s
                       .arg(base + 10 + i)
                       .arg(base + 1)
                       .arg(i + 1)
                       .arg(lang);
        sql += u"INSERT INTO CategoryBook VALUES (%1, %2, 1), (%3, %2, 2);\n"_s.arg(base + 10)
                   .arg(base + 1)
                   .arg(base + 11);
        for (int i = 0; i < 2; ++i) {
            const int id = 1000 + base + i;
            sql += u"INSERT INTO Post VALUES (%1, 'River %2', %3, 'The river %2.', '2024-01-01T00:00:00', "
                   u"NULL, %2, 0, 1, %4, 0);\n"
                   u"INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn, "
                   u"LanguageId)"
                   u" VALUES (%1, %1, 'Post', 'the river %2.', '2024-01-01', NULL, %4);\n"_s.arg(id)
                       .arg(i + 1)
                       .arg(lang == 1 ? 3 : 10)
                       .arg(lang);
        }
    }
    return sql;
}

} // namespace

// The program from the keyboard and the mouse as on a desktop: back from
// every screen and popup, the shortcuts, Tab and Return, the reader's keys,
// and the attachment sheet kept across a viewer.
class TestDesktopInteraction : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    QVariant evaluate(const QString &js)
    {
        QQmlExpression expression(qmlContext(window), window, js);
        const QVariant value = expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error();
        return value;
    }
    QQuickItem *top() { return RootWindow::currentScreen(window); }
    int depth() { return RootWindow::depth(window); }
    QQuickItem *home() { return RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s); }
    // A screen pushed on the home page, with the keyboard in it.
    QQuickItem *open(const QString &name)
    {
        home();
        if (name == u"home")
            return waitForFocus(top());
        const auto [file, properties] = kScreens.value(name);
        const QString props
            = properties.contains(u"%1") ? properties.arg(server->url(u""_s).toString()) : properties;
        auto *screen = evaluate(
            u"app.stack.push('qrc:/qt/qml/Velorin/%1', %2, StackView.Immediate)"_s.arg(file, props))
                           .value<QQuickItem *>();
        if (screen && screen->objectName() == u"postDetailScreen")
            [&] {
                QTRY_VERIFY_WITH_TIMEOUT(
                    !screen->property("controller").value<PostDetailController *>()->loading(), 5000);
            }();
        return waitForFocus(screen);
    }
    QQuickItem *waitForFocus(QQuickItem *screen)
    {
        if (screen)
            [&] { QTRY_VERIFY(inside(window->activeFocusItem(), screen)); }();
        return screen;
    }
    // A list or grid of the arrow-key table, filled.
    QQuickItem *openView(const QString &view)
    {
        if (view == u"home" || view == u"category")
            return open(view);
        home();
        if (view == u"history" || view == u"bookmarks") {
            PageState entry;
            entry.pageType = u"Post"_s;
            entry.pageId = u"120"_s;
            entry.timestamp.dateTime = QDateTime(QDate(2024, 3, 28), QTime(8, 5));
            QList<PageState> entries;
            for (const QString &title : {u"One"_s, u"Two"_s, u"Three"_s}) {
                entry.title = title;
                entries << entry;
            }
            HistoryManager::writeList(HistoryManager::kHistoryKey, entries);
            HistoryManager::writeList(HistoryManager::kBookmarksKey, entries);
        }
        const QString file = view == u"search"                    ? u"SearchScreen.qml"_s
            : view.startsWith(u"history") || view == u"bookmarks" ? u"HistoryBookmarkScreen.qml"_s
                                                                  : u"LibraryScreen.qml"_s;
        auto *screen
            = evaluate(u"app.stack.push('qrc:/qt/qml/Velorin/%1', {}, StackView.Immediate)"_s.arg(file))
                  .value<QQuickItem *>();
        if (!screen)
            return nullptr;
        auto *controller = screen->property("controller").value<QObject *>();
        const char *busy = view == u"search" ? "searching" : "loading";
        if (view == u"search") {
            screen->property("searchField").value<QObject *>()->setProperty("text", u"river"_s);
            QMetaObject::invokeMethod(controller, "searchNow");
        }
        if (!QTest::qWaitFor([&] { return !controller->property(busy).toBool(); }, 5000))
            return nullptr;
        if (view == u"book categories")
            screen->setProperty("currentTab", 1);
        if (view == u"bookmarks")
            screen->property("tabBar").value<QObject *>()->setProperty("currentIndex", 1);
        if (view == u"books") {
            QMetaObject::invokeMethod(controller, "_showBooksForAuthor", Q_ARG(int, 0));
            if (!QTest::qWaitFor([&] { return controller->property("showingAuthorBooks").toBool(); }, 5000))
                return nullptr;
        }
        return screen;
    }
    static QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> shown = items(root, name);
        shown.removeIf([](QQuickItem *i) { return !i->isVisible(); });
        return shown;
    }
    // The card the keyboard is on: the focused one, or the current card of
    // a list that keeps the focus itself.
    QQuickItem *marked()
    {
        QQuickItem *focused = window->activeFocusItem();
        if (focused && focused->inherits("QQuickItemView"))
            return focused->property("currentItem").value<QQuickItem *>();
        return focused;
    }
    static bool looksMarked(QQuickItem *card)
    {
        return card->hasActiveFocus() || card->property("current").toBool();
    }
    static void focusCard(QQuickItem *card)
    {
        if (card->activeFocusOnTab()) {
            card->forceActiveFocus(Qt::TabFocusReason);
            return;
        }
        QQuickItem *view = card->parentItem();
        while (view && !view->inherits("QQuickItemView"))
            view = view->parentItem();
        QVERIFY(view);
        view->setProperty("currentIndex", card->property("index"));
        view->forceActiveFocus(Qt::TabFocusReason);
    }
    void press(const QString &key)
    {
        if (key == u"Escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else if (key == u"Alt+Left")
            QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        else if (key == u"Backspace")
            QTest::keyClick(window, Qt::Key_Backspace);
        else if (key == u"mouse back")
            QTest::mouseClick(window, Qt::BackButton, {}, QPoint(window->width() / 2, window->height() / 2));
        else
            QFAIL(qPrintable(u"no such key: "_s + key));
    }

private slots:
    void initTestCase()
    {
        AppStartup::prepare();
        LocaleProvider::instance()->setLocale(u"fa"_s);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->start());
        server->routeText(u"/feed"_s,
            "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title></channel></rss>",
            "application/rss+xml");
        // A recitation that takes a while to arrive.
        TestHttpServer::Response slow;
        slow.body = QByteArray(256 * 1024, 'm');
        slow.chunkSize = 16 * 1024;
        slow.delayPerChunkMs = 150;
        server->route(u"/files/long.mp3"_s, slow);
        DownloadFolder::setPathOverride(env->filePath(u"Documents/Velorin"_s));
        SearchIndex::setDirectory(env->filePath(u"search"_s));
        FixtureDatabase::install(env->path(),
            FixtureDatabase::languages() + CategoryFixture::sql() + uR"(
INSERT INTO Post VALUES (120, 'Three paragraphs', 10,
 'First paragraph here.
Second paragraph.
Third paragraph, the last.', '2024-01-01T00:00:00', NULL, 2, 0, 1, 3, 0);
INSERT INTO PostFile VALUES (1, 120, 1, 'Recitation', '%1');
)"_s.arg(server->url(u"/files/long.mp3"_s).toString())
                + listsSql());
        FontSizeProvider::instance()->setFontSize(FontSizeProvider::kDefault);
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {1000, 700});
        QVERIFY(window);
    }
    void cleanup()
    {
        engine.reset();
        QTest::qWait(50);
        DownloadFolder::setPathOverride({});
        SearchIndex::instance().resetForTesting();
        SearchIndex::setDirectory(QString());
        FixtureDatabase::uninstall();
        server.reset();
        env.reset();
        FontSizeProvider::instance()->setFontSize(FontSizeProvider::kDefault);
    }

    // Every back key leaves every screen for the one below; the home page
    // stays.
    void backLeavesTheScreenOnTop_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("key");
        QStringList screens = kScreens.keys();
        screens.sort();
        screens.prepend(u"home"_s);
        for (const QString &screen : screens)
            for (const QString &key : kBackKeys)
                QTest::addRow("%s, %s", qPrintable(screen), qPrintable(key)) << screen << key;
    }
    void backLeavesTheScreenOnTop()
    {
        QFETCH(QString, screen);
        QFETCH(QString, key);
        QQuickItem *shown = open(screen);
        QVERIFY(shown);
        QCOMPARE(depth(), screen == u"home" ? 1 : 2);
        press(key);
        QTRY_COMPARE(depth(), 1);
        QTRY_COMPARE(top()->objectName(), u"homePage"_s);
        if (screen == u"home") {
            QTest::qWait(100);
            QCOMPARE(top(), shown); // not replaced either
        }
    }

    // A drawer, the attachment sheet or the text's menu closes first; the
    // next back leaves the screen (the home page stays).
    void popupsCloseFirst_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("key");
        for (const QString &what : {u"drawer"_s, u"attachment sheet"_s, u"copy menu"_s})
            for (const QString &key : kBackKeys)
                QTest::addRow("%s, %s", qPrintable(what), qPrintable(key)) << what << key;
    }
    void popupsCloseFirst()
    {
        QFETCH(QString, what);
        QFETCH(QString, key);
        QQuickItem *screen = open(what == u"drawer" ? u"home"_s : u"post"_s);
        const int before = depth();
        std::function<bool()> isOpen;
        if (what == u"drawer") {
            QObject *drawer = screen->findChild<QObject *>(u"homeDrawer"_s);
            QVERIFY(drawer);
            QMetaObject::invokeMethod(screen, "openDrawer");
            isOpen = [drawer] { return drawer->property("position").toDouble() > 0; };
            QTRY_COMPARE(drawer->property("position").toDouble(), 1.0);
        } else if (what == u"attachment sheet") {
            QMetaObject::invokeMethod(screen, "_showAttachmentsModal");
            QQuickItem *sheet = item(screen, u"attachmentsSheet"_s);
            isOpen = [sheet] { return sheet->property("opened").toBool(); };
        } else {
            // The menu key opens the text's menu, as a right click does.
            QQuickItem *text = item(screen, u"postBody"_s);
            text->forceActiveFocus();
            QTest::keyClick(text->window(), Qt::Key_Menu);
            QPointer<QObject> menu = screen->findChild<QObject *>(u"textCopyMenu"_s);
            QVERIFY(menu);
            isOpen = [menu] { return menu && menu->property("visible").toBool(); };
            QTRY_VERIFY(menu->property("opened").toBool());
        }
        QVERIFY(isOpen());
        press(key);
        QTRY_VERIFY(!isOpen());
        QCOMPARE(depth(), before);
        QCOMPARE(top(), screen);
        QTest::qWait(400); // closing animations
        press(key);
        QTRY_COMPARE(depth(), 1);
        QCOMPARE(top()->objectName(), u"homePage"_s);
    }

    // Backspace in a text field deletes; it does not leave the screen.
    void backspaceInAFieldEdits()
    {
        QQuickItem *screen = open(u"post"_s);
        QQuickItem *field = item(screen, u"postSearchField"_s);
        QTest::keySequence(window, QKeySequence::Find);
        QVERIFY(field->hasActiveFocus());
        for (char c : QByteArray("para"))
            QTest::keyClick(window, c);
        QTest::keyClick(window, Qt::Key_Backspace);
        QCOMPARE(field->property("text").toString(), u"par"_s);
        QCOMPARE(depth(), 2);
    }

    // Ctrl+Plus, Ctrl+Minus and Ctrl+0 set the text size preference from
    // any screen, within its range.
    void textSizeKeys_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("expected");
        const struct
        {
            const char *name;
            double start;
            int key;
            double expected;
        } cases[] = {
            {"Ctrl+Plus", 14, Qt::Key_Plus, 16},
            {"Ctrl+=", 14, Qt::Key_Equal, 16},
            {"Ctrl+Minus", 14, Qt::Key_Minus, 12},
            {"Ctrl+0", 20, Qt::Key_0, 14},
            {"Ctrl+Plus at the largest", 24, Qt::Key_Plus, 24},
            {"Ctrl+Minus at the smallest", 10, Qt::Key_Minus, 10},
        };
        for (const QString &screen : {u"home"_s, u"post"_s})
            for (const auto &c : cases)
                QTest::addRow("%s, %s", qPrintable(screen), c.name)
                    << screen << c.start << c.key << c.expected;
    }
    void textSizeKeys()
    {
        QFETCH(QString, screen);
        QFETCH(double, start);
        QFETCH(int, key);
        FontSizeProvider::instance()->setFontSize(start);
        open(screen);
        QTest::keyClick(window, Qt::Key(key), Qt::ControlModifier);
        QTEST(FontSizeProvider::instance()->fontSize(), "expected");
    }

    // Ctrl+, opens the settings once, from home and from a reader.
    void ctrlCommaOpensTheSettings_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("home") << u"home"_s;
        QTest::newRow("post") << u"post"_s;
    }
    void ctrlCommaOpensTheSettings()
    {
        QFETCH(QString, screen);
        open(screen);
        const int before = depth();
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_COMPARE(top()->objectName(), u"settingsScreen"_s);
        QCOMPARE(depth(), before + 1);
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        QTest::qWait(100);
        QCOMPARE(depth(), before + 1);
    }

    // Tab reaches a home tile, Return opens its category; there Tab reaches
    // a row, and Return opens it as well.
    void tabAndReturnOpenATileAndARow()
    {
        open(u"home"_s);
        auto tabTo = [this](const QString &name, const std::function<bool(QQuickItem *)> &fits) {
            for (int i = 0; i < 40; ++i) {
                QTest::keyClick(window, Qt::Key_Tab);
                QQuickItem *focused = window->activeFocusItem();
                if (focused && focused->objectName() == name && fits(focused))
                    return focused;
            }
            return static_cast<QQuickItem *>(nullptr);
        };
        QTRY_VERIFY(item(top(), u"postCategoryCard"_s));
        // A category's tile (the library's has no screen yet).
        QQuickItem *tile = tabTo(u"postCategoryCard"_s,
            [](QQuickItem *card) { return card->property("category").toMap().value(u"Id"_s).toInt() > 0; });
        QVERIFY(tile);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(top()->objectName(), u"categoryDetailScreen"_s);
        QCOMPARE(depth(), 2);
        QQuickItem *category = top();
        QTRY_VERIFY(item(category, u"categoryRowCard"_s));
        QVERIFY(tabTo(u"categoryRowCard"_s, [](QQuickItem *) { return true; }));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(top() != category); // a subcategory replaces the page
        QCOMPARE(top()->objectName(), u"categoryDetailScreen"_s);
    }

    // Back from the keyboard returns the focus to the tile the screen was
    // opened from, with its mark showing, so the user goes on from there.
    void backFromTheKeyboardMarksTheTileLeftFrom()
    {
        open(u"home"_s);
        QTRY_VERIFY(item(top(), u"postCategoryCard"_s));
        QQuickItem *tile = nullptr;
        for (int i = 0; i < 40 && !tile; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            if (focused && focused->objectName() == u"postCategoryCard"_s
                && focused->property("category").toMap().value(u"Id"_s).toInt() > 0)
                tile = focused;
        }
        QVERIFY(tile);
        QPointer<QQuickItem> left(tile);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(top()->objectName(), u"categoryDetailScreen"_s);
        QTRY_VERIFY(!tile->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(depth(), 1);
        QVERIFY(left);
        QTRY_VERIFY(tile->hasActiveFocus());
        QVERIFY(tile->property("visualFocus").toBool());
    }

    // Arrow keys move the focus between the cards of every list and grid as
    // they lie on screen: Left and Right along a row (so mirrored in
    // Persian, where the next card in reading order lies to the left), Up
    // and Down to the nearest card in the next row, with its mark; Return
    // opens the card reached. The search's list keeps the focus itself and
    // moves its marked current card.
    void arrowKeysMoveWithinGridsAndLists_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opens"); // a screen's or an item's name; empty: not tried
        const struct
        {
            const char *view, *item;
            QList<int> keys;
            const char *opens;
        } views[] = {
            {"home", "postCategoryCard", {Qt::Key_Left, Qt::Key_Right}, ""},
            {"category", "categoryRowCard", {Qt::Key_Down, Qt::Key_Up}, "categoryDetailScreen"},
            {"authors", "libraryEntry", {Qt::Key_Down, Qt::Key_Up}, "bookGrid"},
            {"book categories", "libraryEntry", {Qt::Key_Down}, "bookGrid"},
            {"books", "bookCover", {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up}, ""},
            {"search", "searchResultCard", {Qt::Key_Down, Qt::Key_Up}, "postDetailScreen"},
            {"history", "pageStateCard", {Qt::Key_Down, Qt::Key_Up}, "postDetailScreen"},
            {"bookmarks", "pageStateCard", {Qt::Key_Down}, "postDetailScreen"},
        };
        const QHash<int, const char *> names{
            {Qt::Key_Left, "Left"}, {Qt::Key_Right, "Right"}, {Qt::Key_Up, "Up"}, {Qt::Key_Down, "Down"}};
        for (const QString &locale : {u"fa"_s, u"en"_s})
            for (const auto &v : views)
                for (int key : v.keys)
                    QTest::addRow("%s, %s, %s", qPrintable(locale), v.view, names.value(key))
                        << locale << QString::fromLatin1(v.view) << QString::fromLatin1(v.item) << key
                        << QString::fromLatin1(v.opens);
    }
    void arrowKeysMoveWithinGridsAndLists()
    {
        QFETCH(QString, locale);
        QFETCH(QString, view);
        QFETCH(QString, item);
        QFETCH(int, key);
        QFETCH(QString, opens);
        LocaleProvider::instance()->setLocale(locale);
        auto restore = qScopeGuard([] { LocaleProvider::instance()->setLocale(u"fa"_s); });
        QQuickItem *page = openView(view);
        QVERIFY(page);
        QTRY_VERIFY(visibleItems(page, item).size() >= 2);
        QList<QQuickItem *> all;
        auto centre = [](QQuickItem *i) { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)); };
        // Start where there is a card on the side the key goes to, once the
        // view has placed its cards (under load in the sanitizer build, the
        // first look after two cards showed found none below another).
        auto start = [&]() -> QQuickItem * {
            all = visibleItems(page, item);
            for (QQuickItem *candidate : all) {
                const QPointF c = centre(candidate);
                const bool ahead = std::any_of(all.begin(), all.end(), [&](QQuickItem *other) {
                    const QPointF o = centre(other);
                    switch (key) {
                    case Qt::Key_Left:
                        return qAbs(o.y() - c.y()) < 1 && o.x() < c.x() - 1;
                    case Qt::Key_Right:
                        return qAbs(o.y() - c.y()) < 1 && o.x() > c.x() + 1;
                    case Qt::Key_Up:
                        return o.y() < c.y() - 1;
                    default:
                        return o.y() > c.y() + 1;
                    }
                });
                if (ahead)
                    return candidate;
            }
            return nullptr;
        };
        QQuickItem *from = nullptr;
        QTRY_VERIFY((from = start()));
        focusCard(from);
        QCOMPARE(marked(), from);
        const QPointF before = centre(from);
        // The card expected: the nearest one in the key's direction, in the
        // same row (Left/Right) or the same column (Up/Down).
        QQuickItem *expected = nullptr;
        double best = std::numeric_limits<double>::max();
        for (QQuickItem *other : all) {
            const QPointF d = centre(other) - before;
            const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
            const double along = key == Qt::Key_Left ? -d.x()
                : key == Qt::Key_Right               ? d.x()
                : key == Qt::Key_Up                  ? -d.y()
                                                     : d.y();
            const double across = horizontal ? d.y() : d.x();
            if (along > 1 && qAbs(across) < 1 && along < best) {
                best = along;
                expected = other;
            }
        }
        QVERIFY(expected);
        QTest::keyClick(window, Qt::Key(key));
        QCOMPARE(marked(), expected);
        QCOMPARE(marked()->objectName(), item);
        QVERIFY(looksMarked(expected));
        QVERIFY(!looksMarked(from));
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            // The next card in reading order is Left in Persian, Right in English.
            const bool forward = (key == Qt::Key_Left) == (locale == u"fa");
            QCOMPARE(all.indexOf(expected) - all.indexOf(from), forward ? 1 : -1);
        }
        const int before_depth = depth();
        QCOMPARE(before_depth, view == u"home" ? 1 : 2); // nothing opened or left
        if (opens.isEmpty())
            return;
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(top()->objectName() == opens || (top() == page && !visibleItems(page, opens).isEmpty()));
    }
    // The reader: Ctrl+F to the box, Return and F3 to the next match,
    // Shift+F3 to the previous one, Escape clears and returns to the text,
    // and one more Escape leaves.
    void readerSearchKeys()
    {
        QQuickItem *screen = open(u"post"_s);
        auto *c = screen->property("controller").value<PostDetailController *>();
        QQuickItem *field = item(screen, u"postSearchField"_s);
        QTest::keySequence(window, QKeySequence::Find);
        QVERIFY(field->hasActiveFocus());
        for (char ch : QByteArray("paragraph"))
            QTest::keyClick(window, ch);
        QCOMPARE(c->matchCount(), 3);
        QCOMPARE(c->currentMatch(), 0);
        const QList<std::pair<std::pair<int, Qt::KeyboardModifiers>, int>> steps{{{Qt::Key_Return, {}}, 1},
            {{Qt::Key_F3, {}}, 2}, {{Qt::Key_F3, {}}, 0}, {{Qt::Key_F3, Qt::ShiftModifier}, 2},
            {{Qt::Key_Enter, Qt::KeypadModifier}, 0}};
        for (const auto &[key, expected] : steps) {
            QTest::keyClick(window, Qt::Key(key.first), key.second);
            QCOMPARE(c->currentMatch(), expected);
        }
        // F3 works from the text too.
        screen->property("styledText").value<QQuickItem *>()->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_F3);
        QCOMPARE(c->currentMatch(), 1);
        QTest::keySequence(window, QKeySequence::Find);
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(c->matchCount(), 0);
        QCOMPARE(depth(), 2);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(screen->property("styledText").value<QQuickItem *>()->hasActiveFocus());
        QCOMPARE(depth(), 2);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(depth(), 1);
    }

    // The open attachment sheet takes the keyboard: the focus goes into it,
    // Tab and Shift+Tab go round its controls and never reach the page
    // under it, and closing it gives the focus back to the page.
    void sheetKeepsTheFocus_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Tab") << int(Qt::NoModifier);
        QTest::newRow("Shift+Tab") << int(Qt::ShiftModifier);
    }
    void sheetKeepsTheFocus()
    {
        QFETCH(int, modifiers);
        QQuickItem *screen = open(u"post"_s);
        QMetaObject::invokeMethod(screen, "_showAttachmentsModal");
        QTRY_VERIFY(item(screen, u"fileManagerModal"_s));
        QQuickItem *sheet = item(screen, u"fileManagerModal"_s);
        QTRY_VERIFY(inside(window->activeFocusItem(), sheet));
        QSet<QQuickItem *> visited;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(window, Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
            QTRY_VERIFY2(inside(window->activeFocusItem(), sheet),
                qPrintable(window->activeFocusItem() ? window->activeFocusItem()->objectName() : u"none"_s));
            visited.insert(window->activeFocusItem());
        }
        QVERIFY(visited.size() >= 2); // it moves, round the sheet
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!item(screen, u"attachmentsSheet"_s)->property("opened").toBool());
        QVERIFY(inside(window->activeFocusItem(), screen));
        QVERIFY(!inside(window->activeFocusItem(), sheet));
        QCOMPARE(depth(), 2);
    }

    // Return on a group's row opens it and the row keeps the keyboard, so
    // Tab goes on into the group's cards (the sections are made anew when
    // a group opens; the focus used to fall back to the sheet's first
    // control, and Tab skipped the cards just opened).
    void expandingAGroupKeepsTheKeyboard()
    {
        QQuickItem *screen = open(u"post"_s);
        QMetaObject::invokeMethod(screen, "_showAttachmentsModal");
        QTRY_VERIFY(item(screen, u"fileManagerModal"_s));
        QQuickItem *sheet = item(screen, u"fileManagerModal"_s);
        QTRY_VERIFY(inside(window->activeFocusItem(), sheet));
        QString row;
        for (int i = 0; i < 12 && row.isEmpty(); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            if (focused && focused->objectName().startsWith(u"fileGroupHeader_"))
                row = focused->objectName();
        }
        QVERIFY(!row.isEmpty());
        QVERIFY(!item(sheet, u"fileCard"_s));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(item(sheet, u"fileCard"_s));
        QTRY_COMPARE(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(), row);
        QTest::keyClick(window, Qt::Key_Tab); // the group's "Download all"
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY2(inside(window->activeFocusItem(), item(sheet, u"fileCard"_s)),
            qPrintable(window->activeFocusItem() ? window->activeFocusItem()->objectName() : u"none"_s));
    }

    // Opening a viewer from the attachment sheet and coming back finds the
    // sheet as it was: the group open, the running download's bar, no
    // second "Download File".
    void sheetUnchangedAfterAViewer()
    {
        QQuickItem *screen = open(u"post"_s);
        QMetaObject::invokeMethod(screen, "_showAttachmentsModal");
        QTRY_VERIFY(item(screen, u"fileManagerModal"_s));
        QPointer<QQuickItem> sheet = item(screen, u"fileManagerModal"_s);
        QMetaObject::invokeMethod(sheet, "expandAll");
        QTRY_VERIFY(item(sheet, u"fileCard"_s));
        QQuickItem *card = item(sheet, u"fileCard"_s);
        QTRY_VERIFY(item(card, u"downloadFileButton"_s)->isVisible());
        QMetaObject::invokeMethod(item(card, u"downloadFileButton"_s), "clicked");
        QTRY_VERIFY(item(card, u"fileCardProgress"_s)->isVisible());

        QMetaObject::invokeMethod(item(card, u"onlineViewingButton"_s), "clicked");
        QTRY_COMPARE(top()->objectName(), u"audioPlayerWidget"_s);
        QTest::qWait(200);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(top(), screen);

        QVERIFY(sheet); // the same sheet, not a new one
        QCOMPARE(item(screen, u"fileManagerModal"_s), sheet.data());
        QVERIFY(item(screen, u"attachmentsSheet"_s)->property("opened").toBool());
        card = item(sheet, u"fileCard"_s);
        QVERIFY(card); // the group is still open
        QVERIFY(item(card, u"fileCardProgress"_s)->isVisible());
        QVERIFY(!item(card, u"downloadFileButton"_s)->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(item(card, u"viewFileButton"_s)->isVisible(), 10000);
    }
};

QTEST_MAIN(TestDesktopInteraction)
#include "tst_desktop_interaction.moc"
