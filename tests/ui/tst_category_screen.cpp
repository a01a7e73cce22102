/*
 * Drives the real application window over the fixture database, opening categories through the
 * home page's openTile function and clicking at positions computed from the items. The engine and
 * window are made once in initTestCase() and shared by the tests. Each test therefore starts from
 * the home page and has to bring the stack back to depth 1, or the next one would begin on the
 * wrong screen. Screens are inspected through object names and properties, so the QML needs no C++
 * types here.
 */
#include "app_startup.h"
#include "root_window.h"
#include "category_fixture.h"
#include "fixture_database.h"
#include "locale_provider.h"
#include "test_env.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The QML module's plugin is linked statically; without this reference the linker could drop it.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

// The category page as the user meets it: the bar reads الف › ب › ج with the
// current entry bold; a tap on an ancestor replaces the page; back returns
// to the home page.
class TestCategoryScreen : public QObject
{
    Q_OBJECT
    TestEnv env;
    // Owned by the test object through its parent. Both pointers stay null until initTestCase()
    // has run.
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    QQuickItem *stack() { return RootWindow::stack(window); }
    QQuickItem *current() { return RootWindow::currentScreen(window); }
    int depth() { return RootWindow::depth(window); }
    // Gives null when the screen has no such property or it holds no object.
    static QObject *controllerOf(QQuickItem *screen)
    {
        return screen->property("controller").value<QObject *>();
    }

    // Walks depth first in childItems() order and adds an item before its descendants. Hidden
    // items are included, the root itself is not.
    static void findAll(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                out << child;
            findAll(child, name, out);
        }
    }
    static QList<QQuickItem *> findAll(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        findAll(root, name, out);
        return out;
    }

    // Opens category `id` from the home page, as a tile would.
    QQuickItem *openFromHome(qint64 id)
    {
        QQuickItem *home = current();
        // Only the id varies. The name and the parent filled in below belong to category 3, so
        // that is the id to pass.
        QVariantMap category{{QStringLiteral("Id"), id}};
        // The page needs the record itself: the fixture's ج under ب under الف.
        category.insert(QStringLiteral("Name"), QStringLiteral("ج"));
        category.insert(QStringLiteral("Description"), QString());
        category.insert(QStringLiteral("ParentId"), 2);
        QVariant screen;
        // A function written in QML takes and returns QVariant, so the map is wrapped once more
        // and the page is unpacked from the result.
        QMetaObject::invokeMethod(
            home, "openTile", Q_RETURN_ARG(QVariant, screen), Q_ARG(QVariant, QVariant(category)));
        return screen.value<QQuickItem *>();
    }

