import QtQuick
import QtQuick.Controls
import Velorin

// The branded header strip of the category, library, book and prayer-book
// screens: a back arrow, the caller's picture view and the title, with an
// optional search button.
Item {
    id: header
    objectName: "categoryHeader"

    property string title
    // The picture view, built by the caller.
    property Component image
    // Run by the back button; without one, the current screen closes.
    property var backAction: null
    property var searchAction: null
    property bool showSearch: false
    // One line (back, title, search) while a reader's text is read.
    property bool compact: false

    readonly property var colors: ContextExtension.appColors

    signal backClicked()

    implicitHeight: content.implicitHeight + 2 * content.anchors.margins

    function goBack() {
        header.backClicked()
        if (backAction) {
            backAction()
            return
        }
        // The nearest screen in a stack closes.
        let item = header
        while (item && !(item.StackView && item.StackView.view))
            item = item.parent
        if (item && item.StackView.view.depth > 1)
            item.StackView.view.pop()
    }

    SoftShadow {
        anchors.fill: box
        radius: 30
        color: ContextExtension.withOpacity(header.colors.gradientEnd, 0.30)
        offsetY: 5
        blur: 10
        spread: 2
    }

    // Square top corners, bottom corners curved with radius 30.
    Item {
        id: box
        anchors.fill: parent
        clip: true
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: -30
            radius: 30
            color: header.colors.headerBackground
        }
    }

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: header.compact ? 8 : 20
        spacing: 10

        // Where reading starts (the right in Persian and Arabic), pointing
        // that way, as in every other header.
        ToolButton {
            objectName: "categoryHeaderBack"
            visible: !header.compact
            // The ring when the keyboard is on it (the style's ripple is faint).
            FocusMark { border.color: header.colors.headerForeground } // the header is the primary colour
            anchors.left: parent.left
            width: 44
            height: 44
            padding: 8
            contentItem: AppIcon {
                name: "arrow_back"
                size: 28
                mirrorInRtl: true
                color: header.colors.headerForeground
            }
            Accessible.name: ContextExtension.translate("Back")
            onClicked: header.goBack()
        }

        Row {
            width: parent.width
            spacing: 16
            ToolButton {
                id: compactBack
                objectName: "categoryHeaderBackCompact"
                visible: header.compact
                FocusMark { border.color: header.colors.headerForeground }
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 44
                padding: 8
                contentItem: AppIcon { name: "arrow_back"; size: 28; mirrorInRtl: true
                                       color: header.colors.headerForeground }
                Accessible.name: ContextExtension.translate("Back")
                onClicked: header.goBack()
            }
            Loader {
                id: imageLoader
                visible: !header.compact
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: header.image
            }
            Text {
                objectName: "categoryHeaderTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (imageLoader.visible ? imageLoader.width + 16 : 0)
                       - (compactBack.visible ? compactBack.width + 16 : 0)
                       - (searchButton.visible ? searchButton.width + 16 : 0)
                text: header.title
                font.family: ContextExtension.textTheme.bodyMedium.family
                font.pixelSize: 20
                font.bold: true
                color: header.colors.headerForeground
                maximumLineCount: header.compact ? 1 : 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            ToolButton {
                id: searchButton
                objectName: "categoryHeaderSearch"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { border.color: header.colors.headerForeground } // the header is the primary colour
                Accessible.name: ContextExtension.translate("Search")
                Accessible.role: Accessible.Button
                anchors.verticalCenter: parent.verticalCenter
                visible: header.showSearch
                width: 44
                height: 44
                padding: 8
                contentItem: AppIcon { name: "search"; size: 28; color: header.colors.headerForeground }
                onClicked: if (header.searchAction) header.searchAction()
            }
        }
    }
}
