pragma Singleton
import QtQuick
import Velorin

// What every screen reaches for: the translation of a key, the theme's
// colour scheme, text styles and branded colours, and the language.
QtObject {
    readonly property var colorScheme: AppTheme.colorScheme
    readonly property var textTheme: AppTheme.textTheme
    readonly property var appColors: AppTheme.appColors
    readonly property bool isDark: AppTheme.isDark
    readonly property string languageCode: LocaleProvider.languageCode
    readonly property bool isRtl: LocaleProvider.isRightToLeft

    // Reading the scope's revision ties every binding that translates to
    // the table in force, so a language change re-renders it.
    function translate(key, args) {
        return LocalizationScope.revision >= 0 ? LocalizationScope.translate(key, args || {}) : ""
    }

    // A colour with its alpha replaced by a fraction of full opacity.
    function withOpacity(c, opacity) {
        return Qt.rgba(c.r, c.g, c.b, opacity)
    }
}