private slots:
    void initTestCase()
    {
        // The database and the language are in place before the window opens, because the home
        // page starts loading with it.
        FixtureDatabase::install(env.path(), FixtureDatabase::languages() + CategoryFixture::sql());
        LocaleProvider::instance()->setLocale(QStringLiteral("fa"));
        AppStartup::prepare();
        engine = new QQmlApplicationEngine(this);
        window = RootWindow::open(*engine, {1000, 720});
        QVERIFY(window);
        QTRY_VERIFY(!controllerOf(current())->property("loading").toBool());
    }
    void cleanupTestCase() { FixtureDatabase::uninstall(); }

    void breadcrumbTapReplacesAndBackReturnsHome()
    {
        QQuickItem *home = current();
        QQuickItem *page = openFromHome(3);
        QVERIFY(page);
        QTRY_COMPARE(depth(), 2);
        QTRY_VERIFY(!controllerOf(page)->property("postsLoading").toBool());
        QTRY_VERIFY(page->isVisible() && !controllerOf(page)->property("pageLoading").toBool());

        const QList<QQuickItem *> entries = findAll(page, QStringLiteral("breadcrumbEntry"));
        QCOMPARE(entries.size(), 3);
        QStringList texts;
        for (QQuickItem *e : entries)
            texts << e->property("text").toString();
        QCOMPARE(texts, (QStringList{QStringLiteral("الف"), QStringLiteral("ب"), QStringLiteral("ج")}));
        QCOMPARE(entries[0]->property("font").value<QFont>().bold(), false);
        QCOMPARE(entries[1]->property("font").value<QFont>().bold(), false);
        QCOMPARE(entries[2]->property("font").value<QFont>().bold(), true);
        QTRY_VERIFY(current() == page);
        QTRY_VERIFY(!stack()->property("busy").toBool()); // the push transition is over

        // A tap on the root entry.
        QQuickItem *root = entries[0];
        // The mouse event needs window coordinates, so the centre of the item is mapped from its
        // own system. During a transition the item would still be moving, hence the wait for the
        // stack above.
        const QPointF centre = root->mapToScene(QPointF(root->width() / 2, root->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(current() != page);
        QQuickItem *rootPage = current();
        QCOMPARE(rootPage->objectName(), QStringLiteral("categoryDetailScreen"));
        QCOMPARE(controllerOf(rootPage)->property("name").toString(), QStringLiteral("الف"));
        QCOMPARE(depth(), 2); // replaced, not stacked
        QTRY_VERIFY(!controllerOf(rootPage)->property("postsLoading").toBool());
        // A root: one entry, so no bar.
        QList<QQuickItem *> bars = findAll(rootPage, QStringLiteral("breadcrumbBar"));
        // The search also returns hidden items: the bar exists in the page, and its visibility is
        // what has to be false.
        QCOMPARE(bars.size(), 1);
        QVERIFY(!bars[0]->isVisible());

        // Its back arrow returns to the home page.
        QList<QQuickItem *> back = findAll(rootPage, QStringLiteral("categoryHeaderBack"));
        QCOMPARE(back.size(), 1);
        QTRY_VERIFY(back[0]->isVisible());
        // The replacement has its own transition, which must end before the arrow's position is
        // taken.
        QTRY_VERIFY(!stack()->property("busy").toBool());
        const QPointF arrow = back[0]->mapToScene(QPointF(back[0]->width() / 2, back[0]->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, arrow.toPoint());
        QTRY_COMPARE(depth(), 1);
        // The very item from the start of the test is back, so the home page was kept on the stack
        // and not built anew.
        QCOMPARE(current(), home);
    }

    void emptyCategoryShowsOnlyTheText()
    {
        // The pop at the end of the test before may still be in transition.
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QQuickItem *home = current();
        QCOMPARE(home->objectName(), QStringLiteral("homePage"));
        QVariantMap empty{{QStringLiteral("Id"), 4}, {QStringLiteral("Name"), QStringLiteral("خالی")},
            {QStringLiteral("Description"), QString()}, {QStringLiteral("ParentId"), 1}};
        QVariant screen;
        QMetaObject::invokeMethod(
            home, "openTile", Q_RETURN_ARG(QVariant, screen), Q_ARG(QVariant, QVariant(empty)));
        auto *page = screen.value<QQuickItem *>();
        QVERIFY(page);
        QTRY_VERIFY(!controllerOf(page)->property("postsLoading").toBool());
        QTRY_COMPARE(findAll(page, QStringLiteral("emptyText")).size(), 1);
        QCOMPARE(findAll(page, QStringLiteral("emptyText"))[0]->property("text").toString(),
            QStringLiteral("مطلبی برای نمایش موجود نیست."));
        // An empty result means that the headings were not created at all, since hidden ones would
        // have been found.
        QVERIFY(findAll(page, QStringLiteral("contentsHeading")).isEmpty());
        QVERIFY(findAll(page, QStringLiteral("subcategoriesHeading")).isEmpty());
        QTRY_VERIFY(current() == page);
        // pop(null) unwinds to the bottom item and Immediate skips the transition. The expression
        // runs in the stack's own QML context, where the name StackView can be resolved.
        QQmlExpression(qmlContext(stack()), stack(), QStringLiteral("pop(null, StackView.Immediate)"))
            .evaluate();
        QTRY_COMPARE(depth(), 1);
    }
};

QTEST_MAIN(TestCategoryScreen)
#include "tst_category_screen.moc"
