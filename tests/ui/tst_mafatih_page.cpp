// The prayer-book sections page: its tabs, each section's topics (headings
// and cards), the search sheet and its controller, and the home tile.
#include "app_startup.h"
#include "data/database_helper.h"
#include "data/mafatih_search_keeper.h"
#include "fixture_database.h"
#include "l10n/localization_scope.h"
#include "locale_provider.h"
#include "pages/mafatih_page_controller.h"
#include "pages/mafatih_search_controller.h"
#include "pages/mafatih_section_controller.h"
#include "root_window.h"
#include "test_env.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Refers to the statically linked QML module by name, so the linker keeps it and the engine can
// find its types.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

// Sections come back in storage order. Section 1 opens with two headings;
// section 3 has no topics; section 4's topic cannot be read (a
// title of the wrong kind), so its query fails.
QString fixtureSql()
{
    // Topic rows hold id, text, section, kind and display order. Topic 21 is inserted first but
    // has order 3, so storage order and display order differ on purpose. The word "light" stands
    // in no title, only in the content rows of topics 21 and 23, which the search tests rely on.
    return FixtureDatabase::languages() + uR"(
INSERT INTO MafatihSection VALUES (1, 'Daily', 1), (2, 'Night', 1), (3, 'Empty', 1), (4, 'Broken', 1);
INSERT INTO MafatihTopic VALUES
  (21, 'Morning prayer', 1, 1, 3),
  (20, 'Daily prayers', 1, 2, 1),
  (22, 'Said at dawn', 1, 2, 2),
  (23, 'Evening prayer', 1, 1, 4),
  (24, 'Another kind', 1, 3, 5),
  (11, 'Night prayer', 2, 1, 1),
  (40, NULL, 4, 1, 1);
INSERT INTO MafatihContent VALUES
  (1, 21, 'light upon light', 'morning light', 1, 1),
  (2, 23, 'light of the evening', NULL, 1, 1);
)"_s;
}

// Compared letter for letter with what the sheet shows, which works because init() sets the
// Persian locale.
const QString kHint = u"حداقل ۳ حرف برای جستجو وارد کنید"_s;
// The escape is a zero-width non-joiner. It can't be seen on screen, but the comparison is exact,
// so it has to stay.
const QString kNoResult = u"نتیجه\u200cای یافت نشد"_s;

// Keeps the order of the list. A topic without a text gives an empty string rather than being
// skipped, so the length matches too.
QStringList texts(const QVariantList &topics)
{
    QStringList list;
    for (const QVariant &t : topics)
        list << t.toMap().value(u"text"_s).toString();
    return list;
}

} // namespace

// Each test runs against its own fixture database, engine and window, made in init() and taken
// down in cleanup(). A test reaches the page through openPage() or a push on the stack, finds
// items by object name, and reads state from the controllers that the items expose as properties.
class TestMafatihPage : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Reset by hand in cleanup(), because the QML objects have to go before the database they read
    // from.
    std::unique_ptr<QQmlApplicationEngine> engine;
    // A plain pointer that this class never deletes. init() sets it again for each test, so it
    // must not be carried from one test to the next.
    QQuickWindow *window = nullptr;

    // Returns the page once its controller has finished loading, or null if there is no controller
    // or the wait times out. It reports through null because QVERIFY contains a bare return and
    // can't be used in a function that returns a value; callers check the result.
    QQuickItem *openPage()
    {
        QQuickItem *page = RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/MafatihPage.qml"_s);
        auto *c = page->property("controller").value<MafatihPageController *>();
        if (!c || !QTest::qWaitFor([c] { return !c->loading(); }))
            return nullptr;
        return page;
    }
    // Follows QObject parents and returns the first match, or null. Items that a view or repeater
    // makes may not be reachable this way; children() is for those.
    static QQuickItem *child(QQuickItem *root, const QString &name)
    {
        return root->findChild<QQuickItem *>(name);
    }
    // Walks the visual tree instead of the QObject tree, so it also finds items created by
    // delegates. Each match comes before the matches below it, and siblings follow childItems()
    // order. The root itself is not tested.
    static QList<QQuickItem *> children(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : root->childItems()) {
            if (item->objectName() == name)
                found.append(item);
            found += children(item, name);
        }
        return found;
    }
    // isVisible() also takes hidden ancestors into account. The height test drops items that are
    // folded to nothing but still count as visible.
    static QList<QQuickItem *> shownChildren(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : children(root, name))
            if (item->isVisible() && item->height() > 0)
                found.append(item);
        return found;
    }
    // Emits the clicked signal directly, so position and overlapping items play no part. Where the
    // real path of a press matters, as with headings, the test sends a mouse event instead.
    static void click(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }
    // The tab of the section at `index` (made when first shown).
    static QQuickItem *sectionTab(QQuickItem *page, int index)
    {
        // The index is read from the tab's parent item, not from the tab. A section that has not
        // been shown yet has no item here, so the result is null; tests that switch tabs therefore
        // poll this function.
        const QList<QQuickItem *> tabs = children(page, u"mafatihSectionTab"_s);
        for (QQuickItem *tab : tabs)
            if (tab->parentItem() && tab->parentItem()->property("index").toInt() == index)
                return tab;
        return nullptr;
    }
    static MafatihSectionController *sectionOf(QQuickItem *tab)
    {
        return tab ? tab->property("controller").value<MafatihSectionController *>() : nullptr;
    }
    static QQuickItem *openSearch(QQuickItem *page)
    {
        // The click has to come first: the sheet's search controller is waited for afterwards, and
        // only a sheet that has one is returned. Null means it did not appear in time.
        click(child(page, u"categoryHeaderSearch"_s));
        QQuickItem *sheet = child(page, u"mafatihSearchSheet"_s);
        return QTest::qWaitFor([sheet] { return sheet->property("search").value<QObject *>() != nullptr; })
            ? sheet
            : nullptr;
    }

