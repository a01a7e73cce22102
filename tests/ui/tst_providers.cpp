/*
 * Checks how the theme, font and locale providers load their settings from Preferences and write
 * them back. Each case builds providers directly, changes them through their setters, then reads
 * the signals, the getters or the stored keys. Providers built later must pick up what earlier
 * ones stored, so the store is the state that links them. It has to start without these keys in
 * every case, which is why the environment is renewed around each one.
 */
#include "config/preferences.h"
#include "locale_provider.h"
#include "providers/font_family_provider.h"
#include "providers/font_size_provider.h"
#include "providers/theme_provider.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QtTest>

class TestProviders : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    // Qt Test runs this before every test function and again for every data row, so a value stored
    // by one storedLocale row can't reach the next.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void defaultsOnFirstStart()
    {
        QCOMPARE(ThemeProvider(nullptr).themeMode(), int(ThemeProvider::System));
        QCOMPARE(FontFamilyProvider(nullptr).fontFamily(), QStringLiteral("Roboto"));
        QCOMPARE(FontSizeProvider(nullptr).fontSize(), 14.0);
        QCOMPARE(LocaleProvider(nullptr).languageCode(), QStringLiteral("fa"));
    }

    void storedValuesComeBack()
    {
        {
            // The block ends the life of the writing providers, so the values compared below come
            // from newly built ones and not from these objects.
            ThemeProvider theme(nullptr);
            theme.toggleTheme(ThemeProvider::Dark);
            FontFamilyProvider family(nullptr);
            family.setFontFamily(QStringLiteral("Amiri"));
            FontSizeProvider size(nullptr);
            size.setFontSize(18.0);
            LocaleProvider locale(nullptr);
            locale.setLocale(QStringLiteral("en"));
        }
        Preferences::store().sync();
        // Pins the stored number of the Dark mode: changing it would misread preferences that are
        // already saved.
        QCOMPARE(Preferences::value(ThemeProvider::kKey).toInt(), 2);
        QCOMPARE(ThemeProvider(nullptr).themeMode(), int(ThemeProvider::Dark));
        QCOMPARE(FontFamilyProvider(nullptr).fontFamily(), QStringLiteral("Amiri"));
        QCOMPARE(FontSizeProvider(nullptr).fontSize(), 18.0);
        QCOMPARE(LocaleProvider(nullptr).languageCode(), QStringLiteral("en"));
    }

    void sameThemeModeWritesAndNotifiesNothing()
    {
        ThemeProvider theme(nullptr);
        QSignalSpy spy(&theme, &ThemeProvider::themeModeChanged);
        // System is already the mode when nothing is stored, so this call must leave the key
        // absent. The switch to Light then gives one signal and a stored 1, and repeating Light
        // keeps the count at 1.
        theme.toggleTheme(ThemeProvider::System);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!Preferences::contains(ThemeProvider::kKey));
        theme.toggleTheme(ThemeProvider::Light);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Preferences::value(ThemeProvider::kKey).toInt(), 1);
        theme.toggleTheme(ThemeProvider::Light);
        QCOMPARE(spy.count(), 1);
    }

    void storedThemeOutsideRangeKeepsSystem()
    {
        // 7 matches no mode, so the constructor must fall back to System and not take the number
        // over.
        Preferences::setValue(ThemeProvider::kKey, 7);
        QCOMPARE(ThemeProvider(nullptr).themeMode(), int(ThemeProvider::System));
    }

    void storedLocale_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        // An invalid QVariant stands for no stored value: storedLocale skips the write for it.
        QTest::newRow("absent") << QVariant() << "fa";
        QTest::newRow("de") << QVariant(QStringLiteral("de")) << "fa";
        QTest::newRow("ar") << QVariant(QStringLiteral("ar")) << "ar";
        QTest::newRow("en") << QVariant(QStringLiteral("en")) << "en";
    }
    void storedLocale()
    {
        QFETCH(QVariant, stored);
        if (stored.isValid())
            Preferences::setValue(LocaleProvider::kKey, stored);
        LocaleProvider locale(nullptr);
        QTEST(locale.languageCode(), "expected");
        // An unsupported stored value stays until the next setLocale.
        if (stored.isValid())
            QCOMPARE(Preferences::value(LocaleProvider::kKey), stored);
    }

    void setLocaleToCurrentStillNotifiesAndWrites()
    {
        LocaleProvider locale(nullptr);
        QSignalSpy spy(&locale, &LocaleProvider::localeChanged);
        // Unlike the theme, choosing the language already in use still signals once and writes the
        // key, which turns the unstored default into a stored choice.
        locale.setLocale(QStringLiteral("fa"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Preferences::value(LocaleProvider::kKey).toString(), QStringLiteral("fa"));
    }

    void unsupportedLocaleIsIgnored()
    {
        LocaleProvider locale(nullptr);
        QSignalSpy spy(&locale, &LocaleProvider::localeChanged);
        // A refused language must leave all three untouched: no signal, the old code and no key.
        locale.setLocale(QStringLiteral("de"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(locale.languageCode(), QStringLiteral("fa"));
        QVERIFY(!Preferences::contains(LocaleProvider::kKey));
    }

    void fontHoldersNotifyThenWrite()
    {
        FontSizeProvider size(nullptr);
        QSignalSpy spy(&size, &FontSizeProvider::fontSizeChanged);
        size.setFontSize(22.0);
        // Both effects are read right after the setter returns, so neither may be deferred to the
        // event loop.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Preferences::value(FontSizeProvider::kKey).toDouble(), 22.0);
        FontFamilyProvider family(nullptr);
        QSignalSpy familySpy(&family, &FontFamilyProvider::fontFamilyChanged);
        family.setFontFamily(QStringLiteral("Vazirmatn"));
        QCOMPARE(familySpy.count(), 1);
        QCOMPARE(Preferences::value(FontFamilyProvider::kKey).toString(), QStringLiteral("Vazirmatn"));
    }
};

QTEST_MAIN(TestProviders)
#include "tst_providers.moc"
