import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velorin

// The application root: themed, translated, mirrored for right-to-left
// languages, and holding the stack of screens.
ApplicationWindow {
    id: app
    objectName: "velorinApp"

    property alias stack: stack
    property alias contentRoot: contentRoot
    property alias snackBar: snackBar
    readonly property bool rightToLeft: ContextExtension.isRtl

    title: ContextExtension.translate("Velorin")
    minimumWidth: 400
    minimumHeight: 600
    color: AppTheme.scaffoldBackground
    font: ContextExtension.textTheme.bodyMedium

    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.primary: ContextExtension.colorScheme.primary
    Material.accent: ContextExtension.colorScheme.primary
    Material.background: AppTheme.scaffoldBackground
    Material.foreground: ContextExtension.colorScheme.onSurface

    Item {
        id: contentRoot
        objectName: "contentRoot"
        anchors.fill: parent
        LayoutMirroring.enabled: ContextExtension.isRtl
        LayoutMirroring.childrenInherit: true

        StackView {
            id: stack
            objectName: "stack"
            anchors.fill: parent
            initialItem: HomePage {}
        }

        SnackBar {
            id: snackBar
            z: 10
        }
    }

    // A short message at the bottom edge for two seconds, from any screen:
    // ApplicationWindow.window.showSnackBar(text[, background, foreground]).
    function showSnackBar(message, background, foreground) {
        snackBar.show(message, background, foreground)
    }

    // Replaces the whole stack by one screen (used by the screenshot tool
    // and by screens that start over, such as a language change).
    function showScreen(url, properties) {
        stack.clear(StackView.Immediate)
        return stack.push(url, properties || {}, StackView.Immediate)
    }
}
