import QtQuick
import QtQuick.Controls
import Velorin

// The short message bar: fixed at the bottom edge across the whole width
// (not floating), one message at a time, for two seconds. Showing a message
// replaces the one on screen.
Rectangle {
    id: bar
    objectName: "snackBar"

    readonly property int duration: 2000
    readonly property alias text: label.text
    readonly property bool showing: hideTimer.running
    property var _background: undefined
    property var _foreground: undefined

    // Colours are optional: the inverse surface by default.
    function show(message, background, foreground) {
        label.text = message
        _background = background
        _foreground = foreground
        hideTimer.restart()
    }
    function hide() {
        hideTimer.stop()
    }

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    implicitHeight: label.implicitHeight + 28
    visible: showing
    color: _background !== undefined && _background !== null ? _background
                                                                : ContextExtension.colorScheme.inverseSurface

    // Swallows clicks, so nothing under the bar reacts to them.
    MouseArea { anchors.fill: parent }

    Label {
        id: label
        objectName: "snackBarText"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        color: bar._foreground !== undefined && bar._foreground !== null ? bar._foreground
                                                                         : ContextExtension.colorScheme.surface
        font: ContextExtension.textTheme.bodyMedium
    }

    Timer {
        id: hideTimer
        interval: bar.duration
    }
}
