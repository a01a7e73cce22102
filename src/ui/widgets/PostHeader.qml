import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// The header strip of the post reader (and the prayer-book topic reader):
// back, the title, and the attachments and copy actions when flagged.
Item {
    id: header
    objectName: "postHeader"

    property string title
    property bool hasAttachments: false
    property bool canCopy: false
    // One line (back, title, actions) while the text is read.
    property bool compact: false
    // More action buttons of the caller's, placed before the copy button.
    property alias extraActions: extraActions.data
    signal back()
    signal attachments()
    signal copy()

    implicitHeight: box.implicitHeight

    SoftShadow {
        anchors.fill: box
        radius: 30
        offsetY: 2
        blur: 10
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    Rectangle {
        id: box
        width: parent.width
        implicitHeight: content.implicitHeight + 20
        color: ContextExtension.colorScheme.onTertiary || ContextExtension.colorScheme.onSecondary
        radius: 30
        // Square upper corners: the top half is covered by a plain box.
        Rectangle {
            width: parent.width
            height: parent.radius
            color: parent.color
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 10
            spacing: 0

            Item {
                visible: !header.compact
                Layout.fillWidth: true
                implicitHeight: backButton.implicitHeight
                // On the side the reading starts from, pointing outwards.
                ToolButton {
                    id: backButton
                    objectName: "postHeaderBack"
                    // The ring when the keyboard is on it (the style's ripple is faint).
                    FocusMark { }
                    anchors.left: parent.left
                    Accessible.name: ContextExtension.translate("Back")
                    contentItem: AppIcon { name: "arrow_back"; size: 28; mirrorInRtl: true
                                           color: ContextExtension.colorScheme.onSurface }
                    onClicked: header.back()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                ToolButton {
                    objectName: "postHeaderBackCompact"
                    visible: header.compact
                    FocusMark { }
                    Accessible.name: ContextExtension.translate("Back")
                    contentItem: AppIcon { name: "arrow_back"; size: 28; mirrorInRtl: true
                                           color: ContextExtension.colorScheme.onSurface }
                    onClicked: header.back()
                }
                Item { implicitWidth: header.compact ? 4 : 16 }
                Label {
                    objectName: "postHeaderTitle"
                    Layout.fillWidth: true
                    text: header.title
                    font.family: ContextExtension.textTheme.bodyLarge.family
                    font.pixelSize: 18
                    font.bold: true
                    maximumLineCount: header.compact ? 1 : 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    color: ContextExtension.colorScheme.onSurface
                }
                ToolButton {
                    objectName: "postHeaderAttachments"
                    // The ring when the keyboard is on it (the style's ripple is faint).
                    FocusMark { }
                    visible: header.hasAttachments
                    Accessible.name: ContextExtension.translate("Attachments")
                    Accessible.role: Accessible.Button
                    contentItem: AppIcon { text: "\ue226"; size: 28 // attach_file
                                           color: ContextExtension.colorScheme.onSurface }
                    onClicked: header.attachments()
                }
                Row {
                    id: extraActions
                }
                ToolButton {
                    objectName: "postHeaderCopy"
                    // The ring when the keyboard is on it (the style's ripple is faint).
                    FocusMark { }
                    visible: header.canCopy
                    Accessible.name: ContextExtension.translate("Copy the text")
                    Accessible.role: Accessible.Button
                    contentItem: AppIcon { text: "\ue14d"; size: 22 // content_copy
                                           color: ContextExtension.colorScheme.onSurface }
                    onClicked: header.copy()
                }
            }
        }
    }
}
