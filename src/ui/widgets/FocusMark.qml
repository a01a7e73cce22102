import QtQuick
import Velorin

// The mark of the control that has the keyboard's focus: a ring in the
// primary colour around it, in both themes. Put it in a control's
// background (it fills its parent), or in any focusable item:
//     background: Rectangle { ...; FocusMark { control: card } }
Rectangle {
    objectName: "focusMark"
    // The control whose focus it shows: controls show it for focus from the
    // keyboard only (visualFocus), plain items whenever they have it.
    property Item control: parent
    readonly property bool shown: !!control && (control.visualFocus !== undefined ? control.visualFocus
                                                                                 : control.activeFocus)
    anchors.fill: parent
    anchors.margins: -1
    z: 100
    radius: parent && parent.radius !== undefined ? parent.radius + 1 : 4
    color: "transparent"
    border.width: 2
    border.color: ContextExtension.colorScheme.primary
    visible: shown
}
