import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// One post category: its header, the path from the topmost ancestor, its
// subcategories and its posts. Moving to another category replaces this
// page, so category pages never pile up.
Page {
    id: screen
    objectName: "categoryDetailScreen"

    required property var category
    property var allCategories

    readonly property alias controller: controller
    readonly property var colors: ContextExtension.appColors
    readonly property string bodyFamily: ContextExtension.textTheme.bodyLarge.family

    background: Rectangle { color: AppTheme.scaffoldBackground }

    CategoryDetailController {
        id: controller
        category: screen.category
        allCategories: screen.allCategories
    }

    function openCategory(map) {
        return screen.StackView.view.replace(screen, "qrc:/qt/qml/Velorin/CategoryDetailScreen.qml",
                                      { category: map, allCategories: controller.allCategories })
    }
    function openBreadcrumb(index) { return openCategory(controller.breadcrumbAt(index)) }
    function openSubcategory(index) { return openCategory(controller.subcategoryAt(index)) }
    function _navigateToPostDetail(postId) {
        screen.StackView.view.push("qrc:/qt/qml/Velorin/PostDetailScreen.qml",
                                   { postId: postId, pageType: "Post", initialScrollPosition: 0 })
    }

    BusyIndicator {
        objectName: "categoryPageProgress"
        anchors.centerIn: parent
        visible: controller.pageLoading
        running: visible
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !controller.pageLoading

        CategoryHeader {
            Layout.fillWidth: true
            z: 1
            title: controller.name
            image: Component {
                Item {
                    objectName: "categoryImage"
                    width: 48
                    height: 48
                    AppIcon {
                        anchors.centerIn: parent
                        visible: controller.imageSource === ""
                        name: "category"
                        size: 48
                        color: screen.colors.gradientStart
                    }
                    Image {
                        anchors.fill: parent
                        anchors.margins: 5
                        visible: controller.imageSource !== ""
                        source: controller.imageSource
                        sourceSize: Qt.size(96, 96)
                        asynchronous: true
                        fillMode: controller.isAsset ? Image.PreserveAspectCrop : Image.PreserveAspectFit
                        clip: true
                        smooth: true
                    }
                }
            }
        }

        // The breadcrumb bar, shown from two entries on.
        Rectangle {
            objectName: "breadcrumbBar"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            Layout.bottomMargin: 8
            visible: controller.breadcrumb.length >= 2
            implicitHeight: crumbs.implicitHeight + 16
            radius: 15
            color: ContextExtension.withOpacity(screen.colors.gradientStart, 0.15)
            border.width: 1
            border.color: ContextExtension.withOpacity(screen.colors.headerForeground, 0.20)

            Flickable {
                id: crumbView
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                contentWidth: Math.max(width, crumbs.implicitWidth)
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                // A Flickable does not mirror its content: the row starts at
                // the start side, and so does the view of a long path.
                readonly property bool rtl: ContextExtension.isRtl
                contentX: rtl ? contentWidth - width : 0
                // The current entry shows in full; earlier ones share what
                // it leaves and elide first.
                readonly property real earlierWidth: {
                    const n = controller.breadcrumb.length
                    if (n < 2)
                        return width
                    return Math.max(40, (width - currentMetrics.advanceWidth - 26 * (n - 1)) / (n - 1))
                }
                TextMetrics {
                    id: currentMetrics
                    font.family: screen.bodyFamily
                    font.pixelSize: 14
                    font.bold: true
                    text: controller.breadcrumb.length > 0
                          ? controller.breadcrumb[controller.breadcrumb.length - 1].Name : ""
                }
                // Brings an entry reached by the keyboard into view.
                function ensureVisible(entry) {
                    const p = entry.mapToItem(crumbs, 0, 0)
                    const left = crumbs.x + p.x
                    if (left < contentX)
                        contentX = left
                    else if (left + entry.width > contentX + width)
                        contentX = left + entry.width - width
                }

                Row {
                    id: crumbs
                    objectName: "breadcrumbRow"
                    x: crumbView.rtl ? crumbView.contentWidth - implicitWidth : 0
                    Repeater {
                        model: controller.breadcrumb
                        Row {
                            required property var modelData
                            required property int index
                            readonly property bool last: index === controller.breadcrumb.length - 1
                            Text {
                                id: crumb
                                objectName: "breadcrumbEntry"
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.Name
                                width: parent.last ? implicitWidth : Math.min(implicitWidth, crumbView.earlierWidth)
                                elide: Text.ElideRight
                                // Earlier entries are links, reached with Tab
                                // and opened with Return or Space.
                                activeFocusOnTab: !parent.last
                                Accessible.role: parent.last ? Accessible.StaticText : Accessible.Link
                                Accessible.name: text
                                function click() { screen.openBreadcrumb(index) }
                                Keys.onSpacePressed: click()
                                onActiveFocusChanged: if (activeFocus) crumbView.ensureVisible(crumb)
                                FocusMark { control: crumb; anchors.margins: -3 }
                                font.family: screen.bodyFamily
                                font.pixelSize: 14
                                font.bold: parent.last
                                color: parent.last ? screen.colors.headerBackground
                                                   : ContextExtension.withOpacity(screen.colors.headerBackground, 0.90)
                                TapHandler {
                                    enabled: !parent.parent.last
                                    onTapped: screen.openBreadcrumb(index)
                                }
                                HoverHandler {
                                    enabled: !parent.parent.last
                                    cursorShape: Qt.PointingHandCursor
                                }
                            }
                            AppIcon {
                                objectName: "breadcrumbChevron"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: !parent.last
                                width: 26
                                name: "chevron_right"
                                size: 18
                                mirrorInRtl: true
                                color: ContextExtension.withOpacity(screen.colors.brandText, 0.80)
                            }
                        }
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "categoryList"
            // The arrow keys move the focus from card to card (the window does
            // it, as the cards lie on screen), not the view's current index.
            keyNavigationEnabled: false
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: controller.breadcrumb.length >= 2 ? 0 : 8
            clip: true
            model: controller.rows
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: Loader {
                id: row
                required property int kind
                required property var itemId
                required property string text
                required property int itemIndex
                width: list.width
                sourceComponent: {
                    switch (kind) {
                    case CategoryRowsModel.SubcategoriesHeading: return subcategoriesHeading
                    case CategoryRowsModel.Subcategory: return cardRow
                    case CategoryRowsModel.ContentsHeading: return contentsHeading
                    case CategoryRowsModel.PostItem: return cardRow
                    case CategoryRowsModel.PostsLoading: return postsLoading
                    case CategoryRowsModel.Empty: return emptyText
                    default: return endSpace
                    }
                }
            }
        }
    }

    Component {
        id: subcategoriesHeading
        Text {
            objectName: "subcategoriesHeading"
            leftPadding: 24
            rightPadding: 24
            topPadding: 12
            bottomPadding: 12
            text: ContextExtension.translate("Subcategories") + ":"
            font.family: screen.bodyFamily
            font.pixelSize: 16
            color: ContextExtension.colorScheme.onSurface
            horizontalAlignment: Text.AlignLeft
        }
    }
    Component {
        id: contentsHeading
        Text {
            objectName: "contentsHeading"
            leftPadding: 24
            rightPadding: 24
            topPadding: 24
            bottomPadding: 12
            text: ContextExtension.translate("Contents")
            font.family: ContextExtension.textTheme.headlineSmall.family
            font.pixelSize: 16
            color: ContextExtension.colorScheme.onSurface
            horizontalAlignment: Text.AlignLeft
        }
    }
    Component {
        id: postsLoading
        Item {
            objectName: "postsProgress"
            implicitHeight: 48 + 64
            BusyIndicator { anchors.centerIn: parent; running: true }
        }
    }
    Component {
        id: emptyText
        Item {
            implicitHeight: Math.max(120, list.height - 40)
            Text {
                objectName: "emptyText"
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: ContextExtension.translate("No content available to display.")
                font.family: screen.bodyFamily
                font.pixelSize: 16
                color: ContextExtension.colorScheme.onSurfaceVariant
            }
        }
    }
    Component {
        id: endSpace
        Item { implicitHeight: 40 }
    }
    Component {
        id: cardRow
        Item {
            id: cardItem
            // The delegate (Loader) carries the row's roles.
            readonly property var row: parent
            readonly property bool isPost: row !== null && row.kind === CategoryRowsModel.PostItem
            objectName: isPost ? "postItem" : "subcategoryItem"
            implicitHeight: card.implicitHeight + 12

            SoftShadow {
                anchors.fill: card
                radius: 12
                color: Qt.rgba(0, 0, 0, 5 / 255)
                offsetY: 4
                blur: 8
            }
            ItemDelegate {
                id: card
                objectName: "categoryRowCard"
                focusPolicy: Qt.StrongFocus
                Accessible.name: cardItem.row ? cardItem.row.text : ""
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                anchors.topMargin: 6
                padding: 16
                background: Rectangle {
                    radius: 12
                    color: card.down ? Qt.tint(ContextExtension.colorScheme.surfaceContainer,
                                               ContextExtension.withOpacity(ContextExtension.colorScheme.onSurface, 0.10))
                         : card.hovered ? Qt.tint(ContextExtension.colorScheme.surfaceContainer,
                                                  ContextExtension.withOpacity(ContextExtension.colorScheme.onSurface, 0.05))
                         : ContextExtension.colorScheme.surfaceContainer
                    FocusMark { control: card }
                }
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon {
                        name: isPost ? "article" : "subdirectory_arrow_left"
                        mirrorInRtl: !isPost
                        color: ContextExtension.colorScheme.tertiary || ContextExtension.colorScheme.secondary
                    }
                    Text {
                        objectName: "cardText"
                        Layout.fillWidth: true
                        text: cardItem.row ? cardItem.row.text : ""
                        wrapMode: Text.Wrap
                        font.family: screen.bodyFamily
                        font.pixelSize: isPost ? 14 : 16
                        color: ContextExtension.colorScheme.onSurface
                        horizontalAlignment: Text.AlignLeft
                    }
                    AppIcon {
                        name: "arrow_forward_ios"
                        size: 16
                        mirrorInRtl: true
                        color: ContextExtension.colorScheme.onSurfaceVariant
                    }
                }
                onClicked: {
                    if (cardItem.isPost)
                        screen._navigateToPostDetail(cardItem.row.itemId)
                    else
                        screen.openSubcategory(cardItem.row.itemIndex)
                }
            }
        }
    }
}