private slots:
    void initTestCase() { AppStartup::prepare(); }

    void init()
    {
        // The environment comes first because the database is installed under its path. Database
        // and locale are both set before the window opens, so no screen is built on other data or
        // in another language.
        env = std::make_unique<TestEnv>();
        FixtureDatabase::install(env->path(), fixtureSql());
        LocaleProvider::instance()->setLocale(u"fa"_s);
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {420, 760});
        QVERIFY(window);
    }
    void cleanup()
    {
        // Takes things down in the reverse order of init(): first the QML side, then the database,
        // then the directory it was installed in.
        engine.reset();
        // Runs the event loop for a moment, so work still queued by the closed screens can finish
        // while the database is installed.
        QTest::qWait(50);
        FixtureDatabase::uninstall();
        env.reset();
    }

    void sectionsAreTabsInStorageOrder()
    {
        QQuickItem *page = openPage();
        QVERIFY(page);
        QQuickItem *tabs = page->property("tabBar").value<QQuickItem *>();
        QCOMPARE(tabs->property("count").toInt(), 4);
        QCOMPARE(tabs->property("currentIndex").toInt(), 0);
        QStringList labels;
        for (QQuickItem *button : children(page, u"mafatihTab"_s))
            labels << button->property("text").toString();
        // Matches the order of the section rows in fixtureSql(). The empty and the unreadable
        // section get a tab as well, since their topics play no part in the tab list.
        QCOMPARE(labels, (QStringList{u"Daily"_s, u"Night"_s, u"Empty"_s, u"Broken"_s}));
        QVERIFY(child(page, u"categoryHeaderSearch"_s)->isVisible());
        QCOMPARE(child(page, u"categoryHeaderTitle"_s)->property("text").toString(),
            LocalizationScope::instance()->translate(u"Mafatih Al-Jinan"_s));
    }

    void noSectionsShowsHeaderAndNoPages()
    {
        // Replaces the database from init() with one that has no section rows. This must happen
        // before openPage(), which is when the page loads its sections.
        FixtureDatabase::install(env->path(), FixtureDatabase::languages());
        QQuickItem *page = openPage();
        QVERIFY(page);
        QVERIFY(child(page, u"categoryHeader"_s)->isVisible());
        QCOMPARE(page->property("tabBar").value<QQuickItem *>()->property("count").toInt(), 0);
        QVERIFY(children(page, u"mafatihSectionTab"_s).isEmpty());
        QVERIFY(!child(page, u"mafatihProgress"_s)->isVisible());
    }

    void headingRowsBeforeCards()
    {
        QQuickItem *page = openPage();
        QVERIFY(page);
        QQuickItem *tab = sectionTab(page, 0);
        QVERIFY(tab);
        MafatihSectionController *c = sectionOf(tab);
        QTRY_VERIFY(!c->loading());
        // Display orders 1 to 5 belong to topics 20, 22, 21, 23 and 24. Sorting by id would put
        // "Morning prayer" second, and storage order would put it first, so either mistake fails
        // here.
        QCOMPARE(texts(c->topics()),
            (QStringList{u"Daily prayers"_s, u"Said at dawn"_s, u"Morning prayer"_s, u"Evening prayer"_s,
                u"Another kind"_s}));
        // The two headings are label rows; all the others are cards, any
        // kind but 2 included.
        QTRY_COMPARE(shownChildren(tab, u"topicHeading"_s).size(), 2);
        // Five topics less two headings leave three cards; topic 24, of kind 3, is among them.
        QCOMPARE(shownChildren(tab, u"topicCard"_s).size(), 3);
        for (QQuickItem *heading : shownChildren(tab, u"topicHeading"_s)) {
            QVERIFY(heading->y() >= 0);
            // y() is relative to each item's own parent, so both are mapped to the scene before
            // they are compared.
            for (QQuickItem *card : shownChildren(tab, u"topicCard"_s))
                QVERIFY(heading->mapToScene({}).y() < card->mapToScene({}).y());
        }
        // A tap on a heading opens nothing (once the list has settled).
        QTest::qWait(300);
        // Taken before the tap, so the test compares against the depth it really started from.
        const int depth = RootWindow::depth(window);
        QQuickItem *heading = shownChildren(tab, u"topicHeading"_s).first();
        // A real mouse press and release, 10 pixels in from the left edge and halfway down the
        // heading, so whatever lies at that point gets the event.
        QTest::mouseClick(
            window, Qt::LeftButton, {}, heading->mapToScene({10, heading->height() / 2}).toPoint());
        // There is no signal for "nothing happened", so the test allows a fixed time in which a
        // wrongly opened screen would show up.
        QTest::qWait(100);
        QCOMPARE(RootWindow::depth(window), depth);
    }

    void cardOpensTheReaderAtTheTop()
    {
        QQuickItem *page = openPage();
        QVERIFY(page);
        QQuickItem *tab = sectionTab(page, 0);
        QTRY_COMPARE(shownChildren(tab, u"topicCard"_s).size(), 3);
        // The cards come in display order, so the first is topic 21 with order 3; orders 1 and 2
        // are headings.
        QQuickItem *card = shownChildren(tab, u"topicCard"_s).first();
        click(card);
        QTRY_COMPARE(RootWindow::depth(window), 2);
        QQuickItem *reader = RootWindow::currentScreen(window);
        QCOMPARE(reader->objectName(), u"mafatihContentPage"_s);
        QCOMPARE(reader->property("topicId").toInt(), 21);
        QCOMPARE(reader->property("pageType").toString(), u"Mafatih"_s);
        QCOMPARE(reader->property("initialScrollPosition").toDouble(), 0.0);
    }

    void emptyOrFailedSectionSaysNothingFound_data()
    {
        QTest::addColumn<int>("index");
        // Tab indexes count from 0 while section ids count from 1: index 2 is section 3 and index
        // 3 is section 4.
        QTest::newRow("no topics") << 2;
        QTest::newRow("failed query") << 3;
    }
    void emptyOrFailedSectionSaysNothingFound()
    {
        QFETCH(int, index);
        QQuickItem *page = openPage();
        QVERIFY(page);
        page->property("tabBar").value<QQuickItem *>()->setProperty("currentIndex", index);
        QQuickItem *tab = nullptr;
        // The assignment sits inside the macro so that each retry looks the tab up again; it
        // exists only after the section is first shown. The extra parentheses mark the assignment
        // as intended.
        QTRY_VERIFY((tab = sectionTab(page, index)));
        // A failed query ends in the same empty state as a section without topics, so both rows
        // share the checks below.
        QTRY_VERIFY(sectionOf(tab)->empty());
        QQuickItem *text = child(tab, u"sectionEmpty"_s);
        QVERIFY(text->isVisible());
        QCOMPARE(text->property("text").toString(), u"مطلبی یافت نشد"_s);
    }

    void sectionAsksAgainEachTimeItIsShown()
    {
        QQuickItem *page = openPage();
        QVERIFY(page);
        QQuickItem *tabs = page->property("tabBar").value<QQuickItem *>();
        QQuickItem *first = sectionTab(page, 0);
        QTRY_VERIFY(!sectionOf(first)->loading());
        // Attached after the first load has finished, so the spy counts only later loads.
        QSignalSpy loads(sectionOf(first), &MafatihSectionController::loaded);
        tabs->setProperty("currentIndex", 1);
        QQuickItem *second = nullptr;
        QTRY_VERIFY((second = sectionTab(page, 1)));
        QTRY_COMPARE(texts(sectionOf(second)->topics()), QStringList{u"Night prayer"_s});
        // Showing the second section must not reload the first one.
        QCOMPARE(loads.size(), 0);
        tabs->setProperty("currentIndex", 0);
        // Coming back does reload it, and the five topics are there again.
        QTRY_COMPARE(loads.size(), 1);
        QCOMPARE(sectionOf(first)->topics().size(), 5);
    }

    // The sheet: hint, results, the no-result text, the back arrow and a
    // chosen topic.
    void searchSheetFindsAndOpens()
    {
        QQuickItem *page = openPage();
        QVERIFY(page);
        QQuickItem *sheet = openSearch(page);
        QVERIFY(sheet);
        QQuickItem *field = child(sheet, u"mafatihSearchField"_s);
        // The key clicks below go to the window, which passes them to the item with active focus,
        // so the field must have it first.
        QTRY_VERIFY(field->hasActiveFocus());
        QQuickItem *panel = child(sheet, u"mafatihSearchPanel"_s);
        QCOMPARE(panel->height(), page->height() * 0.8);
        QQuickItem *message = child(sheet, u"mafatihSearchMessage"_s);
        QCOMPARE(message->property("text").toString(), kHint);

        // Title and row text both match; the text as typed.
        for (const char key : QByteArray("light"))
            QTest::keyClick(window, key);
        auto *search = sheet->property("search").value<MafatihSearchController *>();
        // Checked straight after typing, without waiting: the controller reports a search from the
        // moment the text is long enough, even before the query is sent.
        QVERIFY(search->searching());
        QVERIFY(child(sheet, u"mafatihSearchProgress"_s)->isVisible());
        QTRY_VERIFY(!search->searching());
        // Both topics are found through their content, as neither title contains "light".
        QCOMPARE(texts(search->results()), (QStringList{u"Morning prayer"_s, u"Evening prayer"_s}));
        QTRY_COMPARE(shownChildren(sheet, u"mafatihSearchResult"_s).size(), 2);

        field->setProperty("text", u"zzz"_s);
        QTRY_COMPARE(search->view(), u"none"_s);
        QVERIFY(message->isVisible());
        QCOMPARE(message->property("text").toString(), kNoResult);

        field->setProperty("text", u"Evening"_s);
        // Topic 23 has the word in its title and, in lower case, in its content, yet it is listed
        // once.
        QTRY_COMPARE(texts(search->results()), QStringList{u"Evening prayer"_s});
        QTRY_COMPARE(shownChildren(sheet, u"mafatihSearchResult"_s).size(), 1);
        click(shownChildren(sheet, u"mafatihSearchResult"_s).first());
        QTRY_COMPARE(RootWindow::depth(window), 2);
        QCOMPARE(RootWindow::currentScreen(window)->property("topicId").toInt(), 23);
        // Choosing a result closes the sheet as well as opening the reader.
        QVERIFY(!sheet->property("opened").toBool());
    }

    void sheetBackArrowOpensNothing()
    {
        QQuickItem *page = openPage();
        QVERIFY(page);
        QQuickItem *sheet = openSearch(page);
        QVERIFY(sheet);
        child(sheet, u"mafatihSearchField"_s)->setProperty("text", u"Morning"_s);
        auto *search = sheet->property("search").value<MafatihSearchController *>();
        QTRY_VERIFY(!search->results().isEmpty());
        click(child(sheet, u"mafatihSearchBack"_s));
        QVERIFY(!sheet->property("opened").toBool());
        // Leaves time for a delayed push to show itself before the depth is checked.
        QTest::qWait(400);
        QCOMPARE(RootWindow::depth(window), 1);
        // Compares pointers: the very same page is still on top, not a new copy of it.
        QCOMPARE(RootWindow::currentScreen(window), page);
        // A new search starts empty.
        sheet = openSearch(page);
        QVERIFY(sheet);
        QCOMPARE(child(sheet, u"mafatihSearchField"_s)->property("text").toString(), QString());
    }

    void escapeClosesTheSheetThenThePage()
    {
        // The stack's push is called as a JavaScript function, with the stack as its this object.
        // Pushing puts the page on top of the first screen, at depth 2, so that Escape has
        // something to go back to.
        QJSValue stack = engine->toScriptValue(static_cast<QObject *>(RootWindow::stack(window)));
        stack.property(u"push"_s).callWithInstance(
            stack, {QJSValue(u"qrc:/qt/qml/Velorin/MafatihPage.qml"_s)});
        QTRY_COMPARE(RootWindow::depth(window), 2);
        QQuickItem *page = RootWindow::currentScreen(window);
        auto *c = page->property("controller").value<MafatihPageController *>();
        QTRY_VERIFY(!c->loading());
        QQuickItem *sheet = openSearch(page);
        QVERIFY(sheet);
        QTRY_VERIFY(child(sheet, u"mafatihSearchField"_s)->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!sheet->property("opened").toBool());
        // The first Escape is used up by the sheet and must not reach the page.
        QCOMPARE(RootWindow::depth(window), 2);
        // Focus has to be back on the page before the second Escape, or the key would go
        // elsewhere.
        QTRY_VERIFY(page->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(RootWindow::depth(window), 1);
    }

    // The book's text for the search stays while the page (and its sheet)
    // is open and goes a while after the page closes; the next visit's
    // search reads it again and finds the same topics.
    void searchTextGoesAfterThePageCloses()
    {
        // Without section 4's unreadable topic, which keeps the book's
        // text out of memory (the statement answers instead).
        FixtureDatabase::install(
            env->path(), fixtureSql() + u"DELETE FROM MafatihTopic WHERE typeof(Text) != 'text';"_s);
        MafatihSearchKeeper &keeper = MafatihSearchKeeper::instance();
        // The keeper is shared by the whole process, so the short grace of 100 ms is put back to
        // the default at the end.
        keeper.setGraceMs(100);
        // Later counts are compared with this starting value instead of assuming that nobody holds
        // the text yet.
        const int holders = keeper.holders();
        QStringList found[2];
        // Runs the same visit twice. The reference writes each visit's results into its own slot
        // of found.
        for (QStringList &topics : found) {
            QJSValue stack = engine->toScriptValue(static_cast<QObject *>(RootWindow::stack(window)));
            stack.property(u"push"_s).callWithInstance(
                stack, {QJSValue(u"qrc:/qt/qml/Velorin/MafatihPage.qml"_s)});
            QTRY_COMPARE(RootWindow::depth(window), 2);
            QQuickItem *page = RootWindow::currentScreen(window);
            QTRY_VERIFY(!page->property("controller").value<MafatihPageController *>()->loading());
            QQuickItem *sheet = openSearch(page);
            QVERIFY(sheet);
            // The open page and its sheet add two holders.
            QCOMPARE(keeper.holders(), holders + 2);
            child(sheet, u"mafatihSearchField"_s)->setProperty("text", u"light"_s);
            auto *search = sheet->property("search").value<MafatihSearchController *>();
            QTRY_VERIFY(!search->results().isEmpty());
            // The answer is a future, and result() blocks until it is there.
            QVERIFY(DatabaseHelper::instance().isMafatihSearchLoaded().result());
            topics = texts(search->results());
            QTest::qWait(300); // longer than the grace: still held
            QVERIFY(DatabaseHelper::instance().isMafatihSearchLoaded().result());

            click(child(sheet, u"mafatihSearchBack"_s));
            // The sheet is already closed by its back arrow, so this Escape leaves the page.
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_COMPARE(RootWindow::depth(window), 1);
            QTRY_COMPARE(keeper.holders(), holders);
            // Polled, because the text is dropped only once the grace has run out after the last
            // holder left.
            QTRY_VERIFY(!DatabaseHelper::instance().isMafatihSearchLoaded().result());
        }
        QCOMPARE(found[1], found[0]);
        QCOMPARE(found[0], (QStringList{u"Morning prayer"_s, u"Evening prayer"_s}));
        keeper.setGraceMs(MafatihSearchKeeper::kDefaultGraceMs);
    }

    void homeTileOpensThePrayerBook()
    {
        QQuickItem *home = RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        const QString name = LocalizationScope::instance()->translate(u"Mafatih Al-Jinan"_s);
        // The tile is known only by its translated name, so the name is made with the same
        // translate() call in the current locale.
        const QVariantMap tile{{u"Name"_s, name}};
        QVariant opened;
        // An untyped QML function takes and returns QVariant, so the argument and the return slot
        // must both be declared as such for the call to match.
        QMetaObject::invokeMethod(
            home, "openTile", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, QVariant(tile)));
        QTRY_COMPARE(RootWindow::depth(window), 2);
        QCOMPARE(RootWindow::currentScreen(window)->objectName(), u"mafatihPage"_s);
    }
};

// Provides main(). The moc output is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(TestMafatihPage)
#include "tst_mafatih_page.moc"
