import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// The file manager in a bottom-sheet panel: drag handle, the title
// "Attachments" with a close button, a divider, and the list. The host
// places it in its own page, so viewers pushed on the stack cover it and
// closing a viewer finds it unchanged.
Rectangle {
    id: sheet
    objectName: "fileManagerModal"

    property var files: []
    readonly property alias fileManager: fileManager
    signal closeRequested()

    function expandAll() { fileManager.expandAll() }

    color: AppTheme.scaffoldBackground
    radius: 16
    // Only the upper corners are curved.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: sheet.radius
        color: sheet.color
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "dragHandle"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            Layout.bottomMargin: 6
            width: 40
            height: 5
            radius: 2.5
            color: "#E0E0E0"
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Label {
                Layout.fillWidth: true
                text: ContextExtension.translate("Attachments")
                font.pixelSize: 18
                font.bold: true
                font.family: ContextExtension.textTheme.titleLarge.family
                color: ContextExtension.colorScheme.onSurface
            }
            ToolButton {
                objectName: "closeSheetButton"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark {}
                Accessible.name: ContextExtension.translate("Close")
                contentItem: MediaIcon { name: "close"; size: 20; color: ContextExtension.colorScheme.onSurface }
                onClicked: sheet.closeRequested()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: ContextExtension.colorScheme.outlineVariant
        }
        FileManagerWidget {
            id: fileManager
            Layout.fillWidth: true
            Layout.fillHeight: true
            files: sheet.files
        }
    }
}
