import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// One hit of the global search: an article in the primary container's
// colours, a book text in the secondary container's, with its kind, its
// title and an extract of its text. A tap anywhere opens it.
AbstractButton {
    id: card
    objectName: "searchResultCard"

    required property int index
    required property bool isPost
    required property string title
    required property string snippet
    required property bool snippetReady
    // The keyboard's place in the list.
    property bool current: false

    signal open()

    readonly property var scheme: ContextExtension.colorScheme
    readonly property color fill: isPost ? scheme.primaryContainer : scheme.secondaryContainer
    readonly property color ink: isPost ? scheme.onPrimaryContainer : scheme.onSecondaryContainer
    readonly property string family: ContextExtension.textTheme.bodyMedium.family

    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: (isPost ? ContextExtension.translate("Article") : ContextExtension.translate("Book content"))
                     + ": " + title
    Accessible.description: snippet
    implicitHeight: column.implicitHeight + 32
    onClicked: card.open()

    background: Rectangle {
        radius: 12
        color: card.down ? Qt.darker(card.fill, 1.06) : card.fill
        border.width: card.current ? 2 : 0
        border.color: card.ink
    }

    contentItem: Item {
        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 8
            RowLayout {
                spacing: 6
                AppIcon {
                    objectName: "searchResultIcon"
                    text: card.isPost ? "\uef42" : "\uea19" // article, menu_book
                    size: 18
                    color: card.ink
                }
                Label {
                    objectName: "searchResultKind"
                    text: card.isPost ? ContextExtension.translate("Article")
                                      : ContextExtension.translate("Book content")
                    font.family: card.family
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: card.ink
                }
            }
            Label {
                objectName: "searchResultTitle"
                Layout.fillWidth: true
                text: card.title
                font.family: card.family
                font.pixelSize: 18
                font.bold: true
                color: card.ink
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft // mirrored in right-to-left
            }
            Label {
                objectName: "searchResultSnippet"
                Layout.fillWidth: true
                // Until the extract is made, its place is kept so the list
                // does not move when it comes.
                // Line breaks of the text would leave the card's three lines
                // half empty: shown as single spaces.
                text: card.snippetReady ? card.snippet.replace(/\s+/g, " ") : " \n \n "
                font.family: card.family
                font.pixelSize: 15
                lineHeight: 1.4
                color: card.ink
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft // mirrored in right-to-left
            }
        }
    }
}
