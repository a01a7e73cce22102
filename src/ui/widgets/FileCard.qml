import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// One attachment in the file manager: type icon, title, size or progress,
// and its actions ("View file" or "Download File", or "Cancel download"
// while it downloads, and "Online viewing"; a downloaded file without a
// viewer of ours adds "Open with the system" and "Show in folder").
Pane {
    id: fileCard
    objectName: "fileCard"

    // One entry of FileManagerController.cards.
    property var card: ({})
    signal requestSize()
    signal download()
    signal openLocal()
    signal openOnline()
    signal cancelDownload()
    signal openWithSystem()
    signal showInFolder()

    padding: 0
    topPadding: 4
    bottomPadding: 4
    background: Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: 8
        color: AppTheme.cardColor
        border.width: 1
        border.color: ContextExtension.colorScheme.outlineVariant
    }

    Component.onCompleted: requestSize()

    contentItem: RowLayout {
        spacing: 12
        Item { Layout.preferredWidth: 8 }
        MediaIcon {
            name: forType(fileCard.card.fileType)
            color: colorForType(fileCard.card.fileType)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 4
            Label {
                objectName: "fileCardTitle"
                Layout.fillWidth: true
                text: fileCard.card.title || ""
                // The start edge of the layout, whatever the title's script.
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                color: ContextExtension.colorScheme.onSurface
                font: ContextExtension.textTheme.bodyLarge
            }
            Label {
                objectName: "fileCardSize"
                visible: !fileCard.card.downloading
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: fileCard.card.sizeText || ""
                color: ContextExtension.colorScheme.onSurfaceVariant
                font: ContextExtension.textTheme.bodySmall
            }
            ProgressBar {
                objectName: "fileCardProgress"
                Layout.fillWidth: true
                visible: !!fileCard.card.downloading
                // No announced length: the bar only shows that bytes move.
                indeterminate: (fileCard.card.progress ?? -1) < 0
                value: Math.max(0, fileCard.card.progress ?? 0)
            }
        }
        ToolButton {
            objectName: "viewFileButton"
            Accessible.name: ContextExtension.translate("View file")
            visible: !!fileCard.card.isLocal
            ToolTip.visible: hovered
            ToolTip.text: ContextExtension.translate("View file")
            contentItem: MediaIcon { name: "open_in_new"; color: ContextExtension.colorScheme.primary }
            FocusMark {}
            onClicked: fileCard.openLocal()
        }
        ToolButton {
            objectName: "downloadFileButton"
            Accessible.name: ContextExtension.translate("Download File")
            visible: !fileCard.card.isLocal && !fileCard.card.downloading
            ToolTip.visible: hovered
            ToolTip.text: ContextExtension.translate("Download File")
            contentItem: MediaIcon { name: "download"; color: ContextExtension.colorScheme.primary }
            FocusMark {}
            onClicked: fileCard.download()
        }
        ToolButton {
            objectName: "cancelDownloadButton"
            Accessible.name: ContextExtension.translate("Cancel download")
            visible: !!fileCard.card.downloading
            ToolTip.visible: hovered
            ToolTip.text: ContextExtension.translate("Cancel download")
            contentItem: MediaIcon { name: "close"; color: ContextExtension.colorScheme.primary }
            FocusMark {}
            onClicked: fileCard.cancelDownload()
        }
        ToolButton {
            objectName: "openWithSystemButton"
            Accessible.name: ContextExtension.translate("Open with the system")
            visible: !!fileCard.card.canOpenWithSystem
            ToolTip.visible: hovered
            ToolTip.text: ContextExtension.translate("Open with the system")
            contentItem: MediaIcon { name: "launch"; color: ContextExtension.colorScheme.primary }
            FocusMark {}
            onClicked: fileCard.openWithSystem()
        }
        ToolButton {
            objectName: "showInFolderButton"
            Accessible.name: ContextExtension.translate("Show in folder")
            visible: !!fileCard.card.canShowInFolder
            ToolTip.visible: hovered
            ToolTip.text: ContextExtension.translate("Show in folder")
            contentItem: MediaIcon { name: "folder_open"; color: ContextExtension.colorScheme.primary }
            FocusMark {}
            onClicked: fileCard.showInFolder()
        }
        ToolButton {
            objectName: "onlineViewingButton"
            Accessible.name: ContextExtension.translate("Online viewing")
            ToolTip.visible: hovered
            ToolTip.text: ContextExtension.translate("Online viewing")
            contentItem: MediaIcon { name: "visibility"; color: ContextExtension.colorScheme.primary }
            FocusMark {}
            onClicked: fileCard.openOnline()
        }
        Item { Layout.preferredWidth: 4 }
    }
}
