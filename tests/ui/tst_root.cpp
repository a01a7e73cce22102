/*
 * Opens the application's root window once and checks it live: the bundled fonts, then title,
 * texts and mirroring for three languages, then its colour per theme. The slots share that one
 * window and the process-wide locale and theme singletons, so changes made in one carry over to
 * the next. Nothing is reopened between checks, which means bindings must update in place.
 */
#include "app_startup.h"
#include "root_window.h"
#include "config/preferences.h"
#include "locale_provider.h"
#include "providers/theme_provider.h"
#include "test_env.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

// The application root as the user meets it: title, direction, theme.
class TestRoot : public QObject
{
    Q_OBJECT
    TestEnv env;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    QQuickItem *item(const char *name) { return window->findChild<QQuickItem *>(QLatin1String(name)); }

private slots:
    // Qt Test runs this first and skips the other tests if it fails, so they use the window
    // without checking it for null.
    void initTestCase()
    {
        AppStartup::prepare();
        engine = new QQmlApplicationEngine(this);
        window = RootWindow::open(*engine, {800, 600});
        QVERIFY(window);
    }

    void bundledFontsAreRegistered()
    {
        const QStringList families = QFontDatabase::families();
        for (const char *f : {"Roboto", "Vazirmatn", "Amiri"})
            QVERIFY2(families.contains(QLatin1String(f)), f);
        // Roboto has no Arabic script, so a Persian word must come from
        // a fallback that has it.
        QVERIFY(QFontDatabase::writingSystems(QStringLiteral("Vazirmatn")).contains(QFontDatabase::Arabic));
        QVERIFY(!QFontDatabase::writingSystems(QStringLiteral("Roboto")).contains(QFontDatabase::Arabic));
        QVERIFY(QFont::substitutes(QStringLiteral("Roboto")).contains(QStringLiteral("Vazirmatn"), Qt::CaseInsensitive));
    }

    void direction_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("homeTitle");
        QTest::newRow("fa") << "fa" << true << QStringLiteral("ولورین") << QStringLiteral("نرم‌افزار جامع ولورین");
        QTest::newRow("ar") << "ar" << true << QStringLiteral("فيلورين") << QStringLiteral("برنامج فيلورين الشامل");
        QTest::newRow("en") << "en" << false << QStringLiteral("Velorin") << QStringLiteral("Velorin Comprehensive Software");
    }
    void direction()
    {
        // Only the inputs are fetched here; QTEST below looks up the expected texts by column
        // name. The comparisons do not wait, so the window must have switched by the time
        // setLocale returns.
        QFETCH(QString, language);
        QFETCH(bool, rtl);
        LocaleProvider::instance()->setLocale(language);
        QQuickItem *root = item("contentRoot");
        QVERIFY(root);
        QCOMPARE(QGuiApplication::layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QTEST(window->title(), "title");
        QQuickItem *homeTitle = item("homeTitle");
        QVERIFY(homeTitle);
        QTEST(homeTitle->property("text").toString(), "homeTitle");
        // Every screen below the root inherits the mirroring.
        QCOMPARE(window->property("rightToLeft").toBool(), rtl);
        // LayoutMirroring is an attached property, so its name is resolved through the item's QML
        // context; a plain property() call would not find it.
        QCOMPARE(QQmlProperty(root, QStringLiteral("LayoutMirroring.enabled"), qmlContext(root)).read().toBool(), rtl);
        QCOMPARE(QQmlProperty(homeTitle, QStringLiteral("LayoutMirroring.enabled"), qmlContext(homeTitle)).read().toBool(),
                 rtl);
    }

    void themeModeRepaintsTheRoot()
    {
        ThemeProvider::instance()->toggleTheme(ThemeProvider::Dark);
        // The colour is polled because it may change after the call returns. The number reads as
        // alpha, red, green, blue: 0xFF15130B is opaque 21, 19, 11. Confirming dark first proves
        // the light check sees a real change.
        QTRY_COMPARE(window->color(), QColor::fromRgba(0xFF15130B));
        ThemeProvider::instance()->toggleTheme(ThemeProvider::Light);
        QTRY_COMPARE(window->color(), QColor::fromRgba(0xFFFFF9EE));
    }
};

QTEST_MAIN(TestRoot)
#include "tst_root.moc"
