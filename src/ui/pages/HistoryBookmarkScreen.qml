import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// The reading history and the bookmarks in two tabs. A card reopens its
// page where it was left; history cards can be bookmarked; every card can
// be removed. Pull a list down (or turn the wheel up at its top, or press
// the refresh button) to read both lists again.
Page {
    id: screen
    objectName: "historyBookmarkScreen"

    readonly property alias controller: controller
    readonly property alias tabBar: tabBar
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string family: ContextExtension.textTheme.bodyMedium.family
    // Cards stay readable on a wide window.
    readonly property real columnWidth: Math.min(width, 760)

    background: Rectangle { color: AppTheme.scaffoldBackground }

    HistoryBookmarkController {
        id: controller
        onBookmarkAdded: {
            if (screen.ApplicationWindow.window)
                screen.ApplicationWindow.window.showSnackBar(ContextExtension.translate("Added to bookmark"))
        }
        onBookmarkFailed: (message) => {
            if (screen.ApplicationWindow.window)
                screen.ApplicationWindow.window.showSnackBar(
                    ContextExtension.translate("The bookmark could not be saved: {reason}", { reason: message }))
        }
    }

    function refresh() {
        controller.loadData()
    }

    // What a tap on a card does: the reader of its page type, at the saved
    // place; nothing for a page the program cannot open.
    function openEntry(index, inBookmarks) {
        const target = controller.navigationTarget(index, inBookmarks)
        if (!target.url || !screen.StackView.view)
            return null
        return screen.StackView.view.push(target.url, target.properties)
    }

    header: Column {
        AppBar {
            width: parent.width
            backObjectName: "historyBack"
            title: ContextExtension.translate("History and bookmarks")
            onBack: if (screen.StackView.view) screen.StackView.view.pop()
            AppBarAction {
                objectName: "historyRefresh"
                iconName: "refresh"
                label: ContextExtension.translate("Refresh")
                onClicked: screen.refresh()
            }
        }
        TabBar {
            id: tabBar
            objectName: "historyTabs"
            width: parent.width
            Material.background: AppTheme.appBarBackground
            Material.accent: screen.scheme.primary
            Repeater {
                model: [
                    { key: "History", icon: "history", name: "historyTab" },
                    { key: "Bookmark", icon: "bookmark", name: "bookmarksTab" }
                ]
                TabButton {
                    id: tab
                    required property var modelData
                    required property int index
                    objectName: modelData.name
                    Accessible.name: ContextExtension.translate(modelData.key)
                    // The ring when the keyboard is on it (the style's own mark is faint).
                    FocusMark {}
                    // The icon and the name, centred in the tab.
                    contentItem: Item {
                        implicitWidth: tabRow.implicitWidth
                        implicitHeight: tabRow.implicitHeight
                        Row {
                            id: tabRow
                            anchors.centerIn: parent
                            spacing: 8
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: tab.modelData.icon
                                color: tab.checked ? screen.scheme.primary : screen.scheme.onSurfaceVariant
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: ContextExtension.translate(tab.modelData.key)
                                font: ContextExtension.textTheme.headlineSmall
                                color: tab.checked ? screen.scheme.primary : screen.scheme.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabBar.currentIndex

        EntryList {
            objectName: "historyList"
            model: controller.history
            inBookmarks: false
            emptyText: ContextExtension.translate("No history available")
        }
        EntryList {
            objectName: "bookmarksList"
            model: controller.bookmarks
            inBookmarks: true
            emptyText: ContextExtension.translate("No bookmarks available")
        }
    }

    // One tab's list with its empty text and its pull-down refresh.
    component EntryList: Item {
        id: tabRoot
        property alias model: list.model
        property bool inBookmarks
        property string emptyText
        readonly property alias list: list

        ListView {
            id: list
            objectName: tabRoot.objectName + "View"
            anchors.fill: parent
            // Pulling down works on a short list too.
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragOverBounds
            topMargin: 8
            bottomMargin: 8
            clip: true
            // The arrow keys go from card to card at the window.
            keyNavigationEnabled: false
            activeFocusOnTab: count > 0
            onActiveFocusChanged: if (activeFocus && currentItem) currentItem.forceActiveFocus()
            ScrollBar.vertical: ScrollBar {}

            readonly property real pullDistance: 72
            onDragEnded: if (verticalOvershoot < -pullDistance) screen.refresh()

            delegate: PageStateCard {
                width: screen.columnWidth
                x: (ListView.view.width - width) / 2
                inBookmarks: tabRoot.inBookmarks
                onOpen: screen.openEntry(index, tabRoot.inBookmarks)
                onRemove: tabRoot.inBookmarks ? controller.removeFromBookmarks(index)
                                              : controller.removeFromHistory(index)
                onBookmark: controller.addBookmark(index, true)
            }
        }

        // A wheel turned up at the top of the list also refreshes it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            property real pulled: 0
            onWheel: (wheel) => {
                if (list.atYBeginning && wheel.angleDelta.y > 0) {
                    pulled += wheel.angleDelta.y
                    wheelRest.restart()
                    if (pulled >= 360) {
                        pulled = 0
                        screen.refresh()
                    }
                } else {
                    pulled = 0
                }
                wheel.accepted = false
            }
            Timer {
                id: wheelRest
                interval: 600
                onTriggered: parent.pulled = 0
            }
        }

        // The pull indicator, then the spinner while the lists are read.
        Rectangle {
            objectName: "refreshIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.min(40, -list.verticalOvershoot / 2)
            width: 36
            height: 36
            radius: 18
            color: screen.scheme.surfaceContainerHigh
            visible: list.verticalOvershoot < -8 || controller.loading
            opacity: controller.loading ? 1 : Math.min(1, -list.verticalOvershoot / list.pullDistance)
            BusyIndicator {
                anchors.centerIn: parent
                width: 28
                height: 28
                running: controller.loading
                visible: running
            }
            AppIcon {
                anchors.centerIn: parent
                visible: !controller.loading
                name: "refresh"
                size: 20
                color: screen.scheme.primary
                rotation: -list.verticalOvershoot * 3
            }
        }

        Label {
            objectName: tabRoot.objectName + "Empty"
            anchors.centerIn: parent
            visible: list.count === 0 && !controller.loading
            text: tabRoot.emptyText
            font.family: screen.family
            font.pixelSize: 16
            color: screen.scheme.onSurfaceVariant
        }
    }
}
