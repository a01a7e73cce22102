import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// The library: a header and two tabs, "Authors" and "Categories". Each tab
// lists its entries; picking one shows, inside the tab, the grid of its
// books with a back arrow. A book opens the book reader on top.
Page {
    id: screen
    objectName: "libraryScreen"

    readonly property alias controller: controller
    readonly property alias tabBar: tabBar
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string bodyFamily: ContextExtension.textTheme.bodyMedium.family
    property alias currentTab: tabBar.currentIndex

    background: Rectangle { color: AppTheme.scaffoldBackground }

    LibraryController { id: controller }

    function _showBooksForAuthor(index) { controller._showBooksForAuthor(index) }
    function _showBooksForCategory(index) { controller._showBooksForCategory(index) }
    function _goBackFromAuthor() { controller._goBackFromAuthor() }
    function _goBackFromCategory() { controller._goBackFromCategory() }
    // Shortcuts for tests and screenshots.
    function showCategories() { tabBar.currentIndex = 1 }
    function openFirstAuthor() { tabBar.currentIndex = 0; _showBooksForAuthor(0) }
    function openFirstCategory() { tabBar.currentIndex = 1; _showBooksForCategory(0) }
    function openBook(id) {
        return screen.StackView.view.push("qrc:/qt/qml/Velorin/BookDetailsPage.qml",
                                          { bookId: id, pageType: "Book", initialScrollPosition: 0 })
    }
    // The window's back action (Escape, Alt+Left, the back button): out of
    // the grid of the tab on screen first, then off the screen.
    function back() {
        if (tabBar.currentIndex === 0 && controller.showingAuthorBooks) {
            _goBackFromAuthor()
            return true
        }
        if (tabBar.currentIndex === 1 && controller.showingCategoryBooks) {
            _goBackFromCategory()
            return true
        }
        return false
    }
    Component.onCompleted: forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CategoryHeader {
            Layout.fillWidth: true
            z: 1
            title: ContextExtension.translate("Library")
            image: Component {
                Image {
                    objectName: "libraryHeaderImage"
                    width: 40
                    height: 40
                    source: "qrc:/assets/images/library-white.png"
                    sourceSize: Qt.size(80, 80)
                    fillMode: Image.PreserveAspectCrop
                }
            }
        }

        TabBar {
            id: tabBar
            objectName: "libraryTabs"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Material.background: AppTheme.scaffoldBackground
            Material.accent: screen.scheme.primary
            Repeater {
                model: [{ icon: "qrc:/assets/images/author.svg", label: "Authors" },
                        { icon: "qrc:/assets/images/category.svg", label: "Categories" }]
                TabButton {
                    id: tab
                    required property var modelData
                    required property int index
                    objectName: index === 0 ? "authorsTab" : "categoriesTab"
                    // The ring when the keyboard is on it (the style's own mark is faint).
                    FocusMark {}
                    readonly property bool selected: tabBar.currentIndex === index
                    Accessible.name: ContextExtension.translate(modelData.label)
                    contentItem: Item {
                        implicitWidth: tabRow.implicitWidth
                        implicitHeight: tabRow.implicitHeight
                        Row {
                            id: tabRow
                            anchors.centerIn: parent
                            spacing: 8
                            Image {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 24
                                height: 24
                                source: tab.modelData.icon
                                sourceSize: Qt.size(48, 48)
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: ContextExtension.translate(tab.modelData.label)
                                font.family: screen.bodyFamily
                                font.pixelSize: tab.selected ? 18 : 16
                                font.bold: tab.selected
                                color: tab.selected ? screen.scheme.primary : screen.scheme.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "libraryProgress"
                anchors.centerIn: parent
                visible: controller.loading
                running: visible
            }

            StackLayout {
                anchors.fill: parent
                visible: !controller.loading
                currentIndex: tabBar.currentIndex

                LibraryTabBody {
                    objectName: "authorsBody"
                    entries: controller.authors
                    icon: "\ue7fd" // person
                    showingBooks: controller.showingAuthorBooks
                    selectedName: controller.selectedAuthorName
                    books: controller.authorBooks
                    columns: controller.columnsFor(screen.width)
                    onEntryPicked: (index) => screen._showBooksForAuthor(index)
                    onBackFromBooks: screen._goBackFromAuthor()
                    onBookPicked: (id) => screen.openBook(id)
                }
                LibraryTabBody {
                    objectName: "categoriesBody"
                    entries: controller.categories
                    icon: "\ue574" // category
                    showingBooks: controller.showingCategoryBooks
                    selectedName: controller.selectedCategoryName
                    books: controller.categoryBooks
                    columns: controller.columnsFor(screen.width)
                    onEntryPicked: (index) => screen._showBooksForCategory(index)
                    onBackFromBooks: screen._goBackFromCategory()
                    onBookPicked: (id) => screen.openBook(id)
                }
            }
        }
    }
}
