import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// The attachments of a post or a book, grouped by type in collapsible
// sections; each card downloads, opens the downloaded copy or views the
// file online. The state lives in FileManagerController.
Item {
    id: root
    objectName: "fileManagerWidget"

    // Maps with "Id", "PostId", "DisplayOrder", "Title", "UrlAddress".
    property var files: []
    readonly property alias controller: controller

    function expandAll() { controller.expandAll() }

    // Opening or closing a group makes the sections anew; the group whose
    // row had the keyboard takes it back, so Tab goes on into its cards.
    property string _refocusGroup: ""

    FileManagerController {
        id: controller
        files: root.files
        onOpenViewer: (page, properties) => {
            const win = root.ApplicationWindow.window
            if (win && win.stack)
                win.stack.push("qrc:/qt/qml/Velorin/" + page, properties)
        }
        // The window's message bar, at the bottom edge for two seconds.
        onShowMessage: text => {
            const win = root.ApplicationWindow.window
            if (win && win.showSnackBar)
                win.showSnackBar(text)
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: sections.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: sections
            width: flick.width

            Repeater {
                model: controller.groups
                delegate: Column {
                    id: section
                    required property var modelData
                    width: sections.width

                    ItemDelegate {
                        objectName: "fileGroupHeader_" + section.modelData.type
                        text: section.modelData.name
                        Accessible.name: section.modelData.name + " " + section.modelData.countText
                        Accessible.role: Accessible.Button
                        focusPolicy: Qt.StrongFocus
                        width: parent.width
                        height: 56
                        onClicked: {
                            root._refocusGroup = activeFocus ? section.modelData.type : ""
                            controller.toggleGroup(section.modelData.type)
                        }
                        Component.onCompleted: {
                            if (root._refocusGroup === section.modelData.type) {
                                root._refocusGroup = ""
                                forceActiveFocus(Qt.TabFocusReason)
                            }
                        }
                        // A ring inside the row (the style's tint alone is faint).
                        FocusMark { anchors.margins: 2 }
                        contentItem: RowLayout {
                            spacing: 12
                            MediaIcon {
                                name: forType(section.modelData.type)
                                color: colorForType(section.modelData.type)
                            }
                            Label {
                                text: section.modelData.name
                                font.pixelSize: 14
                                font.bold: true
                                color: ContextExtension.colorScheme.onSurface
                            }
                            Label {
                                objectName: "fileGroupCount"
                                text: section.modelData.countText
                                font.pixelSize: 14
                                color: ContextExtension.colorScheme.onSurfaceVariant
                            }
                            Item { Layout.fillWidth: true }
                            ToolButton {
                                objectName: "downloadAllButton"
                                // The ring when the keyboard is on it (the style's ripple is faint).
                                FocusMark { }
                                Accessible.name: ContextExtension.translate("Download all")
                                Accessible.role: Accessible.Button
                                ToolTip.visible: hovered
                                ToolTip.text: ContextExtension.translate("Download all")
                                contentItem: MediaIcon {
                                    name: "download"
                                    color: ContextExtension.colorScheme.primary
                                }
                                onClicked: controller.downloadAllFiles(section.modelData.type)
                            }
                        }
                    }

                    Repeater {
                        model: section.modelData.expanded ? section.modelData.indices : []
                        delegate: FileCard {
                            required property var modelData
                            width: section.width
                            card: controller.cards[modelData] || ({})
                            onRequestSize: controller.requestSize(modelData)
                            onDownload: controller.downloadFile(modelData)
                            onOpenLocal: controller.openFile(modelData)
                            onOpenOnline: controller.openOnline(modelData)
                            onCancelDownload: controller.cancelDownload(modelData)
                            onOpenWithSystem: controller.openWithSystem(modelData)
                            onShowInFolder: controller.showInFolder(modelData)
                        }
                    }
                }
            }
        }
    }
}
