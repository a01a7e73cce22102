import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// One history or bookmark entry: the page's icon, title, subtitle, saved
// scroll position and time; bookmark (history only) and delete buttons. A
// tap, Return or Space on the card reopens the page.
FocusScope {
    id: card
    objectName: "pageStateCard"

    required property int index
    required property string pageType
    required property string title
    required property string subtitle
    required property bool hasSubtitle
    required property string scrollText
    required property string timeText
    required property string iconName
    required property string iconLetter
    // Whether the card stands in the bookmark list (then it cannot be
    // bookmarked again).
    property bool inBookmarks: false

    signal open()
    signal remove()
    signal bookmark()

    readonly property var scheme: ContextExtension.colorScheme
    readonly property string family: ContextExtension.textTheme.bodyMedium.family

    implicitHeight: row.implicitHeight + 24 + 8
    activeFocusOnTab: true
    // The arrow keys stop at the card, not at its buttons (Tab reaches those).
    readonly property bool arrowStop: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: timeText
    Accessible.onPressAction: card.open()
    Keys.onReturnPressed: card.open()
    Keys.onEnterPressed: card.open()
    Keys.onSpacePressed: card.open()

    Rectangle {
        id: box
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        radius: 12
        color: tap.containsMouse ? Qt.tint(AppTheme.cardColor, ContextExtension.withOpacity(card.scheme.primary, 0.06))
                                 : AppTheme.cardColor
        border.width: card.activeFocus ? 2 : 1
        border.color: card.activeFocus ? card.scheme.primary : card.scheme.outlineVariant

        MouseArea {
            id: tap
            objectName: "pageStateCardTap"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card.open()
        }

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                width: 40
                height: 40
                radius: 20
                color: card.scheme.primaryContainer
                AppIcon {
                    objectName: "pageStateIcon"
                    anchors.centerIn: parent
                    visible: card.iconName !== ""
                    name: card.iconName
                    color: card.scheme.onPrimaryContainer
                }
                Text {
                    objectName: "pageStateLetter"
                    anchors.centerIn: parent
                    visible: card.iconName === ""
                    text: card.iconLetter
                    font.family: card.family
                    font.pixelSize: 18
                    color: card.scheme.onPrimaryContainer
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    Layout.fillWidth: true
                    text: card.title
                    font.family: card.family
                    font.pixelSize: 16
                    color: card.scheme.onSurface
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    Layout.fillWidth: true
                    visible: card.hasSubtitle
                    // An empty subtitle keeps its (empty) line.
                    text: card.subtitle === "" ? " " : card.subtitle
                    font.family: card.family
                    font.pixelSize: 14
                    color: card.scheme.onSurface
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Item { implicitHeight: 4 }
                Text {
                    objectName: "pageStateScroll"
                    Layout.fillWidth: true
                    text: ContextExtension.translate("Scroll position") + ": " + card.scrollText
                    font.family: card.family
                    font.pixelSize: 12
                    color: card.scheme.onSurfaceVariant
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    objectName: "pageStateTime"
                    Layout.fillWidth: true
                    text: ContextExtension.translate("Time") + ": " + card.timeText
                    font.family: card.family
                    font.pixelSize: 12
                    color: card.scheme.onSurfaceVariant
                    horizontalAlignment: Text.AlignLeft
                }
            }

            Row {
                Layout.alignment: Qt.AlignVCenter
                AppBarAction {
                    objectName: "pageStateBookmark"
                    visible: !card.inBookmarks
                    iconName: "bookmark_add"
                    iconColor: card.scheme.onSurfaceVariant
                    iconSize: 20
                    label: ContextExtension.translate("Add to bookmarks")
                    onClicked: card.bookmark()
                }
                AppBarAction {
                    objectName: "pageStateDelete"
                    iconName: "delete_outline"
                    iconColor: card.scheme.onSurfaceVariant
                    iconSize: 20
                    label: ContextExtension.translate("Delete")
                    onClicked: card.remove()
                }
            }
        }
    }
}
