import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// The first screen: the title, the banner carousel and one tile per root
// category (with the library and, in Persian, the prayer book), a search
// button and the drawer.
Page {
    id: page
    objectName: "homePage"

    readonly property alias controller: controller
    readonly property alias drawer: drawer
    readonly property var colors: ContextExtension.appColors
    readonly property string bodyFamily: ContextExtension.textTheme.bodyMedium.family

    background: Rectangle { color: AppTheme.scaffoldBackground }

    HomeController { id: controller }

    // Opens the drawer at once (the screenshot tool calls it).
    function openDrawer() {
        drawer.open()
    }

    // Opens the first category, then its first subcategory, and so on,
    // `levels` deep (the screenshot tool shows a page three levels down).
    function openFirstCategoryPath(levels) {
        if (controller.loading) {
            controller.loaded.connect(() => openFirstCategoryPath(levels))
            return
        }
        const first = controller.tiles.find(t => controller.targetOf(t.Name) === "category")
        if (first)
            _descend(openTile(first), levels - 1)
    }
    function openCategoryThreeDeep() {
        openFirstCategoryPath(3)
    }
    function _descend(screen, remaining) {
        if (!screen || remaining <= 0)
            return
        const c = screen.controller
        const step = () => {
            if (c.postsLoading)
                return
            c.stateChanged.disconnect(step)
            if (c.rows.rowCount() > 0 && c.subcategoryAt(0).Name !== undefined)
                _descend(screen.openSubcategory(0), remaining - 1)
        }
        c.stateChanged.connect(step)
        step()
    }

    // The first screen: the window's back action (Escape, Alt+Left, the
    // mouse's back button) stops here.
    function back() { return true }

    function openHistory() {
        drawer.close()
        return page.StackView.view.push("qrc:/qt/qml/Velorin/HistoryBookmarkScreen.qml")
    }

    // The search screen (the search button, and Ctrl+K anywhere in the
    // window); when it is already on top, back to its field.
    function openSearch() {
        const view = page.StackView.view
        const top = view.currentItem
        if (top && top.objectName === "searchScreen") {
            top.focusField()
            return top
        }
        return view.push("qrc:/qt/qml/Velorin/SearchScreen.qml")
    }
    Shortcut {
        sequences: ["Ctrl+K"]
        // One home page answers: the one at the bottom of the stack.
        enabled: page.StackView.index === 0
        onActivated: page.openSearch()
    }

    function openSettings() {
        drawer.close()
        return page.StackView.view.push("qrc:/qt/qml/Velorin/SettingsScreen.qml")
    }

    function openTile(category) {
        const target = controller.targetOf(category.Name)
        if (target === "library")
            return page.StackView.view.push("qrc:/qt/qml/Velorin/LibraryScreen.qml")
        if (target === "mafatih")
            return page.StackView.view.push("qrc:/qt/qml/Velorin/MafatihPage.qml")
        if (target !== "category")
            return
        return page.StackView.view.push("qrc:/qt/qml/Velorin/CategoryDetailScreen.qml",
                                        { category: category, allCategories: controller.allCategories })
    }

    header: ToolBar {
        Material.background: AppTheme.appBarBackground
        Material.elevation: 0
        height: 56
        background: Rectangle { color: AppTheme.appBarBackground }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            ToolButton {
                objectName: "drawerButton"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { }
                Accessible.name: ContextExtension.translate("Menu")
                Accessible.role: Accessible.Button
                contentItem: AppIcon { name: "menu"; color: page.colors.iconTint }
                onClicked: drawer.open()
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "searchButton"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { }
                Accessible.name: ContextExtension.translate("Search...")
                Accessible.role: Accessible.Button
                contentItem: AppIcon { name: "search"; color: page.colors.iconTint }
                onClicked: page.openSearch()
            }
        }
    }

    BusyIndicator {
        objectName: "homeProgress"
        anchors.centerIn: parent
        visible: controller.loading
        running: visible
    }

    // The content database could not be opened, not even from the
    // packaged copy: say so instead of loading for ever.
    Label {
        objectName: "homeError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 560)
        visible: controller.errorMessage !== ""
        text: ContextExtension.translate("The library could not be opened: {reason}",
                                         { reason: controller.errorMessage })
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: ContextExtension.colorScheme.error
        font: ContextExtension.textTheme.bodyLarge
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    ColumnLayout {
        objectName: "homeBody"
        anchors.fill: parent
        spacing: 0
        visible: !controller.loading && controller.errorMessage === ""

        GradientText {
            objectName: "homeTitle"
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 4
            Layout.preferredHeight: implicitHeight
            text: ContextExtension.translate("Velorin Comprehensive Software")
            font.family: page.bodyFamily
            font.pixelSize: 22
            font.bold: true
            color: page.colors.brandText
            startColor: page.colors.gradientStart
            endColor: page.colors.gradientEnd
            horizontalAlignment: Qt.AlignHCenter
        }
        Text {
            objectName: "homeSubtitle"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            horizontalAlignment: Text.AlignHCenter
            text: ContextExtension.translate("Orvane Tessal")
            font.family: ContextExtension.textTheme.bodySmall.family
            font.pixelSize: 15
            color: ContextExtension.colorScheme.onSurfaceVariant
        }

        ImageSlider {
            id: slider
            Layout.fillWidth: true
            Layout.preferredHeight: 210
            active: page.StackView.status === StackView.Active || page.StackView.view === null
        }

        GridView {
            id: grid
            objectName: "tileGrid"
            // The arrow keys move the focus from card to card (the window does
            // it, as the cards lie on screen), not the view's current index.
            keyNavigationEnabled: false
            Layout.fillWidth: true
            Layout.fillHeight: true
            // 8 inside the body on each side; the view runs 8 further at
            // the end side, where the last column's gap falls.
            Layout.topMargin: 8
            Layout.leftMargin: 8
            Layout.rightMargin: 0
            clip: true
            readonly property int columns: controller.columnsFor(page.width)
            cacheBuffer: 400
            readonly property real spacing: 8
            cellWidth: width / columns
            cellHeight: cellWidth
            model: controller.tiles
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                required property var modelData
                width: grid.cellWidth
                height: grid.cellHeight
                // The cell bounds the tile (it would ask for 70 % of the window).
                PostCategoryCard {
                    width: grid.cellWidth - grid.spacing
                    height: grid.cellHeight - grid.spacing
                    anchors.left: parent.left
                    category: modelData
                    allCategories: controller.allCategories
                    onClicked: page.openTile(modelData)
                }
            }
        }
    }

    Drawer {
        id: drawer
        objectName: "homeDrawer"
        width: Math.min(304, page.width * 0.85)
        height: parent ? parent.height : page.height
        edge: ContextExtension.isRtl ? Qt.RightEdge : Qt.LeftEdge
        background: Rectangle { color: ContextExtension.colorScheme.surfaceContainerLow }
        // The theme's scrim dims the page in both themes (the style's own
        // dark-theme scrim is a light veil that washes the page grey).
        Overlay.modal: Rectangle { color: ContextExtension.withOpacity(ContextExtension.colorScheme.scrim, 0.4) }

        Column {
            anchors.fill: parent
            LayoutMirroring.enabled: ContextExtension.isRtl
            LayoutMirroring.childrenInherit: true

            MenuHeader {
                width: parent.width
            }
            Repeater {
                model: [
                    { key: "Settings", icon: "settings", name: "drawerSettings" },
                    { key: "Bookmarks", icon: "bookmark", name: "drawerBookmarks" }
                ]
                ItemDelegate {
                    required property var modelData
                    objectName: modelData.name
                    text: ContextExtension.translate(modelData.key)
                    Accessible.name: text
                    Accessible.role: Accessible.MenuItem
                    // The ring when the keyboard is on it (the style's ripple is faint).
                    FocusMark {}
                    focusPolicy: Qt.StrongFocus
                    width: parent.width
                    height: 56
                    leftPadding: 16
                    rightPadding: 16
                    contentItem: Row {
                        spacing: 32
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: modelData.icon
                            color: page.colors.iconTint
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: ContextExtension.translate(modelData.key)
                            font.family: page.bodyFamily
                            font.pixelSize: 18
                            color: ContextExtension.colorScheme.onSurface
                        }
                    }
                    onClicked: {
                        if (modelData.key === "Settings")
                            page.openSettings()
                        else
                            page.openHistory()
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: ContextExtension.colorScheme.outlineVariant
            }
        }
    }
}
