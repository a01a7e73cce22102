import QtQuick
import QtQuick.Controls
import Velorin

// Styled pieces shown as selectable, justified rich text. Link runs show
// the pointing hand and open through launchURL; image blocks and link chips
// sit over the paragraphs the renderer reserved for them.
Item {
    id: root
    objectName: "styledText"

    // QList<StyledPiece> from a controller.
    property var pieces
    property color textColor: ContextExtension.colorScheme.onSurfaceVariant || ContextExtension.colorScheme.onSurface
    property font font: ContextExtension.textTheme.bodyLarge
    readonly property alias textEdit: body
    readonly property alias renderer: renderer
    readonly property real bodySize: ContextExtension.textTheme.bodyMedium.pixelSize > 0
                                     ? ContextExtension.textTheme.bodyMedium.pixelSize : 16

    // A feed address was tapped: the screen shows the feed.
    signal feedRequested(string url)
    signal footnoteTapped(int number, string text)

    // The vertical position of an anchor's key inside this item; -1 when
    // the key was not placed.
    function anchorY(key) {
        const position = renderer.anchorPosition(key)
        return position < 0 ? -1 : body.positionToRectangle(position).y
    }

    implicitHeight: body.implicitHeight

    TextEdit {
        id: body
        objectName: "styledTextEdit"
        width: root.width
        readOnly: true
        selectByMouse: true
        persistentSelection: true
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignJustify
        textFormat: TextEdit.RichText
        color: root.textColor
        selectionColor: ContextExtension.withOpacity(ContextExtension.colorScheme.primary, 0.35)
        selectedTextColor: ContextExtension.colorScheme.onSurface
        font: root.font
        onLinkActivated: (link) => renderer.activate(link)

        HoverHandler {
            cursorShape: body.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }

    StyledTextRenderer {
        id: renderer
        textEdit: body
        pieces: root.pieces
        onFeedRequested: (url) => root.feedRequested(url)
        onFootnoteTapped: (number, text) => root.footnoteTapped(number, text)
    }

    Repeater {
        model: renderer.embeds
        delegate: Item {
            id: embed
            required property var modelData
            x: 0
            width: body.width
            height: modelData.height
            // Re-read after every change of the document or its width.
            // Long texts are written in parts: a block appears once its
            // paragraph is in the document.
            visible: modelData.position <= body.length
            y: renderer.revision >= 0 && body.width > 0 && body.contentHeight > 0 && visible
               ? body.positionToRectangle(modelData.position).y : 0

            Loader {
                anchors.fill: parent
                sourceComponent: embed.modelData.kind === "image" ? imageBlock : linkChip
                property var embedData: embed.modelData
            }
        }
    }

    Component {
        id: imageBlock
        Item {
            CachedImageWidget {
                objectName: "inlineImage"
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                url: parent.parent.embedData.url
                requestedWidth: Infinity
                requestedHeight: 150
                placeholder: Rectangle {
                    color: "#E0E0E0"
                    AppIcon {
                        anchors.centerIn: parent
                        name: "image"
                        size: 32
                        color: "#9E9E9E"
                    }
                }
                errorWidget: Rectangle {
                    color: "#E0E0E0"
                    Column {
                        anchors.centerIn: parent
                        spacing: 4
                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "broken_image"
                            size: 32
                            color: "#9E9E9E"
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "خطا در بارگذاری تصویر"
                            color: "#616161"
                            font.family: root.font.family
                            font.pixelSize: root.bodySize - 1
                        }
                    }
                }
            }
        }
    }

    Component {
        id: linkChip
        Item {
            id: chipHost
            readonly property var embedData: parent.embedData
            Rectangle {
                objectName: "linkChip"
                anchors.verticalCenter: parent.verticalCenter
                // At the start of the line in the direction of its paragraph.
                x: chipHost.embedData.rightToLeft ? parent.width - width : 0
                LayoutMirroring.enabled: chipHost.embedData.rightToLeft
                LayoutMirroring.childrenInherit: true
                width: Math.min(parent.width, chipRow.implicitWidth + 24)
                height: parent.height - 8
                radius: 6
                border.width: 1
                border.color: ContextExtension.colorScheme.primary
                color: ContextExtension.withOpacity(ContextExtension.colorScheme.primary, 0.1)

                Row {
                    id: chipRow
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    anchors.topMargin: 6
                    anchors.bottomMargin: 6
                    spacing: 6
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\ue157" // link
                        size: root.bodySize
                        color: ContextExtension.colorScheme.primary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, chipHost.width - 24 - root.bodySize - 6)
                        text: chipHost.embedData.hasUrl ? chipHost.embedData.url : "لینک"
                        elide: Text.ElideRight
                        font.family: root.font.family
                        font.pixelSize: root.bodySize - 1
                        font.underline: true
                        color: ContextExtension.colorScheme.primary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: renderer.openUrl(chipHost.embedData.url)
                }
            }
        }
    }
}
