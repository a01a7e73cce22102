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
        // Keys that no control takes come up to here (see keys below).
        focus: true

        StackView {
            id: stack
            objectName: "stack"
            anchors.fill: parent
            initialItem: HomePage {}
            // The screen on top takes the keyboard, so Tab starts in it.
            onCurrentItemChanged: if (currentItem) Qt.callLater(app._focusTop)
        }

        Keys.onPressed: (event) => app._onKey(event)

        SnackBar {
            id: snackBar
            z: 10
        }
    }

    // Also the mouse's back button, anywhere in the window.
    BackNavigator {
        id: backNavigator
        window: app
        onBackRequested: app.goBack()
    }
    SettingsController { id: textSize }

    // Back, from the keyboard (Escape, Alt+Left, Backspace outside a text
    // field), the mouse's back button or a screen: the top-most popup
    // closes first, then the screen on top may handle it (a screen's
    // `back()` returning true: its sheet closed, full screen ended), then
    // the screen is popped. The first screen ignores it. False when
    // nothing happened.
    function goBack() {
        if (backNavigator.closeTopPopup())
            return true
        const top = stack.currentItem
        if (top && typeof top.back === "function" && top.back())
            return true
        // Also during the opening transition: the user goes back at once.
        if (stack.depth > 1) {
            stack.pop()
            return true
        }
        return false
    }
    // Back from the keyboard gives the screen below its focus back as if
    // tabbed to, so the card or row the user left from shows its mark.
    property int _nextFocusReason: Qt.OtherFocusReason
    function _focusTop() {
        const top = stack.currentItem
        const reason = _nextFocusReason
        _nextFocusReason = Qt.OtherFocusReason
        if (top && !top.activeFocus)
            top.forceActiveFocus(reason)
        // The screen may have taken the focus back already, as the one
        // above went away: the control that has it is marked all the same.
        const focused = app.activeFocusItem
        if (reason === Qt.TabFocusReason && focused && focused.focusReason !== undefined)
            focused.focusReason = reason
    }
    // Opens a screen from anywhere unless it is already on top.
    function openScreen(url, objectName) {
        if (stack.currentItem && stack.currentItem.objectName === objectName)
            return stack.currentItem
        return stack.push(url)
    }
    // Return on a focused control does what Space (or a click) does: a
    // button is clicked (a check or radio button toggled first), an item of
    // our own with a click() function runs it.
    function _activate(item) {
        if (!item || !item.enabled)
            return false
        if (typeof item.click === "function") {
            item.click()
            return true
        }
        if (typeof item.clicked === "function" && item.checkable !== undefined) {
            if (item.checkable && !(item.checked && item.autoExclusive))
                item.toggle()
            item.clicked()
            return true
        }
        return false
    }
    function _onKey(event) {
        const mods = event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier | Qt.MetaModifier)
        const top = stack.currentItem
        let handled = true
        if ((event.key === Qt.Key_Escape && mods === 0) || event.key === Qt.Key_Back
                || (event.key === Qt.Key_Left && mods === Qt.AltModifier)
                || (event.key === Qt.Key_Backspace && mods === 0)) {
            const before = stack.currentItem
            handled = goBack()
            if (stack.currentItem !== before)
                _nextFocusReason = Qt.TabFocusReason
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && mods === 0
                   && app._activate(app.activeFocusItem)) {
            // Return activated the focused button, tile, row or link.
        } else if (mods === 0 && (event.key === Qt.Key_Left || event.key === Qt.Key_Right
                                  || event.key === Qt.Key_Up || event.key === Qt.Key_Down)) {
            // Arrows no control took: to the neighbouring tile, row or card.
            const next = backNavigator.neighbour(app.activeFocusItem, event.key)
            if (next) {
                next.forceActiveFocus(Qt.TabFocusReason)
                backNavigator.reveal(next)
            }
            handled = !!next
        } else if (event.key === Qt.Key_Comma && mods === Qt.ControlModifier) {
            openScreen("qrc:/qt/qml/Velorin/SettingsScreen.qml", "settingsScreen")
        } else if (event.key === Qt.Key_H && mods === Qt.ControlModifier
                   && backNavigator.resourceExists("qrc:/qt/qml/Velorin/HistoryBookmarkScreen.qml")) {
            openScreen("qrc:/qt/qml/Velorin/HistoryBookmarkScreen.qml", "historyBookmarkScreen")
        } else if ((mods & Qt.ControlModifier) && !(top && top.handlesZoomKeys === true)
                   && (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal)) {
            textSize.stepFontSize(1)
        } else if (mods === Qt.ControlModifier && !(top && top.handlesZoomKeys === true)
                   && event.key === Qt.Key_Minus) {
            textSize.stepFontSize(-1)
        } else if (mods === Qt.ControlModifier && !(top && top.handlesZoomKeys === true)
                   && event.key === Qt.Key_0) {
            textSize.stepFontSize(0)
        } else {
            handled = false
        }
        event.accepted = handled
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
