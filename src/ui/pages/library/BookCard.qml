import QtQuick
import QtQuick.Controls
import Velorin

// One book of a library grid: the cover in a rounded card (the only part
// that reacts to taps), then the title, bold, at most two lines.
Item {
    id: card
    objectName: "bookCard"

    property string bookId
    property string title
    property string coverAddress: ""
    property real cardWidth: 170
    property int titleLines: 2
    signal tapped()

    readonly property alias cover: cover
    readonly property var scheme: ContextExtension.colorScheme

    implicitWidth: cardWidth
    implicitHeight: cardWidth / 0.7

    Rectangle {
        id: coverBox
        objectName: "bookCover"
        width: parent.width
        height: Math.max(40, parent.height - 6 - titleText.height)
        radius: 8
        clip: true
        color: "#E6E6E6"
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: card.title
        Accessible.onPressAction: card.tapped()
        Keys.onReturnPressed: card.tapped()
        Keys.onEnterPressed: card.tapped()
        Keys.onSpacePressed: card.tapped()
        border.width: activeFocus ? 2 : 0
        border.color: card.scheme.primary

        // The placeholder, under the cover until it is ready.
        Image {
            objectName: "bookCoverPlaceholder"
            anchors.centerIn: parent
            visible: cover.status !== BookCoverItem.Ready
            width: 68
            height: implicitWidth > 0 ? 68 * implicitHeight / implicitWidth : 68
            source: "qrc:/assets/images/book-cover.svg"
            sourceSize.width: 136
            fillMode: Image.PreserveAspectFit
        }
        BookCoverItem {
            id: cover
            anchors.fill: parent
            bookId: card.bookId
            url: card.coverAddress
            visible: status === BookCoverItem.Ready
        }
        // Rounded corners over the cover.
        RoundedCornerMask {
            anchors.fill: parent
            radius: 8
            color: AppTheme.scaffoldBackground
            visible: cover.visible
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.tapped()
        }
    }

    Text {
        id: titleText
        objectName: "bookCardTitle"
        anchors.top: coverBox.bottom
        anchors.topMargin: 6
        width: parent.width
        height: Math.min(implicitHeight, 40)
        text: card.title
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: card.titleLines
        elide: Text.ElideRight
        clip: true
        font.family: ContextExtension.textTheme.bodyMedium.family
        font.pixelSize: 14
        font.bold: true
        lineHeightMode: Text.FixedHeight
        lineHeight: 19
        color: card.scheme.onSurface
    }
}
