import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// The prayer book by section: the header with its picture and search
// button, one tab per section, and under each tab the section's topics,
// with heading rows between groups of them. A topic opens the reader; the
// search sheet finds topics by title and text.
Page {
    id: page
    objectName: "mafatihPage"

    readonly property alias controller: controller
    readonly property alias tabBar: tabBar
    readonly property alias searchSheet: searchSheet
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string bodyFamily: ContextExtension.textTheme.bodyMedium.family
    // Lists keep to a readable width on wide windows, centred.
    readonly property real columnWidth: Math.min(width, 760)

    background: Rectangle { color: AppTheme.scaffoldBackground }

    MafatihPageController { id: controller }

    // A topic chosen from the search sheet shows the query's matches.
    function openTopic(topicId, query) {
        return page.StackView.view.push("qrc:/qt/qml/Velorin/MafatihContentPage.qml",
                                        { topicId: topicId, pageType: "Mafatih", initialScrollPosition: 0,
                                          searchQuery: query || "" })
    }
    function _showSearch() {
        searchSheet.open()
    }
    // The window's back action: an open search sheet closes first.
    function back() {
        if (!searchSheet.opened)
            return false
        searchSheet.close()
        return true
    }
    function _goBack() {
        if (!back() && page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }

    // Escape and Alt+Left go back (closing the sheet first); Ctrl+F searches.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))) {
            page._goBack()
            event.accepted = true
        } else if (event.matches(StandardKey.Find) && !controller.loading) {
            page._showSearch()
            event.accepted = true
        }
    }
    Component.onCompleted: forceActiveFocus()

    BusyIndicator {
        objectName: "mafatihProgress"
        anchors.centerIn: parent
        visible: controller.loading
        running: visible
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !controller.loading

        CategoryHeader {
            Layout.fillWidth: true
            z: 1
            title: ContextExtension.translate("Mafatih Al-Jinan")
            showSearch: true
            searchAction: page._showSearch
            image: Component {
                Image {
                    objectName: "mafatihImage"
                    width: 40
                    height: 40
                    source: "qrc:/assets/images/mafatih.png"
                    sourceSize: Qt.size(80, 80)
                    fillMode: Image.PreserveAspectCrop
                    Accessible.ignored: true
                }
            }
        }

        TabBar {
            id: tabBar
            objectName: "mafatihTabs"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Material.background: "transparent"
            Material.accent: page.scheme.primary
            Repeater {
                model: controller.sections
                TabButton {
                    required property var modelData
                    required property int index
                    objectName: "mafatihTab"
                    // The ring when the keyboard is on it (the style's ripple is faint).
                    FocusMark { }
                    width: implicitWidth
                    text: modelData.text
                    font.family: page.bodyFamily
                    font.pixelSize: TabBar.index === tabBar.currentIndex ? 18 : 16
                    font.bold: TabBar.index === tabBar.currentIndex
                    Material.foreground: TabBar.index === tabBar.currentIndex ? page.scheme.primary
                                                                              : page.scheme.onSurfaceVariant
                    Accessible.name: modelData.text
                }
            }
        }

        SwipeView {
            id: pages
            objectName: "mafatihPages"
            // The tabs above switch the pages; the pages' cards take Tab.
            focusPolicy: Qt.NoFocus
            activeFocusOnTab: false
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: tabBar.currentIndex
            onCurrentIndexChanged: tabBar.currentIndex = currentIndex

            Repeater {
                model: controller.sections
                Loader {
                    id: tabLoader
                    required property var modelData
                    required property int index
                    readonly property bool current: SwipeView.isCurrentItem
                    property bool made: false
                    // Made when first shown; each showing asks again.
                    active: current || made
                    onLoaded: made = true
                    sourceComponent: MafatihSectionTab {
                        sectionId: tabLoader.modelData.id
                        shown: tabLoader.current
                        columnWidth: page.columnWidth
                        onTopicChosen: (topicId) => page.openTopic(topicId)
                    }
                }
            }
        }
    }

    MafatihSearchSheet {
        id: searchSheet
        anchors.fill: parent
        z: 100
        onTopicChosen: (topicId) => page.openTopic(topicId, searchSheet.field ? searchSheet.field.text.trim() : "")
        onClosed: page.forceActiveFocus()
    }
}
