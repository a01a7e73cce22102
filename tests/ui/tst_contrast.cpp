/*
 * Measures the contrast of theme colours pair by pair. An entry in the table holds two functions
 * from a theme to a colour, so the same list serves both themes: rolePairs_data() crosses it with
 * light and dark, and rolePairs() applies the functions and compares the ratio with the entry's
 * minimum. Colours drawn with some opacity are first blended with their ground, because the ratio
 * is defined for opaque ones. measure() checks the calculation itself against known results.
 */
#include "config/theme/app_themes.h"

#include <QtTest>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// WCAG 2.1 relative luminance and contrast ratio.
double luminance(const QColor &c)
{
    // Turns a gamma-encoded sRGB value into linear light, with a straight line near black and a
    // power curve above it. For 0x77, 119/255 is about 0.467 and gives about 0.184.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white has luminance 1, black 0, and a grey the value of its
    // single channel.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour is always on top, so the order of the arguments does not matter and the
    // ratio is at least 1. The 0.05 keeps the divisor above zero: white and black give 1.05 / 0.05
    // = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// A colour drawn with some opacity over an opaque ground, as the screen
// shows it.
QColor over(const QColor &top, double opacity, const QColor &ground)
{
    // At opacity 0.8, white over black gives 0.8 in each channel. The alpha of the top colour
    // itself plays no part.
    auto mix = [&](double t, double g) { return t * opacity + g * (1 - opacity); };
    return QColor::fromRgbF(float(mix(top.redF(), ground.redF())), float(mix(top.greenF(), ground.greenF())),
        float(mix(top.blueF(), ground.blueF())));
}

using Pick = std::function<QColor(const ThemeData &)>;

} // namespace

// The macro specialises a Qt template and must stand at global scope, hence its place after the
// unnamed namespace.
Q_DECLARE_METATYPE(Pick)

// The colour pairs the screens draw text and controls with, in both
// themes, meet WCAG AA: 4.5:1 for text, 3:1 for large text, icons and the
// marks that tell controls apart.
class TestContrast : public QObject
{
    Q_OBJECT
private slots:
    void rolePairs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<Pick>("foreground");
        QTest::addColumn<Pick>("background");
        QTest::addColumn<double>("minimum");

