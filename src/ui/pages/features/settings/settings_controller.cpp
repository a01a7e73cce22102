/*
 * Supplies the fixed choices of the settings screen and passes each pick to the provider that
 * holds it. Keyboard steps and direct choices of a font size meet in chooseFontSize, which snaps
 * the value and writes it only when it differs from the current one.
 */
#include "settings_controller.h"

#include "locale_provider.h"
#include "providers/font_family_provider.h"
#include "providers/font_size_provider.h"
#include "providers/theme_provider.h"

#include <QVariantMap>
#include <cmath>

SettingsController::SettingsController(QObject *parent) : QObject(parent) { }

QVariantList SettingsController::languages()
{
    return {QVariantMap{{QStringLiteral("code"), QStringLiteral("ar")},
                {QStringLiteral("label"), QStringLiteral("عربی")}},
        QVariantMap{{QStringLiteral("code"), QStringLiteral("fa")},
            {QStringLiteral("label"), QStringLiteral("فارسی")}},
        QVariantMap{{QStringLiteral("code"), QStringLiteral("en")},
            {QStringLiteral("label"), QStringLiteral("English")}}};
}

QStringList SettingsController::fontFamilies()
{
    return {QStringLiteral("Roboto"), QStringLiteral("Vazirmatn"), QStringLiteral("Amiri")};
}

QVariantList SettingsController::themeModes()
{
    return {QVariantMap{{QStringLiteral("mode"), int(ThemeProvider::Light)},
                {QStringLiteral("title"), QStringLiteral("Light")}},
        QVariantMap{{QStringLiteral("mode"), int(ThemeProvider::Dark)},
            {QStringLiteral("title"), QStringLiteral("Dark")}},
        QVariantMap{{QStringLiteral("mode"), int(ThemeProvider::System)},
            {QStringLiteral("title"), QStringLiteral("System")}}};
}

double SettingsController::snapFontSize(double value)
{
    const double clamped = std::clamp(value, kMinFontSize, kMaxFontSize);
    // Steps count from the minimum. For 15, (15 - 10) / 2 = 2.5 rounds away from zero to 3, giving
    // 10 + 3 * 2 = 16; 30 is first clamped to 24.
    return kMinFontSize + std::round((clamped - kMinFontSize) / kFontSizeStep) * kFontSizeStep;
}

QString SettingsController::fontSizeLabel(double value)
{
    return QString::number(std::lround(value));
}

int SettingsController::languageIndex(const QString &code)
{
    const QVariantList list = languages();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].toMap().value(QStringLiteral("code")).toString() == code)
            return i;
    // The comparison is exact, so a code in another letter case also ends here.
    return -1;
}

void SettingsController::chooseThemeMode(int mode)
{
    ThemeProvider::instance()->toggleTheme(mode);
}

void SettingsController::chooseLanguage(const QString &code)
{
    LocaleProvider::instance()->setLocale(code);
}

void SettingsController::chooseFontSize(double value)
{
    const double size = snapFontSize(value);
    // Snapped sizes are whole numbers, which a double holds exactly, so a plain comparison is
    // enough.
    if (FontSizeProvider::instance()->fontSize() != size)
        FontSizeProvider::instance()->setFontSize(size);
}

double SettingsController::steppedFontSize(double current, int steps)
{
    if (steps == 0)
        return FontSizeProvider::kDefault;
    // The inner snap puts an off-step size on the grid before moving: 13 becomes 14, and one step
    // up gives 16. The outer snap keeps the range: 24 plus one step is 26, which returns to 24.
    return snapFontSize(snapFontSize(current) + steps * kFontSizeStep);
}

void SettingsController::stepFontSize(int steps)
{
    chooseFontSize(steppedFontSize(FontSizeProvider::instance()->fontSize(), steps));
}

void SettingsController::chooseFontFamily(const QString &name)
{
    // A name outside the offered families is ignored.
    if (!fontFamilies().contains(name) || FontFamilyProvider::instance()->fontFamily() == name)
        return;
    FontFamilyProvider::instance()->setFontFamily(name);
}
