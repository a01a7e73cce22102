import QtQuick
import QtQuick.Controls
import Velorin

// The attachments' images, one per page, on black: swipe or use the side
// buttons, zoom each page between fitting the view and twice covering it,
// read the caption of the page shown. An attachment that is not a picture
// has a page of its own: its type, its name and "Open".
Page {
    id: page
    objectName: "fullScreenGallery"

    // Maps with "url", "file", "title", "subtitle".
    property var sources: []
    property int startIndex: 0
    readonly property alias controller: controller
    readonly property alias view: pages

    background: Rectangle { color: "black" }

    // Left and Right page through the pictures as they lie on screen: in
    // right-to-left languages the next one is on the left.
    Keys.onPressed: (event) => {
        if (event.modifiers & ~Qt.KeypadModifier)
            return
        const rtl = ContextExtension.isRtl
        if (event.key === Qt.Key_Right)
            rtl ? controller._goToPrevious() : controller._goToNext()
        else if (event.key === Qt.Key_Left)
            rtl ? controller._goToNext() : controller._goToPrevious()
        else
            return
        event.accepted = true
    }

    FullScreenGalleryController {
        id: controller
        sources: page.sources
        startIndex: page.startIndex
        onPageRequested: index => page.slideTo(index)
        onOpenViewer: (file, properties) => {
            if (page.StackView.view)
                page.StackView.view.push("qrc:/qt/qml/Velorin/" + file, properties)
        }
    }

    // Where the view stands with page `index` in it (pages lie in reading
    // order: leftwards in right-to-left languages).
    function pageOffset(index) {
        const current = pages.contentX
        pages.positionViewAtIndex(index, ListView.Beginning)
        const target = pages.contentX
        pages.contentX = current
        return target
    }
    // The page shown is the one under the centre: it changes halfway
    // through a swipe or a slide.
    function follow() {
        const index = pages.indexAt(pages.contentX + pages.width / 2, pages.height / 2)
        if (index >= 0)
            controller.index = index
    }
    function slideTo(index) {
        slide.stop()
        slide.to = pageOffset(index)
        slide.from = pages.contentX
        slide.start()
    }

    ListView {
        id: pages
        objectName: "galleryPages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.DragAndOvershootBounds
        interactive: !(currentZoomed ?? false)
        property bool currentZoomed: false
        cacheBuffer: 0
        model: controller.count
        // A picture is shown; any other attachment offers to open it
        // (its bytes are never loaded as a picture).
        delegate: Loader {
            id: entry
            required property int index
            width: pages.width
            height: pages.height
            sourceComponent: controller.isPicture(index) ? pictureEntry : fileEntry
            Component {
                id: pictureEntry
                GalleryImagePage {
                    source: controller.pageSource(entry.index)
                    caption: { controller.revision; return controller.entryName(entry.index) }
                    onZoomedChanged: if (entry.index === controller.index) pages.currentZoomed = zoomed
                }
            }
            Component {
                id: fileEntry
                GalleryFilePage {
                    controller: page.controller
                    index: entry.index
                }
            }
        }
        // Only the user's swipes and the buttons' slides move the index;
        // placing the view (start, resize) follows the index instead.
        onContentXChanged: if (moving || slide.running) page.follow()
        onWidthChanged: place()
        onCountChanged: place()
        // A change of language turns the row round: the page shown stays.
        onEffectiveLayoutDirectionChanged: place()
        // Once more after the pages have taken the new width: right to left,
        // where a page lies depends on it.
        function place() {
            positionViewAtIndex(controller.index, ListView.Beginning)
            Qt.callLater(() => { if (!moving && !slide.running) positionViewAtIndex(controller.index, ListView.Beginning) })
        }
    }

    NumberAnimation {
        id: slide
        target: pages
        property: "contentX"
        duration: 300
        easing.type: Easing.InOutQuad
    }

    // Positions on the screen, whatever the reading direction.
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        ToolButton {
            objectName: "galleryClose"
            // The ring when the keyboard is on it (the style's ripple is faint).
            FocusMark {}
            Accessible.name: ContextExtension.translate("Close")
            anchors.top: parent.top
            anchors.topMargin: 40
            anchors.right: parent.right
            anchors.rightMargin: 16
            contentItem: MediaIcon { name: "close"; size: 30; color: "white" }
            onClicked: page.StackView.view ? page.StackView.view.pop() : undefined
        }
        ToolButton {
            objectName: "galleryPrevious"
            Accessible.name: ContextExtension.translate("Previous")
            // Where reading comes from: at the left pointing left, at the
            // right pointing right in right-to-left languages.
            LayoutMirroring.enabled: ContextExtension.isRtl
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            enabled: controller.canGoPrevious
            contentItem: MediaIcon {
                name: "arrow_back_ios"
                mirrorInRtl: true
                size: 30
                color: parent.enabled ? "white" : "#616161"
            }
            onClicked: controller._goToPrevious()
        }
        ToolButton {
            objectName: "galleryNext"
            Accessible.name: ContextExtension.translate("Next")
            LayoutMirroring.enabled: ContextExtension.isRtl
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            enabled: controller.canGoNext
            contentItem: MediaIcon {
                name: "arrow_forward_ios"
                mirrorInRtl: true
                size: 30
                color: parent.enabled ? "white" : "#616161"
            }
            onClicked: controller._goToNext()
        }
        // The caption reads on a dark band whatever the picture under it.
        Rectangle {
            objectName: "galleryCaptionBand"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: caption.height + 40 + 16
            visible: caption.height > 0
            color: Qt.rgba(0, 0, 0, 0.6)
        }
        Column {
            id: caption
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottomMargin: 40
            spacing: 4
            LayoutMirroring.enabled: ContextExtension.isRtl
            Label {
                objectName: "galleryTitle"
                width: parent.width
                text: controller.title
                color: "white"
                font.pixelSize: 18
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "gallerySubtitle"
                width: parent.width
                text: controller.subtitle
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }
    }
}
