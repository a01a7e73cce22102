import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velorin

// A gallery page for an attachment that is not a picture: its type's icon,
// its name and "Open" (the viewer of its type, or the system's program for
// a downloaded file without one).
Item {
    id: filePage
    objectName: "galleryFilePage"

    required property var controller
    required property int index
    readonly property string fileType: controller.entryType(index)
    readonly property bool canOpen: { controller.revision; return controller.canOpen(index) }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 96, 480)
        spacing: 16

        MediaIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: forType(filePage.fileType)
            color: colorForType(filePage.fileType)
            size: 96
        }
        Label {
            objectName: "galleryFileName"
            width: parent.width
            text: { filePage.controller.revision; return filePage.controller.entryName(filePage.index) }
            color: "white"
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Button {
            id: openButton
            objectName: "galleryOpenButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: filePage.canOpen
            text: ContextExtension.translate("Open")
            Accessible.name: text
            leftPadding: 24
            rightPadding: 24
            // Light on the gallery's black, in both themes.
            contentItem: Label {
                text: openButton.text
                color: "#0D2A4A"
                font.pixelSize: 15
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 40
                radius: 20
                color: openButton.down ? "#64B5F6" : "#90CAF9"
                FocusMark { control: openButton }
            }
            onClicked: filePage.controller.openEntry(filePage.index)
        }
    }
}
