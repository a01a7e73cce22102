/*
 * Drives the settings controller and the real settings screen, then reads the result back from the
 * shared providers, the stored preferences and the visual tree. One engine and one window serve
 * all the tests, and the providers are process-wide instances, so a mode, size, font or language
 * set by one test is still in force in the next. Controller tests build their own
 * SettingsController and need no screen. Screen tests go through pushSettings(), which puts up a
 * home page and lets that page open the settings above it.
 */
#include "app_startup.h"
#include "root_window.h"
#include "category_fixture.h"
#include "config/preferences.h"
#include "fixture_database.h"
#include "locale_provider.h"
#include "providers/font_family_provider.h"
#include "providers/font_size_provider.h"
#include "providers/theme_provider.h"
#include "settings_controller.h"
#include "test_env.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// A statically linked QML module has to be imported by name; otherwise the engine may not find its
// types when the window loads.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

// The settings screen: every choice reaches its holder at once, and a
// language choice puts a new home page in place of the screen.
class TestSettings : public QObject
{
    Q_OBJECT
    TestEnv env;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    QQuickItem *stack() { return RootWindow::stack(window); }
    QQuickItem *currentScreen() { return RootWindow::currentScreen(window); }
    int depth() { return RootWindow::depth(window); }

    // The home page under the latest settings screen, written by pushSettings(). A language choice
    // does not update it, so it can be compared with the page that comes in.
    QQuickItem *home = nullptr;

    // Views made by a Repeater are found through the visual tree.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        // The walk is depth first: a child is tested before its own subtree, and the root passed
        // in is not tested itself.
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    // The language test expects a depth of 2 after this call even when an earlier test left its
    // screens open, so showScreen() must start the stack anew rather than add to it.
    QQuickItem *pushSettings()
    {
        home = RootWindow::showScreen(window, QStringLiteral("qrc:/qt/qml/Velorin/HomePage.qml"));
        QVariant settings;
        // Untyped QML functions take and return QVariant. If the call fails the variant stays
        // empty and the result is null, which callers check first.
        QMetaObject::invokeMethod(home, "openSettings", Q_RETURN_ARG(QVariant, settings));
        return settings.value<QQuickItem *>();
    }

private slots:
    void initTestCase()
    {
        // The database goes in before startup and before the window opens, so whatever reads it
        // from then on finds the fixture's rows.
        FixtureDatabase::install(env.path(), FixtureDatabase::languages() + CategoryFixture::sql());
        AppStartup::prepare();
        engine = new QQmlApplicationEngine(this);
        window = RootWindow::open(*engine, {1000, 720});
        QVERIFY(window);
    }
    void cleanupTestCase() { FixtureDatabase::uninstall(); }

