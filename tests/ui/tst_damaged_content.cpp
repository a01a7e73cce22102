// Damaged content. The content database is damaged and the packaged copy
// cannot be had either: the home page says so, translated, with the reason,
// instead of a progress indicator that never stops. A book whose subject or
// footnote list holds a bad element: the reader shows the others.
#include "app_startup.h"
#include "book_details_controller.h"
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "fixture_database.h"
#include "helper/console_log.h"
#include "l10n/localization_scope.h"
#include "locale_provider.h"
#include "root_window.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

class TestDamagedContent : public QObject
{
    Q_OBJECT
    TestEnv env;

    // Searches depth first and returns the first match, hidden or not, or null when there is none.
    // The root itself is not compared.
    static QQuickItem *find(QQuickItem *root, const QString &name)
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

private slots:
    // Runs after each data row too, including those of homeSaysWhy(), which sets its database
    // directory by itself and not through install().
    void cleanup() { FixtureDatabase::uninstall(); }

    void homeSaysWhy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void homeSaysWhy()
    {
        QFETCH(QString, language);
        // The database helper is shared by the whole process, so its state from an earlier row is
        // dropped before the directory changes.
        DatabaseHelper::resetForTesting();
        // Each language gets a directory of its own, such as damaged-fa/databases, so that no row
        // meets the files of another.
        const QString databases
            = env.filePath(QStringLiteral("damaged-") + language + QStringLiteral("/databases"));
        QDir().mkpath(databases);
        QFile bad(QDir(databases).filePath(DatabaseInitializerSqlite3::kFileName));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The file exists and has a plausible size but lacks the SQLite header, so SQLite rejects
        // it as "not a database", the wording looked for below.
        bad.write(QByteArray(4096, 'x'));
        bad.close();
        DatabaseInitializerSqlite3::setDatabasesDirectory(databases);
        // Nothing creates this file, so the packaged copy cannot take the place of the damaged
        // one.
        DatabaseInitializerSqlite3::setAssetPath(env.filePath(QStringLiteral("no-asset.db")));
        LocaleProvider::instance()->setLocale(language);

        AppStartup::prepare();
        QQmlApplicationEngine engine;
        QQuickWindow *window = RootWindow::open(engine, {1000, 700});
        QVERIFY(window);
        QQuickItem *home = RootWindow::currentScreen(window);
        QVERIFY(home);
        QQuickItem *error = find(home, QStringLiteral("homeError"));
        QVERIFY(error);
        // The error item is part of the page before it is shown, so finding it proves nothing yet;
        // its visibility is the signal to wait for.
        QTRY_VERIFY(error->isVisible());
        QVERIFY(!find(home, QStringLiteral("homeProgress"))->isVisible());
        QVERIFY(!find(home, QStringLiteral("homeBody"))->isVisible());
        const QString reason
            = home->property("controller").value<QObject *>()->property("errorMessage").toString();
        QVERIFY2(reason.startsWith(QStringLiteral("Failed to initialize database: ")), qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("not a database")), qPrintable(reason));
        // The expected text comes from the same translation key with the controller's own reason
        // filled in, so one comparison serves both languages.
        QCOMPARE(error->property("text").toString(),
            LocalizationScope::instance()->translate(
                QStringLiteral("The library could not be opened: {reason}"),
                QVariantMap{{QStringLiteral("reason"), reason}}));
    }

    // One bad element in a list hides only itself: a subject that is not a
    // text, a footnote that is not a text, a footnote whose number does not
    // fit. Each is one console line; the other headings and notes are there,
    // with their markers in the text.
    void badListElementHidesOnlyItself()
    {
        // Counting from zero, subject 1 is a number, footnote 1 has a twenty-digit number beyond
        // the 64-bit range, and footnote 2 is an object. That leaves subjects 0 and 2 and
        // footnotes 0 and 3.
        FixtureDatabase::install(env.filePath(QStringLiteral("elements")), FixtureDatabase::languages() + QStringLiteral(R"(
INSERT INTO Book VALUES (20, 1, 'Bad Lists', 'D', '2024-01-01', NULL, '2020', 3, 0, 1, NULL);
INSERT INTO BookContent VALUES (200, 'Text', 20, '2024-01-01', NULL, 1,
  'Intro
A line with a note [1].
Middle
Another note [3] here.', '["Intro", 5, "Middle"]',
  '["[1] first", "[99999999999999999999] huge", {"n": 2}, "[3] third"]', 'v1');
)"));
        LocaleProvider::instance()->setLocale(QStringLiteral("en"));
        AppStartup::prepare();
        QQmlApplicationEngine engine;
        QQuickWindow *window = RootWindow::open(engine, {1000, 700});
        QVERIFY(window);
        // Capturing starts after the window is open, which keeps startup messages out of the
        // counts, and before the page is shown, so that its parsing messages are all caught.
        ConsoleLog::Capture log;
        QQuickItem *page = RootWindow::showScreen(window, QStringLiteral("qrc:/qt/qml/Velorin/BookDetailsPage.qml"),
            {{QStringLiteral("bookId"), 20}, {QStringLiteral("pageType"), QStringLiteral("Book")}});
        QVERIFY(page);
        auto *controller = page->property("controller").value<BookDetailsController *>();
        QVERIFY(controller);
        QTRY_VERIFY(!controller->loading());
        QVERIFY(controller->hasContent());
        QCOMPARE(controller->subjects(), (QStringList{QStringLiteral("Intro"), QStringLiteral("Middle")}));
        QCOMPARE(controller->footnoteCount(), 2);
        // Footnotes are looked up by the number in their brackets, not by position: 1 finds the
        // element at index 0.
        QCOMPARE(controller->footnote(1).value(QStringLiteral("text")).toString(), QStringLiteral("[1] first"));
        QCOMPARE(controller->footnote(3).value(QStringLiteral("text")).toString(), QStringLiteral("[3] third"));
        QVERIFY(!controller->footnoteKey(1).isEmpty());
        QVERIFY(!controller->footnoteKey(3).isEmpty());
        // "Middle" follows the bad element in the list, so its key shows that parsing went on past
        // it.
        QVERIFY(!controller->subjectKey(QStringLiteral("Middle")).isEmpty());
        // The space after the index belongs to the prefix and keeps element 10, for example, from
        // counting as element 1.
        QCOMPARE(log.countStartingWith(QStringLiteral("Error parsing subjects: element 1 ")), 1);
        QCOMPARE(log.countStartingWith(QStringLiteral("Error parsing footNotes: element 1 ")), 1);
        QCOMPARE(log.countStartingWith(QStringLiteral("Error parsing footNotes: element 2 ")), 1);
        // The total equals the three lines counted above, so no other element was reported.
        QCOMPARE(log.countStartingWith(QStringLiteral("Error parsing ")), 3);
    }
};

QTEST_MAIN(TestDamagedContent)
#include "tst_damaged_content.moc"
