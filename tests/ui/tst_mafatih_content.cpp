// The prayer-book topic reader: rows by kind, neighbours, the full text and
// the copy, back to top, the history entry and its restore, failures, the
// translation switch and the keyboard.
#include "app_startup.h"
#include "config/preferences.h"
#include "fixture_database.h"
#include "helper/console_log.h"
#include "l10n/localization_scope.h"
#include "locale_provider.h"
#include "pages/mafatih_content_controller.h"
#include "root_window.h"
#include "services/history_manager.h"
#include "test_env.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

// Section 1 by display order: heading 10, readable 11 (first), heading 12,
// readable 13 (long), readable 14 (no rows, last), 15 of another kind.
// Section 2 holds one readable topic, 20.
QString fixtureSql()
{
    QString longRows;
    for (int i = 1; i <= 80; ++i)
        longRows += u"(%1, 13, 'سطر %2 از دعایی بلند', 'ترجمه‌ی سطر %2', %2, %3),"_s
                        .arg(100 + i)
                        .arg(i)
                        .arg(i % 7 ? 1 : 2);
    longRows.chop(1);
    return FixtureDatabase::languages() + uR"(
INSERT INTO MafatihSection VALUES (1, 'Section', 1), (2, 'Alone', 1);
INSERT INTO MafatihTopic VALUES
  (10, 'Heading', 1, 2, 1),
  (11, 'Dawn', 1, 1, 2),
  (12, 'Heading two', 1, 2, 3),
  (13, 'Long prayer', 1, 1, 4),
  (14, 'Without rows', 1, 1, 5),
  (15, 'Other kind', 1, 3, 6),
  (20, 'Only one', 2, 1, 1);
INSERT INTO MafatihContent VALUES
  (1, 11, 'بِسْمِ اللَّهِ', NULL, 1, 2),
  (2, 11, 'Line two', '', 2, 1),
  (3, 11, 'Line three', 'Translation three', 3, 1),
  (4, 20, 'Only line', 'Its translation', 1, 1),
)"_s + longRows
        + u";\n"_s;
}

} // namespace

class TestMafatihContent : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    // Opens the reader above a first screen, as the sections page does.
    QQuickItem *open(int topicId, double scroll = 0)
    {
        RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        const QVariantMap inputs{
            {u"topicId"_s, topicId}, {u"pageType"_s, u"Mafatih"_s}, {u"initialScrollPosition"_s, scroll}};
        QJSValue stack = engine->toScriptValue(static_cast<QObject *>(RootWindow::stack(window)));
        QJSValue pushed = stack.property(u"push"_s).callWithInstance(stack,
            {QJSValue(u"qrc:/qt/qml/Velorin/MafatihContentPage.qml"_s), engine->toScriptValue(inputs)});
        QQuickItem *page = qobject_cast<QQuickItem *>(pushed.toQObject());
        if (!page || !QTest::qWaitFor([page] { return !controllerOf(page)->loading(); }))
            return nullptr;
        return page;
    }
    static MafatihContentController *controllerOf(QQuickItem *page)
    {
        return page->property("controller").value<MafatihContentController *>();
    }
    static QQuickItem *child(QQuickItem *root, const QString &name)
    {
        return root->findChild<QQuickItem *>(name);
    }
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
    static bool shown(QQuickItem *item) { return item && item->isVisible(); }
    static void click(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }
    static QQuickItem *list(QQuickItem *page) { return page->property("list").value<QQuickItem *>(); }
    static void scrollTo(QQuickItem *page, double offset)
    {
        QQuickItem *l = list(page);
        l->setProperty("contentY", l->property("originY").toDouble() + offset);
    }
    static double offsetOf(QQuickItem *page)
    {
        QQuickItem *l = list(page);
        return l->property("contentY").toDouble() - l->property("originY").toDouble();
    }
    // The lines (and translations) laid out, in row order.
    static QList<QQuickItem *> rowsOf(QQuickItem *page)
    {
        QList<QQuickItem *> rows = children(list(page), u"mafatihRow"_s);
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->parentItem()->property("index").toInt() < b->parentItem()->property("index").toInt();
        });
        return rows;
    }

