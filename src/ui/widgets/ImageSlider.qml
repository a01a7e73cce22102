import QtQuick
import QtQuick.Window
import QtQuick.Controls
import Velorin

// The home banner carousel: a page every three seconds, draggable, with
// one dot per banner.
Item {
    id: slider
    objectName: "imageSlider"

    property alias controller: controller
    property alias view: pages
    // Stops the rhythm while the carousel is not on screen.
    property bool active: true

    readonly property color backgroundColor: ContextExtension.colorScheme.surfaceContainer
                                             || ContextExtension.colorScheme.surface

    implicitHeight: 210

    ImageSliderController {
        id: controller
        dark: ContextExtension.isDark
        running: slider.active && slider.visible
    }

    Rectangle {
        anchors.fill: parent
        color: slider.backgroundColor
    }

    ListView {
        id: pages
        objectName: "imageSliderPages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 450
        highlightMoveVelocity: -1
        boundsBehavior: Flickable.StopAtBounds
        // The neighbours stay ready for a swipe; the others load when near.
        cacheBuffer: width
        clip: true
        model: controller.imagePaths
        currentIndex: controller.currentIndex
        // A drag stores the page it ends on; the timer goes on from there.
        onCurrentIndexChanged: controller.pageChanged(currentIndex)

        delegate: Item {
            required property string modelData
            required property int index
            width: pages.width
            height: pages.height

            Item {
                id: page
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8

                Image {
                    id: banner
                    anchors.centerIn: parent
                    source: "qrc:/" + modelData
                    asynchronous: true
                    // Decoded at the size it is shown, not at the file's 1600 px.
                    sourceSize.height: Math.max(1, Math.ceil(page.height * Screen.devicePixelRatio))
                    fillMode: Image.PreserveAspectFit
                    // Scaled down to fit, never up.
                    readonly property real fit: implicitWidth > 0
                        ? Math.min(1, page.width / implicitWidth, page.height / implicitHeight) : 1
                    width: implicitWidth * fit
                    height: implicitHeight * fit
                    opacity: status === Image.Ready ? 1 : 0
                    Behavior on opacity {
                        NumberAnimation { duration: 1000; easing.type: Easing.OutCubic }
                    }
                }
                RoundedCornerMask {
                    anchors.centerIn: parent
                    width: banner.width
                    height: banner.height
                    visible: banner.status === Image.Ready
                    radius: 15
                    color: slider.backgroundColor
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: banner.status === Image.Error
                    name: "error_outline"
                    size: 40
                    color: ContextExtension.colorScheme.error
                }
            }
        }
    }

    Row {
        objectName: "imageSliderDots"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 15
        spacing: 3
        Repeater {
            model: controller.count
            Rectangle {
                required property int index
                readonly property bool current: index === controller.currentIndex
                height: 6
                width: current ? 20 : 6
                radius: 12
                color: controller._getIndicatorColor(current, ContextExtension.isDark,
                                                   ContextExtension.colorScheme.primary)
                Behavior on width { NumberAnimation { duration: 150 } }
            }
        }
    }
}
