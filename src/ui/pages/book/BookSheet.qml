import QtQuick
import QtQuick.Controls
import Velorin

// A modal bottom sheet inside the book reader: a scrim that closes it and
// a panel that slides up with rounded top corners. Its height is fixed
// (`panelHeight`) or follows its content.
Item {
    id: sheet

    property bool opened: false
    // > 0: a fixed height; otherwise the content's implicit height.
    property real panelHeight: 0
    property real padding: 16
    default property alias content: holder.data
    readonly property alias panel: panel
    signal closed()

    function open() { opened = true }
    function close() {
        if (!opened)
            return
        opened = false
        closed()
    }

    anchors.fill: parent
    z: 100
    visible: opened || panel.y < height

    Rectangle {
        anchors.fill: parent
        color: ContextExtension.withOpacity(ContextExtension.colorScheme.scrim, 0.32)
        opacity: sheet.opened ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        MouseArea {
            anchors.fill: parent
            enabled: sheet.opened
            onClicked: sheet.close()
        }
    }

    Rectangle {
        id: panel
        width: parent.width
        height: Math.min(parent.height, sheet.panelHeight > 0 ? sheet.panelHeight
                                                             : holder.childrenRect.height + 2 * sheet.padding)
        y: sheet.opened ? parent.height - height : parent.height
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        color: AppTheme.scaffoldBackground
        radius: 20
        // Square bottom corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: parent.color
        }
        // Taps on the sheet stay on the sheet.
        MouseArea { anchors.fill: parent }
        Item {
            id: holder
            anchors.fill: parent
            anchors.margins: sheet.padding
        }
    }
}
