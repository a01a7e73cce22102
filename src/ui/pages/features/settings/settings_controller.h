#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The settings screen's choices, each handed straight to its holder: the
// display mode, the language, the text size (10 to 24 in steps of 2) and
// the font family. The screen keeps no state of its own.
class SettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(QStringList fontFamilies READ fontFamilies CONSTANT)
    Q_PROPERTY(QVariantList themeModes READ themeModes CONSTANT)
    Q_PROPERTY(double minFontSize READ minFontSize CONSTANT)
    Q_PROPERTY(double maxFontSize READ maxFontSize CONSTANT)
    Q_PROPERTY(double fontSizeStep READ fontSizeStep CONSTANT)
public:
    static constexpr double kMinFontSize = 10;
    static constexpr double kMaxFontSize = 24;
    static constexpr double kFontSizeStep = 2;

    explicit SettingsController(QObject *parent = nullptr);

    // {code, label} in display order; labels stand untranslated.
    static QVariantList languages();
    static QStringList fontFamilies();
    // {mode, title} in display order; titles are translation keys.
    static QVariantList themeModes();
    double minFontSize() const { return kMinFontSize; }
    double maxFontSize() const { return kMaxFontSize; }
    double fontSizeStep() const { return kFontSizeStep; }

    // The slider's value as it lands: inside 10..24 on an even step.
    static double snapFontSize(double value);
    // The value label: the size as the nearest whole number.
    Q_INVOKABLE static QString fontSizeLabel(double value);
    Q_INVOKABLE static int languageIndex(const QString &code);

    Q_INVOKABLE void chooseThemeMode(int mode);
    // Sets the language (also the one in force); the screen is then
    // replaced by a new home page.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    Q_INVOKABLE void chooseFontSize(double value);
    // Ctrl+Plus, Ctrl+Minus (one step up or down, within the range) and
    // Ctrl+0 (steps 0: back to the default size).
    static double steppedFontSize(double current, int steps);
    Q_INVOKABLE void stepFontSize(int steps);
    // The chip already selected does nothing.
    Q_INVOKABLE void chooseFontFamily(const QString &name);
};