private slots:
    void initTestCase() { AppStartup::prepare(); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        FixtureDatabase::install(env->path(), fixtureSql());
        LocaleProvider::instance()->setLocale(u"fa"_s);
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {420, 700});
        QVERIFY(window);
    }
    void cleanup()
    {
        engine.reset();
        QTest::qWait(50);
        FixtureDatabase::uninstall();
        env.reset();
    }

    void neighboursAndNoContent_data()
    {
        QTest::addColumn<int>("topicId");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("rows");
        QTest::newRow("first of its section") << 11 << false << true << true;
        QTest::newRow("middle") << 13 << true << true << true;
        QTest::newRow("last, without rows") << 14 << true << false << false;
        QTest::newRow("only readable topic") << 20 << false << false << true;
        QTest::newRow("another kind opens, outside the chain") << 15 << true << false << false;
    }
    void neighboursAndNoContent()
    {
        QFETCH(int, topicId);
        QFETCH(bool, rows);
        QQuickItem *page = open(topicId);
        QVERIFY(page);
        QTEST(shown(child(page, u"previousTopic"_s)), "previous");
        QTEST(shown(child(page, u"nextTopic"_s)), "next");
        QCOMPARE(shown(child(page, u"postHeader"_s)), rows);
        QCOMPARE(shown(child(page, u"noContentText"_s)), !rows);
        QCOMPARE(child(page, u"noContentText"_s)->property("text").toString(), u"محتوایی یافت نشد"_s);
        QVERIFY(!shown(child(page, u"mafatihContentProgress"_s)));
    }

    void rowsByKindWithTranslations()
    {
        QQuickItem *page = open(11);
        QVERIFY(page);
        QTRY_COMPARE(rowsOf(page).size(), 3);
        const QList<QQuickItem *> rows = rowsOf(page);
        const double base = page->property("baseSize").toDouble();
        const auto role = [page](const QString &name) {
            return QQmlExpression(qmlContext(page), page, u"scheme."_s + name).evaluate().value<QColor>();
        };
        const QColor primary = role(u"primary"_s);
        const QColor onSurface = role(u"onSurface"_s);
        QVERIFY(primary.isValid() && primary != onSurface);
        struct Expect
        {
            double size;
            QColor color;
            bool translation;
        };
        const QList<Expect> expected{
            {base, primary, false}, {base + 2, onSurface, true}, {base + 2, onSurface, true}};
        for (int i = 0; i < rows.size(); ++i) {
            QQuickItem *line = child(rows[i], u"mafatihLine"_s);
            QQuickItem *translation = child(rows[i], u"mafatihTranslation"_s);
            QCOMPARE(line->property("font").value<QFont>().pixelSize(), qRound(expected[i].size));
            QCOMPARE(line->property("font").value<QFont>().family(), u"Amiri"_s);
            QCOMPARE(line->property("color").value<QColor>(), expected[i].color);
            QCOMPARE(shown(translation), expected[i].translation);
            if (expected[i].translation) {
                // 8 px below its line, at 70 % opacity.
                QCOMPARE(translation->y() - (line->y() + line->height()), 8.0);
                QCOMPARE(qRound(translation->property("color").value<QColor>().alphaF() * 100), 70);
            }
        }
        // The empty translation is an empty line of its own height.
        QQuickItem *empty = child(rows[1], u"mafatihTranslation"_s);
        QCOMPARE(empty->property("text").toString(), QString());
        QVERIFY(empty->height() > 0);
    }

    void copiesTheFullText()
    {
        QQuickItem *page = open(11);
        QVERIFY(page);
        // The empty translation adds nothing; absent ones neither.
        const QString expected = u"Dawn\n\nبِسْمِ اللَّهِ\n\nLine two\n\nLine three\nTranslation three\n\n"_s;
        QCOMPARE(controllerOf(page)->_generateFullText(), expected);
        QGuiApplication::clipboard()->clear();
        click(child(page, u"postHeaderCopy"_s));
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QQuickItem *bar = window->findChild<QQuickItem *>(u"snackBar"_s);
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->property("text").toString(), u"متن با موفقیت کپی شد"_s);

        // Ctrl+C without a selection copies the whole topic too.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    void fullTextFollowsTheRule_data()
    {
        QTest::addColumn<QList<MafatihContent>>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no rows") << QList<MafatihContent>{} << u"T\n\n"_s;
        QTest::newRow("absent and empty translation")
            << QList<MafatihContent>{{1, 1, u"a"_s, std::nullopt, 1, 1}, {2, 1, u"b"_s, u""_s, 2, 2}}
            << u"T\n\na\n\nb\n\n"_s;
        QTest::newRow("translation and empty text")
            << QList<MafatihContent>{{1, 1, u""_s, u"x"_s, 1, 1}} << u"T\n\n\nx\n\n"_s;
    }
    void fullTextFollowsTheRule()
    {
        QFETCH(QList<MafatihContent>, rows);
        QTEST(MafatihContentController::fullText(MafatihTopic{1, u"T"_s, 1, 1, 1}, rows), "expected");
    }

    void backToTopAboveThreeHundred_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0") << 0.0 << false;
        QTest::newRow("exactly 300") << 300.0 << false;
        QTest::newRow("301") << 301.0 << true;
    }
    void backToTopAboveThreeHundred()
    {
        QFETCH(double, offset);
        QQuickItem *page = open(13);
        QVERIFY(page);
        scrollTo(page, offset);
        QCOMPARE(controllerOf(page)->lastScrollOffset(), offset);
        QTEST(controllerOf(page)->showBackToTop(), "shown");
        QTEST(shown(child(page, u"backToTop"_s)), "shown");
    }

    void backToTopScrollsHome()
    {
        QQuickItem *page = open(13);
        QVERIFY(page);
        scrollTo(page, 900);
        click(child(page, u"backToTop"_s));
        QTRY_COMPARE(offsetOf(page), 0.0);
        QVERIFY(!shown(child(page, u"backToTop"_s)));
    }

    void leavingRecordsTheTopic()
    {
        QQuickItem *page = open(13);
        QVERIFY(page);
        scrollTo(page, 640);
        QTest::qWait(100);
        // The list may move its origin as it lays out the lines it meets:
        // what is recorded is the offset the view reports last.
        const double offset = controllerOf(page)->lastScrollOffset();
        QCOMPARE(offset, offsetOf(page));
        QVERIFY(qAbs(offset - 640) < 20);
        QJSValue stack = engine->toScriptValue(static_cast<QObject *>(RootWindow::stack(window)));
        stack.property(u"pop"_s).callWithInstance(stack);
        QTRY_COMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).size(), 1);
        const PageState s = HistoryManager::readList(HistoryManager::kHistoryKey).first();
        QCOMPARE(s.pageType, u"Mafatih"_s);
        QCOMPARE(s.pageId, u"13"_s);
        QCOMPARE(s.scrollPosition, offset);
        QCOMPARE(s.title, LocalizationScope::instance()->translate(u"Page Title"_s) + u" Long prayer"_s);
        QCOMPARE(s.subtitle, std::optional<QString>(QString()));
    }

    void restoresTheSavedPlace_data()
    {
        QTest::addColumn<double>("position");
        QTest::newRow("top: no animation") << 0.0;
        QTest::newRow("lower") << 700.0;
    }
    void restoresTheSavedPlace()
    {
        QFETCH(double, position);
        QQuickItem *page = open(13, position);
        QVERIFY(page);
        QSignalSpy animating(page, SIGNAL(scrollingChanged()));
        if (position == 0) {
            QTest::qWait(600);
            QCOMPARE(animating.size(), 0);
            QCOMPARE(offsetOf(page), 0.0);
            return;
        }
        QTRY_COMPARE(animating.size(), 2); // started and ended
        QCOMPARE(offsetOf(page), position);
        QCOMPARE(controllerOf(page)->lastScrollOffset(), position);
    }

    void nextReplacesThePage()
    {
        QQuickItem *page = open(11);
        QVERIFY(page);
        click(child(page, u"nextTopic"_s));
        QTRY_VERIFY(RootWindow::currentScreen(window) != page);
        QQuickItem *next = RootWindow::currentScreen(window);
        QCOMPARE(next->property("topicId").toInt(), 13);
        QCOMPARE(next->property("initialScrollPosition").toDouble(), 0.0);
        QCOMPARE(RootWindow::depth(window), 2);
        QTRY_COMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).value(0).pageId, u"11"_s);
    }

    void arrowsStepThroughTheSection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Topic 13 lies between 11 (previous) and 14 (next).
        QTest::newRow("rtl, left is next") << u"fa"_s << int(Qt::Key_Left) << 14;
        QTest::newRow("rtl, right is previous") << u"fa"_s << int(Qt::Key_Right) << 11;
        QTest::newRow("ltr, right is next") << u"en"_s << int(Qt::Key_Right) << 14;
        QTest::newRow("ltr, left is previous") << u"en"_s << int(Qt::Key_Left) << 11;
    }
    void arrowsStepThroughTheSection()
    {
        QFETCH(QString, language);
        QFETCH(int, key);
        LocaleProvider::instance()->setLocale(language);
        QQuickItem *page = open(13);
        QVERIFY(page);
        QTRY_VERIFY(page->hasActiveFocus());
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(RootWindow::currentScreen(window) != page);
        QTEST(RootWindow::currentScreen(window)->property("topicId").toInt(), "expected");
        QCOMPARE(RootWindow::depth(window), 2);
    }

    void pageKeysScroll()
    {
        QQuickItem *page = open(13);
        QVERIFY(page);
        QTRY_VERIFY(page->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_PageDown);
        const double afterPage = offsetOf(page);
        QVERIFY(afterPage > 300);
        QTest::keyClick(window, Qt::Key_End);
        QTRY_VERIFY(offsetOf(page) > afterPage);
        QTest::keyClick(window, Qt::Key_Home);
        QTRY_COMPARE(offsetOf(page), 0.0);
    }

    void failedLoadLogsAndKeepsAWayBack()
    {
        ConsoleLog::Capture log;
        QQuickItem *page = open(99);
        QVERIFY(page);
        QCOMPARE(log.countStartingWith(u"Error loading topic: "_s), 1);
        QVERIFY(shown(child(page, u"noContentText"_s)));
        QVERIFY(!shown(child(page, u"postHeader"_s)));
        QVERIFY(!shown(child(page, u"nextTopic"_s)));
        click(child(page, u"noContentBack"_s));
        QTRY_COMPARE(RootWindow::depth(window), 1);
        QTest::qWait(100);
        QVERIFY(HistoryManager::readList(HistoryManager::kHistoryKey).isEmpty());
    }

    void translationSwitchIsRemembered()
    {
        QQuickItem *page = open(20);
        QVERIFY(page);
        const QString full = controllerOf(page)->_generateFullText();
        QTRY_COMPARE(rowsOf(page).size(), 1);
        QVERIFY(shown(child(rowsOf(page).first(), u"mafatihTranslation"_s)));
        click(child(page, u"translationToggle"_s));
        QVERIFY(!controllerOf(page)->showTranslations());
        QVERIFY(!shown(child(rowsOf(page).first(), u"mafatihTranslation"_s)));
        QCOMPARE(controllerOf(page)->_generateFullText(), full);
        QCOMPARE(Preferences::value(MafatihContentController::kShowTranslationsKey).toBool(), false);

        QQuickItem *again = open(20);
        QVERIFY(again);
        QVERIFY(!controllerOf(again)->showTranslations());
        QTRY_COMPARE(rowsOf(again).size(), 1);
        QVERIFY(!shown(child(rowsOf(again).first(), u"mafatihTranslation"_s)));
    }
};

QTEST_MAIN(TestMafatihContent)
#include "tst_mafatih_content.moc"