    void themeModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("stored");
        // The stored numbers are literals, not casts of the enum, so renumbering the enum cannot
        // silently change what existing preferences mean.
        QTest::newRow("Dark") << int(ThemeProvider::Dark) << 2;
        QTest::newRow("Light") << int(ThemeProvider::Light) << 1;
        QTest::newRow("System") << int(ThemeProvider::System) << 0;
    }
    void themeModes()
    {
        QFETCH(int, mode);
        SettingsController settings;
        settings.chooseThemeMode(mode);
        QCOMPARE(ThemeProvider::instance()->themeMode(), mode);
        QTEST(Preferences::value(ThemeProvider::kKey).toInt(), "stored");
        // The same choice again changes nothing.
        QSignalSpy spy(ThemeProvider::instance(), &ThemeProvider::themeModeChanged);
        settings.chooseThemeMode(mode);
        QCOMPARE(spy.count(), 0);
    }

    void fontSizes_data()
    {
        QTest::addColumn<double>("moved");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("label");
        // Steps lie 2 apart from 10 to 24 and the nearest one wins: 16.9 is 0.9 from 16 and 1.1
        // from 18, so it gives 16, while 17.2 is nearer to 18. Values outside the range go to its
        // ends.
        QTest::newRow("16") << 16.0 << 16.0 << "16";
        QTest::newRow("between steps") << 16.9 << 16.0 << "16";
        QTest::newRow("odd rounds to a step") << 17.2 << 18.0 << "18";
        QTest::newRow("below") << 4.0 << 10.0 << "10";
        QTest::newRow("above") << 30.0 << 24.0 << "24";
    }
    void fontSizes()
    {
        QFETCH(double, moved);
        SettingsController settings;
        settings.chooseFontSize(moved);
        QTEST(FontSizeProvider::instance()->fontSize(), "size");
        QTEST(SettingsController::fontSizeLabel(FontSizeProvider::instance()->fontSize()), "label");
    }

    void draggingPassesEveryStep()
    {
        SettingsController settings;
        // Starting at 14 makes the slider's first report no change. Of the five reports, 14 and
        // the second 16 are silent, which leaves 16, 18 and 20.
        settings.chooseFontSize(14);
        QSignalSpy spy(FontSizeProvider::instance(), &FontSizeProvider::fontSizeChanged);
        QList<double> seen;
        connect(FontSizeProvider::instance(), &FontSizeProvider::fontSizeChanged, this,
            [&] { seen << FontSizeProvider::instance()->fontSize(); });
        // The slider reports every value it passes.
        for (double v : {14.0, 16.0, 16.0, 18.0, 20.0})
            settings.chooseFontSize(v);
        QCOMPARE(seen, (QList<double>{16, 18, 20}));
        // The lambda holds a reference to the local list, while both the provider and this object
        // live on. Left connected, the next size change would write to a list that is gone.
        disconnect(FontSizeProvider::instance(), nullptr, this, nullptr);
    }

    void fontFamilies()
    {
        SettingsController settings;
        QCOMPARE(settings.fontFamilies(),
            (QStringList{QStringLiteral("Roboto"), QStringLiteral("Vazirmatn"), QStringLiteral("Amiri")}));
        settings.chooseFontFamily(QStringLiteral("Amiri"));
        QCOMPARE(FontFamilyProvider::instance()->fontFamily(), QStringLiteral("Amiri"));
        QCOMPARE(Preferences::value(FontFamilyProvider::kKey).toString(), QStringLiteral("Amiri"));
        QSignalSpy spy(FontFamilyProvider::instance(), &FontFamilyProvider::fontFamilyChanged);
        settings.chooseFontFamily(QStringLiteral("Amiri")); // the selected chip
        settings.chooseFontFamily(QStringLiteral("Comic Sans")); // no such chip
        QCOMPARE(spy.count(), 0);
        // The spy is still at 0 here, so a count of 1 shows that a real change is reported once.
        settings.chooseFontFamily(QStringLiteral("Roboto"));
        QCOMPARE(spy.count(), 1);
    }

    void languageList()
    {
        const QVariantList languages = SettingsController::languages();
        QStringList labels;
        for (const QVariant &l : languages)
            labels << l.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(labels,
            (QStringList{QStringLiteral("عربی"), QStringLiteral("فارسی"), QStringLiteral("English")}));
        // The index counts from zero in the order of the list above, so English, the third label,
        // is 2.
        QCOMPARE(SettingsController::languageIndex(QStringLiteral("en")), 2);
    }

    void screenBindsToTheHolders()
    {
        QQuickItem *settings = pushSettings();
        QVERIFY(settings);
        QCOMPARE(settings->objectName(), QStringLiteral("settingsScreen"));
        FontSizeProvider::instance()->setFontSize(20);
        auto *slider = settings->findChild<QObject *>(QStringLiteral("fontSizeSlider"));
        QVERIFY(slider);
        QCOMPARE(slider->property("value").toDouble(), 20.0);
        auto *sample = settings->findChild<QObject *>(QStringLiteral("sampleText"));
        QVERIFY(sample);
        QTRY_COMPARE(sample->property("font").value<QFont>().pixelSize(), 20);
        // Set on the provider, not through the screen, and after the screen exists: the radio
        // button has to follow its holder.
        ThemeProvider::instance()->toggleTheme(ThemeProvider::Dark);
        auto *dark = findItem(settings, QStringLiteral("themeRadioDark"));
        QVERIFY(dark);
        QVERIFY(dark->property("checked").toBool());
    }

    void languageChoiceReplacesTheScreen_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("fa to en") << "fa"
                                  << "en";
        // The language in force still makes a new home page.
        QTest::newRow("same language") << "fa"
                                       << "fa";
    }
    void languageChoiceReplacesTheScreen()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // The language is set before the home page is made, so that page loads in it. The last
        // check relies on this.
        LocaleProvider::instance()->setLocale(from);
        QQuickItem *settings = pushSettings();
        QVERIFY(settings);
        QCOMPARE(depth(), 2);
        QCOMPARE(currentScreen(), settings);
        QQuickItem *oldHome = home;
        QVERIFY(oldHome);
        QVERIFY(QMetaObject::invokeMethod(settings, "chooseLanguage", Q_ARG(QVariant, to)));
        QCOMPARE(LocaleProvider::instance()->languageCode(), to);
        QTRY_COMPARE(currentScreen()->objectName(), QStringLiteral("homePage"));
        QCOMPARE(depth(), 2); // the first home page stays below
        QQuickItem *newHome = currentScreen();
        // Both pages carry the same object name, so only the pointers tell the new one from the
        // old.
        QVERIFY(newHome != oldHome);
        QObject *controller = newHome->property("controller").value<QObject *>();
        QVERIFY(controller);
        QCOMPARE(controller->property("languageCode").toString(), to);
        // Tiles arrive after the page does; reading them before loading ends could give an empty
        // list.
        QTRY_VERIFY(!controller->property("loading").toBool());
        const QVariantList tiles = controller->property("tiles").toList();
        QVERIFY(!tiles.isEmpty());
        QCOMPARE(tiles.constFirst().toMap().value(QStringLiteral("Name")).toString(),
            to == QStringLiteral("en") ? QStringLiteral("Alpha") : QStringLiteral("الف"));
        // Going back shows the first home page with its own tiles.
        QQmlExpression(qmlContext(stack()), stack(), QStringLiteral("pop()")).evaluate();
        QTRY_COMPARE(depth(), 1);
        QCOMPARE(currentScreen(), oldHome);
        QObject *first = currentScreen()->property("controller").value<QObject *>();
        // The provider still holds the new language here, yet the first page's controller keeps
        // the one it was made with.
        QCOMPARE(first->property("languageCode").toString(), from);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
