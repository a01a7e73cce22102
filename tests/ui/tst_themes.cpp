/*
 * Checks the light and dark themes at two levels. The first tests read the fixed palettes, blend
 * them and ask for font fallbacks directly; the later ones build an AppTheme over mode, family and
 * size providers, change a provider and read the result back from the theme. A provider change
 * shows in the theme's next read, except that branded colours reach a new mode through a timed
 * animation, so that test has to let events run before it compares final values.
 */
#include "config/theme/app_theme.h"
#include "config/theme/app_themes.h"
#include "providers/font_family_provider.h"
#include "providers/font_size_provider.h"
#include "providers/theme_provider.h"
#include "test_env.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

class TestThemes : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    // Qt Test runs this before each test function and each data row, so the three lerp rows get an
    // environment each.
    void init() { env = std::make_unique<TestEnv>(); }
    // Runs after the test's own providers and theme have been destroyed, so none of them outlives
    // the environment.
    void cleanup() { env.reset(); }

    void schemesCarryTheirRoles()
    {
        const ThemeData &light = AppThemes::lightTheme();
        const ThemeData &dark = AppThemes::darkTheme();
        QVERIFY(!light.isDark());
        QVERIFY(dark.isDark());
        // rgba() packs a colour as 0xAARRGGBB, so the leading FF also pins full opacity.
        QCOMPARE(light.colorScheme.primary.rgba(), 0xFF6D5E0Fu);
        QCOMPARE(dark.colorScheme.primary.rgba(), 0xFFDBC66Eu);
        QCOMPARE(light.colorScheme.surfaceTint.rgba(), 0xFF6D5E0Fu);
        QCOMPARE(dark.colorScheme.inverseSurface.rgba(), 0xFFE8E2D4u);
        QCOMPARE(dark.colorScheme.surfaceContainerLowest.rgba(), 0xFF100E07u);
        QCOMPARE(light.scaffoldBackground.rgba(), 0xFFFFF9EEu);
        QCOMPARE(dark.appBarForeground.rgba(), 0xFFE8E2D4u);
        QCOMPARE(dark.cardColor.rgba(), 0xFF222017u);
        // AppColors mirror the scheme where they say they do.
        QCOMPARE(light.appColors.primaryText, light.colorScheme.onSurface);
        QCOMPARE(dark.appColors.secondaryText, dark.colorScheme.onSurfaceVariant);
        QCOMPARE(dark.appColors.cardBackground, dark.colorScheme.surfaceContainer);
        QCOMPARE(light.appColors.accent, light.colorScheme.primary);
    }

    void gradientColoursSwapBetweenThemes()
    {
        const AppColors &l = AppColors::light();
        const AppColors &d = AppColors::dark();
        QCOMPARE(l.gradientStart.rgba(), 0xFFA9C9C1u);
        QCOMPARE(l.gradientEnd.rgba(), 0xFF26554Au);
        QCOMPARE(d.gradientStart, l.gradientEnd);
        QCOMPARE(d.gradientEnd, l.gradientStart);
    }

    void lerp_data()
    {
        QTest::addColumn<double>("t");
        QTest::newRow("0") << 0.0;
        QTest::newRow("1") << 1.0;
        QTest::newRow("half") << 0.5;
    }
    void lerp()
    {
        QFETCH(double, t);
        const AppColors &l = AppColors::light();
        const AppColors &d = AppColors::dark();
        const AppColors r = l.lerp(&d, t);
        if (t == 0.0)
            QCOMPARE(r, l);
        else if (t == 1.0)
            QCOMPARE(r, d);
        else {
            // 0x2C6A51 -> 0x56A482 at one half, channel by channel.
            QCOMPARE(r.headerBackground, QColor((0x2C + 0x56 + 1) / 2, (0x6A + 0xA4 + 1) / 2, (0x51 + 0x82 + 1) / 2));
            // Adding 1 before halving rounds halves up: red is 56 and 103, sum 159, so 79.5
            // becomes 80.
            QCOMPARE(r.brandText, QColor((0x38 + 0x67 + 1) / 2, (0x67 + 0xC2 + 1) / 2, (0x54 + 0x9D + 1) / 2));
        }
        // With no other palette the result is the starting one, whatever t is.
        QCOMPARE(l.lerp(nullptr, t), l);
    }

    void fontSizeReachesBodyStylesOnly()
    {
        ThemeProvider mode(nullptr);
        FontFamilyProvider family(nullptr);
        FontSizeProvider size(nullptr);
        AppTheme theme(&mode, &family, &size);
        // A copy taken before the providers change. It comes from the light theme but is compared
        // with both, so the two themes must agree on these headline and title fonts.
        const TextTheme before = theme.lightTheme().textTheme;
        size.setFontSize(20.0);
        family.setFontFamily(QStringLiteral("Amiri"));
        for (const ThemeData &t : {theme.lightTheme(), theme.darkTheme()}) {
            for (const QFont &body : {t.textTheme.bodyLarge, t.textTheme.bodyMedium, t.textTheme.bodySmall}) {
                QCOMPARE(body.pixelSize(), 20);
                QCOMPARE(body.families().first(), QStringLiteral("Amiri"));
            }
            QCOMPARE(t.textTheme.headlineLarge.pixelSize(), before.headlineLarge.pixelSize());
            // Headlines take the new family but keep their size, while body styles take both.
            QCOMPARE(t.textTheme.headlineSmall.families().first(), QStringLiteral("Amiri"));
            QCOMPARE(t.textTheme.titleLarge, before.titleLarge); // neither headline nor body
        }
    }

    void arabicScriptFallbackAfterEveryFamily()
    {
        QCOMPARE(TextTheme::familiesFor(QStringLiteral("Roboto")),
                 QStringList({QStringLiteral("Roboto"), QStringLiteral("Vazirmatn"), QStringLiteral("Amiri")}));
        // A family already in the fallback list is not repeated: Amiri moves to the front and only
        // Vazirmatn follows.
        QCOMPARE(TextTheme::familiesFor(QStringLiteral("Amiri")),
                 QStringList({QStringLiteral("Amiri"), QStringLiteral("Vazirmatn")}));
    }

    void modeSwitchAnimatesTheBrandedColours()
    {
        ThemeProvider mode(nullptr);
        FontFamilyProvider family(nullptr);
        FontSizeProvider size(nullptr);
        // Set before the theme is built, so it starts at light whatever the desktop uses.
        mode.toggleTheme(ThemeProvider::Light);
        AppTheme theme(&mode, &family, &size);
        QCOMPARE(theme.current().appColors, AppColors::light());
        QSignalSpy colours(&theme, &AppTheme::colorsChanged);
        mode.toggleTheme(ThemeProvider::Dark);
        QVERIFY(theme.isDark());
        // Must be read before events are processed, while the animation has only just begun.
        QVERIFY(theme.isAnimating());
        // Somewhere in between, a colour that belongs to neither theme.
        QTRY_VERIFY_WITH_TIMEOUT(theme.current().appColors.headerForeground != AppColors::light().headerForeground,
                                 500);
        QTRY_VERIFY_WITH_TIMEOUT(!theme.isAnimating(), 1000);
        QCOMPARE(theme.current().appColors, AppColors::dark());
        QCOMPARE(theme.current().colorScheme, AppThemes::darkTheme().colorScheme);
        // More than one signal shows that the colours moved in steps and did not jump once.
        QVERIFY(colours.count() >= 2);
    }

    void systemModeFollowsTheDesktop()
    {
        ThemeProvider mode(nullptr);
        FontFamilyProvider family(nullptr);
        FontSizeProvider size(nullptr);
        AppTheme theme(&mode, &family, &size);
        // The mode is left as the provider starts it, so this also relies on that start following
        // the system; 1 stands for a dark desktop, 0 for a light one.
        theme.setSystemDarkOverride(1);
        QVERIFY(theme.isDark());
        theme.setSystemDarkOverride(0);
        QVERIFY(!theme.isDark());
        // The override still says light here, so an explicit mode must win over the desktop.
        mode.toggleTheme(ThemeProvider::Dark);
        QVERIFY(theme.isDark());
    }
};

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
