// The content database is damaged and the packaged copy cannot be had
// either: the home page says so, translated, with the reason, instead of
// a progress indicator that never stops.
#include "app_startup.h"
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "fixture_database.h"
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
        DatabaseHelper::resetForTesting();
        const QString databases
            = env.filePath(QStringLiteral("damaged-") + language + QStringLiteral("/databases"));
        QDir().mkpath(databases);
        QFile bad(QDir(databases).filePath(DatabaseInitializerSqlite3::kFileName));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(4096, 'x'));
        bad.close();
        DatabaseInitializerSqlite3::setDatabasesDirectory(databases);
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
        QTRY_VERIFY(error->isVisible());
        QVERIFY(!find(home, QStringLiteral("homeProgress"))->isVisible());
        QVERIFY(!find(home, QStringLiteral("homeBody"))->isVisible());
        const QString reason
            = home->property("controller").value<QObject *>()->property("errorMessage").toString();
        QVERIFY2(reason.startsWith(QStringLiteral("Failed to initialize database: ")), qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("not a database")), qPrintable(reason));
        QCOMPARE(error->property("text").toString(),
            LocalizationScope::instance()->translate(
                QStringLiteral("The library could not be opened: {reason}"),
                QVariantMap{{QStringLiteral("reason"), reason}}));
    }
};

QTEST_MAIN(TestDamagedContent)
#include "tst_damaged_content.moc"