        const Pick page = [](const ThemeData &t) { return t.scaffoldBackground; };
        const Pick card = [](const ThemeData &t) { return t.cardColor; };
        struct Pair
        {
            // A plain C string, because addRow() below formats it with %s.
            const char *name;
            Pick fg;
            Pick bg;
            double minimum;
        };
        const QList<Pair> pairs{
            {"body text on the page", [](const ThemeData &t) { return t.colorScheme.onSurface; }, page, 4.5},
            {"secondary text on the page", [](const ThemeData &t) { return t.colorScheme.onSurfaceVariant; },
                page, 4.5},
            {"secondary text on a card", [](const ThemeData &t) { return t.colorScheme.onSurfaceVariant; },
                card, 4.5},
            {"text on a card", [](const ThemeData &t) { return t.colorScheme.onSurface; }, card, 4.5},
            {"app bar", [](const ThemeData &t) { return t.appBarForeground; },
                [](const ThemeData &t) { return t.appBarBackground; }, 4.5},
            {"links and focus marks on the page", [](const ThemeData &t) { return t.colorScheme.primary; },
                page, 4.5},
            {"category header text", [](const ThemeData &t) { return t.appColors.headerForeground; },
                [](const ThemeData &t) { return t.appColors.headerBackground; }, 4.5},
            {"brand text on the page", [](const ThemeData &t) { return t.appColors.brandText; }, page, 4.5},
            {"icons on the page", [](const ThemeData &t) { return t.appColors.iconTint; }, page, 3.0},
            {"earlier breadcrumb entries",
                [](const ThemeData &t) {
                    // The header's background serves as a text colour here, blended at 90 per cent
                    // with the page.
                    return over(t.appColors.headerBackground, 0.90, t.scaffoldBackground);
                },
                page, 4.5},
            {"breadcrumb chevrons",
                [](const ThemeData &t) { return over(t.appColors.brandText, 0.80, t.scaffoldBackground); },
                page, 3.0},
            {"text on the primary colour", [](const ThemeData &t) { return t.colorScheme.onPrimary; },
                [](const ThemeData &t) { return t.colorScheme.primary; }, 4.5},
            {"text on a primary container",
                [](const ThemeData &t) { return t.colorScheme.onPrimaryContainer; },
                [](const ThemeData &t) { return t.colorScheme.primaryContainer; }, 4.5},
            {"error text on the page", [](const ThemeData &t) { return t.colorScheme.error; }, page, 4.5},
            // The video's progress and volume lie on the dark veil over the picture.
            {"video controls on the veil",
                [](const ThemeData &t) {
                    // The ground is black in both themes, so the light theme takes its inverse
                    // primary here instead of the primary.
                    return t.isDark() ? t.colorScheme.primary : t.colorScheme.inversePrimary;
                },
                [](const ThemeData &) { return QColor(Qt::black); }, 3.0},
            // Drop-down lists (the settings' language list) are opaque.
            {"drop-down list text", [](const ThemeData &t) { return t.colorScheme.onSurface; },
                [](const ThemeData &t) { return t.colorScheme.surfaceContainerHigh; }, 4.5},
            // In-text search: the current match is a solid mark, the others
            // a soft fill with an underline in their text colour.
            {"current match text", [](const ThemeData &t) { return t.colorScheme.onPrimary; },
                [](const ThemeData &t) { return t.colorScheme.primary; }, 4.5},
            {"current match against the page", [](const ThemeData &t) { return t.colorScheme.primary; }, page,
                3.0},
            {"other matches' text", [](const ThemeData &t) { return t.colorScheme.onSecondaryContainer; },
                [](const ThemeData &t) {
                    // Here the blended colour is the background: the text lies on the soft fill,
                    // which lets 30 per cent of the page through.
                    return over(t.colorScheme.secondaryContainer, 0.7, t.scaffoldBackground);
                },
                4.5},
            {"other matches' underline against the page",
                [](const ThemeData &t) { return t.colorScheme.onSecondaryContainer; }, page, 3.0},
        };
        for (bool dark : {false, true}) {
            // The theme goes into the row name, as in "dark, app bar", which keeps the names of
            // the two passes apart.
            for (const Pair &p : pairs)
                QTest::addRow("%s, %s", dark ? "dark" : "light", p.name) << dark << p.fg << p.bg << p.minimum;
        }
    }
    void rolePairs()
    {
        QFETCH(bool, dark);
        QFETCH(Pick, foreground);
        QFETCH(Pick, background);
        QFETCH(double, minimum);
        const ThemeData &theme = dark ? AppThemes::darkTheme() : AppThemes::lightTheme();
        const double ratio = contrast(foreground(theme), background(theme));
        // The unrounded ratio decides. A value of 4.498 fails against 4.5 although the message
        // prints it as 4.50.
        QVERIFY2(ratio >= minimum, qPrintable(u"%1:1, below %2:1"_s.arg(ratio, 0, 'f', 2).arg(minimum)));
    }

    // The measure itself, on the pairs WCAG gives as its own examples.
    void measure()
    {
        // Scaling by 100 and rounding compares two decimals as whole numbers, so 21:1 becomes
        // 2100.
        QCOMPARE(qRound(contrast(Qt::black, Qt::white) * 100), 2100);
        // 1.05 / 0.2345 is about 4.478, so this grey falls just short of the 4.5 asked of text.
        QCOMPARE(qRound(contrast(QColor(0x77, 0x77, 0x77), Qt::white) * 100), 448);
        QCOMPARE(contrast(Qt::red, Qt::red), 1.0);
    }
};

// Only colour values are computed, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestContrast)
#include "tst_contrast.moc"
