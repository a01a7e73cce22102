import QtQuick
import QtQuick.Controls
import Velorin

// An icon button of an app bar, named for screen readers and with its name
// as the tooltip.
ToolButton {
    id: action

    property string iconName
    property string label
    property bool mirrorInRtl: false
    property real iconSize: 24
    property color iconColor: AppTheme.appBarForeground

    contentItem: AppIcon {
        name: action.iconName
        size: action.iconSize
        mirrorInRtl: action.mirrorInRtl
        color: action.iconColor
    }
    Accessible.name: label
    ToolTip.text: label
    ToolTip.visible: hovered && label !== ""
    ToolTip.delay: 600
    // The ring when the keyboard is on it (the style's ripple is faint).
    FocusMark { }
}
