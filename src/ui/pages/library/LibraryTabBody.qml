import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// One tab of the library: the list of its entries (authors or categories),
// or the grid of the picked entry's books under a bar with a back arrow.
Item {
    id: body

    property var entries: []
    property string icon: "\ue7fd" // person
    property bool showingBooks: false
    property string selectedName
    property var books: []
    property int columns: 2
    readonly property alias grid: grid
    readonly property alias list: list
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string bodyFamily: ContextExtension.textTheme.bodyMedium.family

    signal entryPicked(int index)
    signal backFromBooks()
    signal bookPicked(int id)

    ListView {
        id: list
        objectName: "libraryEntries"
        anchors.fill: parent
        visible: !body.showingBooks
        clip: true
        topMargin: 8
        bottomMargin: 8
        spacing: 4
        // The arrow keys go from entry to entry at the window (the view
        // would only move its current index).
        keyNavigationEnabled: false
        model: body.entries
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            id: entry
            required property var modelData
            required property int index
            objectName: "libraryEntry"
            x: 8
            width: ListView.view.width - 16
            height: 64
            focusPolicy: Qt.StrongFocus
            Accessible.name: modelData.name
            background: Rectangle {
                radius: 12
                color: entry.hovered || entry.activeFocus ? ContextExtension.withOpacity(body.scheme.primary, 0.08)
                                                           : body.scheme.surface
                border.width: entry.activeFocus ? 2 : 0
                border.color: body.scheme.primary
            }
            contentItem: RowLayout {
                spacing: 16
                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 20
                    color: ContextExtension.withOpacity(body.scheme.primary, 0.15)
                    AppIcon {
                        anchors.centerIn: parent
                        text: body.icon
                        size: 24
                        color: body.scheme.primary
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: entry.modelData.name
                    font.family: body.bodyFamily
                    font.pixelSize: 16
                    font.bold: true
                    color: body.scheme.onSurface
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
            onClicked: body.entryPicked(index)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: body.showingBooks
        spacing: 0

        RowLayout {
            objectName: "booksBar"
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 8
            ToolButton {
                objectName: "booksBack"
                Accessible.name: ContextExtension.translate("Back")
                contentItem: AppIcon { name: "arrow_back"; size: 24; mirrorInRtl: true; color: body.scheme.onSurface }
                onClicked: body.backFromBooks()
            }
            Text {
                objectName: "booksTitle"
                Layout.fillWidth: true
                text: body.selectedName
                font.family: body.bodyFamily
                font.pixelSize: 18
                font.bold: true
                color: body.scheme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }

        GridView {
            id: grid
            objectName: "bookGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            leftMargin: 8
            rightMargin: 8
            topMargin: 8
            bottomMargin: 8
            readonly property int columns: Math.max(1, body.columns)
            // 12 between cards; each card 0.7 as wide as it is high.
            cellWidth: Math.floor((width - 16) / columns)
            readonly property real cardWidth: cellWidth - 12
            cellHeight: cardWidth / 0.7 + 12
            keyNavigationEnabled: false
            model: body.showingBooks ? body.books : []
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                required property var modelData
                width: grid.cellWidth
                height: grid.cellHeight
                BookCard {
                    x: 6
                    y: 6
                    width: grid.cardWidth
                    height: grid.cardWidth / 0.7
                    cardWidth: grid.cardWidth
                    bookId: modelData.bookId
                    title: modelData.name
                    coverAddress: modelData.urlAddress
                    titleLines: 2
                    onTapped: body.bookPicked(modelData.id)
                }
            }
        }
    }
}
